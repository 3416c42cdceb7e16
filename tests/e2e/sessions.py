#!/usr/bin/python3
"""End-to-end tests of sessions: games typed into the real window at
different speeds (single keys with pauses, bursts typed with no delay so that
several keys come in one look), recorded as the game goes, then replayed with
minefield-replay --session: the runner's screens equal the window's pixel for
pixel and its text screen what the terminal showed; a killed game's session
replays up to its last look; --watch plays a session back in the window.

    sessions.py [TEST...] --game BIN --replay BIN --xwindow BIN --art DIR
    sessions.py --list

The tests are the methods of Sessions, run by harness.py (unittest); they
are skipped only when there is no Xvfb to run."""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402
import harness  # noqa: E402
from e2e import Failure, Game, XCase, XServer, add_options, poll, tmux_pane, wait_for_pane  # noqa: E402


def key_words(session):
    """The key words of the looks a session holds so far, Idle looks left out."""
    try:
        with open(session, encoding='utf-8') as f:
            lines = f.read().split('\n')[1:-1]
    except FileNotFoundError:
        return []
    words = []
    for line in lines:
        parts = line.split()
        if parts and parts[0].isdigit():
            words += [w for w in parts[1:] if not w.startswith('Idle')]
    return words


def replay(args, work, *options):
    """Runs the runner; returns the paths of its screen, text screen and report."""
    out = {name: os.path.join(work, 'replay-' + name) for name in ('screen.png', 'console.txt', 'report.txt')}
    subprocess.run([args.replay, '--art', args.art, *options, '--screen', out['screen.png'], '--console',
                    out['console.txt'], '--report', out['report.txt']], check=True, stderr=subprocess.DEVNULL)
    return out


def same_screen(shot_path, png_path):
    """Whether the window (a PPM) shows the runner's screen (a palette PNG),
    each pixel of the picture by the top-left of its block."""
    shot = pictures.read_ppm(shot_path)
    expected = pictures.read_png_rgb(png_path)
    width, height, rows = shot
    scale = max(1, min(width // 640, height // 480))
    left = (width - 640 * scale) // 2
    top = (height - 480 * scale) // 2
    want = expected[2]
    for y in range(480):
        row = rows[top + y * scale]
        if [row[left + x * scale] for x in range(640)] != want[y]:
            return False
    return True


class Window(Game):
    """The game in the X server, started with these options; its screenshots
    go to files."""

    def __init__(self, args, xserver, options, env=None):
        super().__init__(args, xserver, options=options, env=env)

    def xdotool(self, *words):
        subprocess.run(['xdotool', *words], env=self.env, check=True)

    def shot(self, path):
        self.tool('shot', self.window, path)
        return path


def wait_until_shown(args, game, work, name, options, keys_typed=None, session=None, seconds=20):
    """Waits until the session holds the keys typed so far (when given) and
    the window shows what the runner shows for the options; returns the
    window's screenshot."""
    shot = os.path.join(work, 'shot.ppm')

    def shown():
        if keys_typed is not None and len(key_words(session)) < keys_typed:
            return False
        return same_screen(game.shot(shot), replay(args, work, *options)['screen.png'])

    if poll(shown, seconds):
        return shot
    saved = os.path.join(args.out, 'sessions-%s.png' % name.replace(' ', '-'))
    pictures.write_png_rgb(saved, *pictures.read_ppm(game.shot(shot)))
    words = ' '.join(key_words(session)) if session else '-'
    raise Failure('%s: the window (saved as %s) never showed what the runner shows for %s; session words: %s'
                  % (name, saved, ' '.join(options), words))


def console_rows(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip() for line in f.read().split('\n')[:20]]


def test_typed(args):
    """A game recorded with no option at all (the last session), typed in
    steps; after each the window equals the runner's replay of the session so
    far; at the end the whole session replays to the last graphics screen and
    to the closing screen the terminal shows, with status 0."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-sessions-')
    socket = 'minefield-sessions-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    session = os.path.join(work, 'state', 'minefield', 'last-session')
    try:
        script = os.path.join(work, 'run.sh')
        with open(script, 'w') as f:
            f.write('cd "%s" || exit 1\n' % args.art)
            # The sanitizer build's leak check lists its suppressions otherwise.
            f.write('LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0" XDG_STATE_HOME="%s/state" '
                    'DISPLAY=%s "%s" 2>"%s/err"\n' % (work, xserver.display, args.game, work))
            f.write('echo "status=$?"\n')
            f.write('sleep 60\n')
        subprocess.run(tmux + ['new-session', '-d', '-x', '100', '-y', '40', 'sh ' + script], check=True,
                       env=dict(os.environ, TERM='xterm-256color'))

        class InTmux(Window):
            def __init__(self):  # the game is tmux's; only the window is found here
                self.args = args
                self.env = dict(os.environ, DISPLAY=xserver.display)
                self.window = self.tool('find', 'Minefield', '10').strip()
                subprocess.run(['xdotool', 'windowfocus', '--sync', self.window], env=self.env, check=True)

        game = InTmux()
        typed = 0

        def step(name, words, keys):
            nonlocal typed
            game.xdotool(*words)
            typed += keys
            shot = wait_until_shown(args, game, work, name, ['--session', session], typed, session)
            print('ok: %s: the window shows the replay of its session' % name)
            return shot

        step('splash burst', ['type', '--delay', '0', 'xyz'], 3)
        step('main menu', ['key', 'Return'], 1)
        step('level menu burst', ['key', '--delay', '0', 'Down', 'Up'], 2)
        step('a game', ['key', 'Return'], 1)
        step('game burst', ['type', '--delay', '0', 'MMPPK'], 5)
        step('single keys', ['key', '--delay', '250', 'Down', 'Return', 'Left'], 3)
        step('Tab with keys behind it', ['key', '--delay', '0', 'Tab', 'Right', 'Right', 'space'], 4)
        step('out of the game', ['key', 'Escape'], 1)
        # A lost game's Esc reaches the main menu, which opens the level menu.
        level_menu = replay(args, work, '--keys', 'Enter | Enter | Enter | Esc | Esc')['screen.png']
        if same_screen(game.shot(os.path.join(work, 'shot.ppm')), level_menu):
            step('back to the main menu', ['key', 'Escape'], 1)
        last_graphics = os.path.join(work, 'last-graphics.ppm')
        shutil.copy(step('QUIT marked', ['key', '--delay', '100', 'Down', 'Down'], 2), last_graphics)
        game.xdotool('key', 'Return')

        def pane():
            return tmux_pane(tmux)

        def wait_for(text, what):
            wait_for_pane(tmux, text, what)

        closing = console_rows(replay(args, work, '--keys', 'Enter | Down Down Enter |')['console.txt'])
        # The screen is written in pieces: it is taken once it is whole.
        shown = poll(lambda: [line.rstrip() for line in pane().split('\n')[:20]] == closing and closing)
        if not shown:
            raise Failure('the closing screen never showed whole in the terminal:\n%s\nexpected:\n%s' %
                          (pane(), '\n'.join(closing)))
        subprocess.run(tmux + ['send-keys', 'z'], check=True)
        wait_for('status=0', 'the game ending with status 0')

        out = replay(args, work, '--session', session)
        with open(out['report.txt']) as f:
            report = f.read()
        if not report.startswith('end=exit\nstatus=0\n'):
            raise Failure('the replayed session ends otherwise: %r' % report)
        if not same_screen(last_graphics, out['screen.png']):
            raise Failure('the runner\'s last graphics screen differs from the window\'s last one')
        print('ok: the whole session replays to the window\'s last screen, pixel for pixel, and to status 0')
        if console_rows(out['console.txt']) != shown:
            raise Failure('the runner\'s text screen differs from the terminal:\n%s\nexpected:\n%s' %
                          ('\n'.join(shown), '\n'.join(console_rows(out['console.txt']))))
        print('ok: the runner\'s text screen is what the terminal showed')
        with open(os.path.join(work, 'err')) as f:
            said = f.read()
        if said:
            raise Failure('the game wrote to standard error: ' + said[:2000])
    finally:
        subprocess.run(tmux + ['kill-server'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_killed_kept(args):
    """A kept game (no option at all) killed outright (SIGKILL) while it
    waits for a key: its kept session holds every look before the kill and
    replays to the window's last screen, ending waiting."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-sessions-')
    state = os.path.join(work, 'state')
    session = os.path.join(state, 'minefield', 'last-session')
    game = None
    try:
        game = Window(args, xserver, [], dict(os.environ, XDG_STATE_HOME=state))
        typed = 0
        shot = None
        for name, words, keys in [
            ('splash', ['key', 'Return'], 1),
            ('level menu', ['key', 'Return'], 1),
            ('8 x 8', ['key', 'Return'], 1),
            ('moves and a flag', ['key', '--delay', '120', 'Right', 'Down', 'Return', 'Right'], 4),
            ('single keys, slowly', ['key', '--delay', '400', 'Down', 'Return'], 2),
        ]:
            game.xdotool(*words)
            typed += keys
            shot = wait_until_shown(args, game, work, name, ['--session', session], typed, session)
        last = os.path.join(work, 'last.ppm')
        shutil.copy(shot, last)
        os.kill(game.process.pid, signal.SIGKILL)
        game.process.communicate()
        game = None
        kept = sorted(os.listdir(os.path.join(state, 'minefield', 'sessions')))
        if len(kept) != 1 or not os.path.samefile(session, os.path.join(state, 'minefield', 'sessions', kept[0])):
            raise Failure('not one kept game named by last-session: %r' % kept)
        if len(key_words(session)) != typed:
            raise Failure('the kept session holds %d keys, not the %d typed' % (len(key_words(session)), typed))
        out = replay(args, work, '--session', session)
        with open(out['report.txt']) as f:
            report = f.read()
        if not report.startswith('end=waiting\n'):
            raise Failure('the killed game\'s kept session ends otherwise: %r' % report)
        if not same_screen(last, out['screen.png']):
            raise Failure('the killed game\'s kept session replays to another screen')
        print('ok: a kept game killed while it waits replays to its last screen, every key in it')
    finally:
        if game is not None:
            game.kill()
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_killed_and_watched(args):
    """A game recorded with --record and killed mid-game replays up to its
    last look; --watch shows the same in the window, the player's keys
    dropped meanwhile, and then the keyboard is the player's."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-sessions-')
    session = os.path.join(work, 'game.session')
    try:
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, 'state'))
        game = Window(args, xserver, ['--record', session], env)
        typed = 0
        for name, words, keys in [
            ('splash', ['key', 'Return'], 1),
            ('level menu', ['key', 'Return'], 1),
            ('16 x 16', ['key', '--delay', '0', 'Down', 'Return'], 2),
            ('moves', ['type', '--delay', '0', 'MMMPP'], 5),
            ('a flag', ['key', 'Return'], 1),
            ('Tab with keys behind it', ['key', '--delay', '0', 'Tab', 'Right', 'Down', 'Down', 'Return'], 5),
            ('a pause, then single keys', ['key', '--delay', '300', 'Left', 'Return'], 2),
        ]:
            game.xdotool(*words)
            typed += keys
            shot = wait_until_shown(args, game, work, name, ['--session', session], typed, session)
        last = os.path.join(work, 'last.ppm')
        shutil.copy(shot, last)
        game.process.kill()
        game.process.communicate()
        if os.path.exists(os.path.join(work, 'state')):
            raise Failure('with --record the last session was written too')

        out = replay(args, work, '--session', session)
        with open(out['report.txt']) as f:
            report = f.read()
        if not report.startswith('end=waiting\n'):
            raise Failure('a killed game\'s session ends otherwise: %r' % report)
        if not same_screen(last, out['screen.png']):
            raise Failure('the killed game\'s session replays to another screen')
        print('ok: a killed game\'s session replays to its last screen')

        printed = subprocess.run([args.replay, '--session', session, '--print-command'], capture_output=True,
                                 text=True, check=True).stdout
        command = shlex.split(printed)
        keys = command[command.index('--keys') + 1]
        clock = command[command.index('--clock') + 1]

        onward = os.path.join(work, 'onward.session')
        watcher = Window(args, xserver, ['--watch', session, '--speed', '2', '--record', onward], env)
        watcher.xdotool('key', '--delay', '0', 'Escape', 'Tab', 'space')  # dropped while it plays
        wait_until_shown(args, watcher, work, 'watched', ['--clock', clock, '--keys', keys])
        print('ok: --watch shows the session\'s last screen, the player\'s keys dropped while it played')
        watcher.xdotool('key', 'Right')
        wait_until_shown(args, watcher, work, 'played on', ['--clock', clock, '--keys', keys + ' | Right'])
        print('ok: after the session the keyboard is the player\'s')
        watcher.process.terminate()
        status = watcher.process.wait(10)
        if status != 255:
            raise Failure('SIGTERM while watching ends with %d, not 255' % status)
        with open(onward) as f:
            if 'from watch game.session' not in f.read().splitlines()[:4]:
                raise Failure('a game recorded on from a watched one doesn\'t say where it came from')
        print('ok: a game recorded on from a watched one says where it came from')
        if os.path.exists(os.path.join(work, 'state')):
            raise Failure('watching wrote a last session')
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def idle_looks(session):
    """How many looks that brought nothing a session holds."""
    count = 0
    with open(session, encoding='utf-8') as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[0].isdigit() and parts[1].startswith('Idle'):
                count += int(parts[1][5:] or 1) if parts[1] != 'Idle' else 1
    return count


def test_motion(args):
    """The mouse moved over the window while the game waits (the splash, the
    main menu) records nothing; the game is kept in the sessions folder with
    the last session the same file, and ends with an ending that --verify
    finds reproduced."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-sessions-')
    state = os.path.join(work, 'state', 'minefield')
    session = os.path.join(state, 'last-session')
    try:
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, 'state'))
        game = Window(args, xserver, [], env)
        wait_until_shown(args, game, work, 'splash', ['--keys', ''])

        def wiggle():
            for i in range(150):
                game.xdotool('mousemove', '--window', game.window, str(50 + (i * 37) % 500), str(40 + (i * 53) % 400))

        wiggle()
        game.xdotool('key', 'Return')
        wait_until_shown(args, game, work, 'main menu', ['--session', session], 1, session)
        wiggle()
        game.xdotool('key', 'Down')
        wait_until_shown(args, game, work, 'entry 2', ['--session', session], 2, session)
        idle = idle_looks(session)
        # A look or two at each wait, none for each motion.
        if idle > 10:
            raise Failure('300 mouse motions on waiting screens recorded %d empty looks' % idle)
        print('ok: mouse motion on the splash and the main menu records no look (%d empty looks in all)' % idle)
        game.process.terminate()
        if game.process.wait(10) != 255:
            raise Failure('SIGTERM did not end the game with 255')
        kept = sorted(os.listdir(os.path.join(state, 'sessions')))
        if len(kept) != 1 or not os.path.samefile(os.path.join(state, 'sessions', kept[0]), session):
            raise Failure('the sessions folder holds %r, not the last session alone' % kept)
        print('ok: the game is kept in the sessions folder as %s, the last session the same file' % kept[0])
        verified = subprocess.run([args.replay, '--art', args.art, '--session', session, '--verify'],
                                  capture_output=True, text=True)
        if verified.returncode != 0 or 'reproduced' not in verified.stderr:
            raise Failure('--verify of the window\'s session: %d %s' % (verified.returncode, verified.stderr))
        print('ok: --verify finds the window\'s ending reproduced')
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


class Sessions(XCase):
    def test_typed(self):
        test_typed(self.args)

    def test_killed_watched(self):
        test_killed_and_watched(self.args)

    def test_killed_kept(self):
        test_killed_kept(self.args)

    def test_motion(self):
        test_motion(self.args)


if __name__ == '__main__':
    sys.exit(harness.main(Sessions, add_options))
