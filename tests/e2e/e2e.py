#!/usr/bin/python3
"""End-to-end tests of the real game: the minefield binary in an X server of
its own (Xvfb), keys typed with xdotool, the window's pixels compared with
what minefield-replay shows for the same keys, and the ways out of the game
with their exit statuses; in tmux, the closing screen in the terminal.

    e2e.py [TEST...] --game BIN --replay BIN --xwindow BIN --art DIR
    e2e.py --list

The tests are the methods of Window, run by harness.py (unittest); they
are skipped only when there is no Xvfb to run."""
import math
import os
import re
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import pictures  # noqa: E402


class Failure(AssertionError):
    """What a test found wrong: unittest counts it as the test's failure."""


class XServer:
    """An Xvfb on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise Failure('Xvfb did not start')
        self.display = ':' + number

    def close(self):
        self.process.terminate()
        self.process.wait()


class Game:
    def __init__(self, args, xserver, stdin=subprocess.DEVNULL, options=(), env=None):
        self.args = args
        self.env = dict(env or os.environ, DISPLAY=xserver.display)
        self.env.pop('WAYLAND_DISPLAY', None)
        self.env.pop('SDL_VIDEODRIVER', None)
        self.process = subprocess.Popen([args.game, *options], cwd=args.art, env=self.env, stdin=stdin,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        found = self.tool('find', 'Minefield', '10')
        self.window = found.strip()
        subprocess.run(['xdotool', 'windowfocus', '--sync', self.window], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tool(self, *words):
        done = subprocess.run([self.args.xwindow, *words], env=self.env, capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure('xwindow %s: %s' % (' '.join(words), done.stderr.strip()))
        return done.stdout

    def keys(self, *names):
        for name in names:
            subprocess.run(['xdotool', 'key', name], env=self.env, check=True)

    def screenshot(self, path):
        self.tool('shot', self.window, path)
        return pictures.read_ppm(path)

    def kill(self):
        """Ends the game if it still runs: a failed test leaves no game behind."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()

    def end(self, seconds=10):
        try:
            out, err = self.process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise Failure('the game did not end')
        return self.process.returncode, out, err


def tmux_pane(tmux, colours=False):
    """What the tmux pane shows, with its colours' escapes when asked."""
    return subprocess.run(tmux + ['capture-pane', '-p'] + (['-e'] if colours else []),
                          capture_output=True, text=True, check=True).stdout


def poll(check, seconds=20, interval=0.05):
    """Calls check until it gives something true and returns that; once
    the deadline has passed, what it gave last (something false). What
    comes from outside (a window, a terminal) is waited for this way, never
    for a fixed time."""
    deadline = time.monotonic() + seconds
    while True:
        result = check()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(interval)


def wait_for_pane(tmux, text, what, seconds=20):
    """Waits until the tmux pane shows text; a Failure naming what otherwise."""
    if not poll(lambda: text in tmux_pane(tmux), seconds):
        raise Failure('%s: not in the terminal:\n%s' % (what, tmux_pane(tmux)))


def kill_children(pid):
    """Kills the processes that pid started (the game under the pane's
    shell), so that a failed test leaves none running."""
    for entry in os.listdir('/proc'):
        try:
            with open('/proc/%s/stat' % entry) as f:
                # The parent's pid is the second field after the name's ')'.
                parent = int(f.read().rsplit(')', 1)[1].split()[1])
            if parent == pid:
                os.kill(int(entry), signal.SIGKILL)
        except (OSError, ValueError, IndexError):
            pass


def replay_screen(args, keys, path):
    subprocess.run([args.replay, '--art', args.art, '--keys', keys, '--screen', path], check=True)
    return pictures.read_png_rgb(path)


def differences(shot, expected):
    """Pixels that differ, sampling each whole-number block of the window at
    its top-left pixel, the picture centred as the game places it."""
    width, height, rows = shot
    _, _, want = expected
    scale = max(1, min(width // 640, height // 480))
    left = (width - 640 * scale) // 2
    top = (height - 480 * scale) // 2
    wrong = 0
    for y in range(480):
        for x in range(640):
            if rows[top + y * scale][left + x * scale] != want[y][x]:
                wrong += 1
    return wrong


def smooth_differences(shot, expected, samples=3000):
    """Sampled pixels that stray from the replay's screen scaled sharp
    bilinearly into the window's largest 4:3 area, centred: up by the
    smallest whole multiple that reaches its size, then bilinearly down."""
    width, height, rows = shot
    _, _, want = expected
    h = min(height, width * 3 // 4)
    w = (h * 4 + 1) // 3
    k = max(-(-w // 640), -(-h // 480))
    left, top = (width - w) // 2, (height - h) // 2

    def texel(tx, ty):
        tx = min(max(tx, 0), 640 * k - 1)
        ty = min(max(ty, 0), 480 * k - 1)
        return want[ty // k][tx // k]

    rng = random.Random(1)
    wrong = 0
    for _ in range(samples):
        ox, oy = rng.randrange(w), rng.randrange(h)
        u = (ox + 0.5) * 640 * k / w - 0.5
        v = (oy + 0.5) * 480 * k / h - 0.5
        tx, ty = math.floor(u), math.floor(v)
        fx, fy = u - tx, v - ty
        corners = (texel(tx, ty), texel(tx + 1, ty), texel(tx, ty + 1), texel(tx + 1, ty + 1))
        for c in range(3):
            upper = corners[0][c] * (1 - fx) + corners[1][c] * fx
            lower = corners[2][c] * (1 - fx) + corners[3][c] * fx
            if abs(rows[top + oy][left + ox][c] - (upper * (1 - fy) + lower * fy)) > 2:
                wrong += 1
                break
    if left > 0 and any(rows[y][left - 1] != (0, 0, 0) for y in range(height)):
        wrong += 1
    return wrong


def wait_for_screen(args, env, window, script, name, work):
    """Waits until the window shows what the replay shows for the script:
    keys typed too early would be eaten by the splash's drain."""
    expected = replay_screen(args, script, os.path.join(work, 'expected.png'))
    shot_path = os.path.join(work, 'shot.ppm')
    last = {}

    def same():
        done = subprocess.run([args.xwindow, 'shot', window, shot_path], env=env, capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure('xwindow shot: ' + done.stderr.strip())
        last['shot'] = pictures.read_ppm(shot_path)
        last['wrong'] = differences(last['shot'], expected)
        return last['wrong'] == 0

    if not poll(same):
        saved = os.path.join(args.out, 'e2e-%s.png' % name.replace(' ', '-').replace(',', ''))
        pictures.write_png_rgb(saved, *last['shot'])
        raise Failure('%s: %d pixels differ from the replay (window saved as %s)' % (name, last['wrong'], saved))


def test_screens(args):
    # Clock-independent screens: the keys typed in the window, and the same
    # keys as a replay script.
    steps = [
        ('splash', [], ''),
        ('main menu', ['Return'], 'Enter'),
        ('level menu', ['Return'], 'Enter | Enter'),
        ('main menu again', ['Escape'], 'Enter | Enter | Esc'),
        ('main menu, entry 2', ['Down'], 'Enter | Enter | Esc | Down'),
        ('help page', ['Return'], 'Enter | Enter | Esc | Down | Enter'),
    ]
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    game = None
    try:
        game = Game(args, xserver)
        for name, typed, script in steps:
            game.keys(*typed)
            wait_for_screen(args, game.env, game.window, script, name, work)
            print('ok: %s matches the replay pixel for pixel' % name)
        game.process.terminate()
        game.end()
    finally:
        if game is not None:
            game.kill()
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def window_hints(game):
    """What the desktop is told of the window once it shows: no smaller
    than the screen, and a square icon."""
    last = {}

    def told():
        shown = subprocess.run(['xprop', '-id', game.window, 'WM_NORMAL_HINTS', '_NET_WM_ICON'], env=game.env,
                               capture_output=True, text=True).stdout
        last['xprop'] = shown
        icon = re.search(r'Icon \((\d+) x (\d+)\)', shown)
        return 'minimum size: 640 by 480' in shown and icon is not None and icon.group(1) == icon.group(2) != '0'

    if not poll(told, seconds=5):
        raise Failure('the window does not tell its minimum size 640x480 and its icon:\n' + last['xprop'])
    print('ok: the window tells its minimum size and its icon')


def test_scaling(args):
    """A window made larger than a whole multiple: filled by sharp bilinear
    scaling, or at the whole multiple with --whole-pixels."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    game = None
    try:
        for options in ((), ('--whole-pixels',)):
            game = Game(args, xserver, options=options)
            if not options:
                window_hints(game)
            game.keys('Return')
            wait_for_screen(args, game.env, game.window, 'Enter', 'main menu', work)
            expected = replay_screen(args, 'Enter', os.path.join(work, 'expected.png'))
            subprocess.run(['xdotool', 'windowmove', game.window, '0', '0', 'windowsize', game.window, '1000', '750'],
                           env=game.env, check=True)
            last = {}

            def scaled():
                shot = last['shot'] = game.screenshot(os.path.join(work, 'shot.ppm'))
                if shot[:2] != (1000, 750):
                    return False
                if options:
                    return differences(shot, expected) == 0
                # Not the picture at 1x, and the smooth scale everywhere sampled.
                return smooth_differences(shot, expected) == 0 and differences(shot, expected) != 0

            if not poll(scaled):
                saved = os.path.join(args.out, 'e2e-scaling%s.png' % ''.join(options))
                pictures.write_png_rgb(saved, *last['shot'])
                raise Failure('a 1000x750 window %s: not the picture expected (window saved as %s)' %
                              (' '.join(options) or 'smooth', saved))
            print('ok: a 1000x750 window shows the picture %s' %
                  ('at 1x, centred' if options else 'filling it, sharp bilinear'))
            game.process.terminate()
            game.end()
            game = None
    finally:
        if game is not None:
            game.kill()
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_fullscreen_under_a_window_manager(args):
    """F11 and Alt+Return under a window manager (openbox), which grants the
    full screen a moment after the request: the new size shows the picture
    filling it at once, with no key or motion after, and so does the way
    back."""
    if shutil.which('openbox') is None:
        raise Failure('openbox is not installed (scripts/install-deps installs it)')
    xserver = XServer()
    wm = subprocess.Popen(['openbox', '--sm-disable'], env=dict(os.environ, DISPLAY=xserver.display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    game = None
    try:
        expected = replay_screen(args, 'Enter', os.path.join(work, 'expected.png'))
        for key in ('F11', 'alt+Return'):
            game = Game(args, xserver, options=('--no-record',))
            game.keys('Return')
            wait_for_screen(args, game.env, game.window, 'Enter', 'main menu', work)
            for size, same in (((1024, 768), lambda shot: smooth_differences(shot, expected) == 0),
                               ((640, 480), lambda shot: differences(shot, expected) == 0)):
                game.keys(key)
                last = {}

                def drawn():
                    shot = last['shot'] = game.screenshot(os.path.join(work, 'shot.ppm'))
                    return shot[:2] == size and same(shot)

                if not poll(drawn):
                    saved = os.path.join(args.out, 'e2e-fullscreen-wm.png')
                    pictures.write_png_rgb(saved, *last['shot'])
                    raise Failure('%s to %dx%d under openbox: the picture is not drawn at the new size without '
                                  'another key (window saved as %s)' % (key, size[0], size[1], saved))
            print('ok: %s under openbox draws the full screen and the window again at once' % key)
            game.process.terminate()
            game.end()
            game = None
    finally:
        if game is not None:
            game.kill()
        wm.terminate()
        wm.wait()
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_quit(args, how, expected_status):
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    game = None
    try:
        game = Game(args, xserver)
        game.keys('Return')  # past the splash
        wait_for_screen(args, game.env, game.window, 'Enter', 'main menu', work)
        if how == 'menu':
            game.keys('Down', 'Down', 'Return')
        elif how == 'break':
            game.keys('ctrl+Pause')
        elif how == 'close':
            game.tool('close', game.window)
        elif how == 'sigterm':
            game.process.send_signal(signal.SIGTERM)
        status, out, err = game.end()
        if status != expected_status:
            raise Failure('quitting by %s: status %d, not %d (stderr: %s)' % (how, status, expected_status,
                                                                            err.decode(errors='replace')))
        if out:
            raise Failure('quitting by %s: standard output got %r' % (how, out))
        print('ok: quitting by %s ends with status %d' % (how, status))
    finally:
        if game is not None:
            game.kill()
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_closing_screen(args, ending):
    """In tmux: the closing screen in the terminal, as the replay's text
    screen has it, and the key that ends it read by the shell afterwards;
    or Ctrl+C there, which is Ctrl-Break; or a signal that ends the game by
    itself; after each the terminal as it was. With the game's output to a
    file, the closing screen waits on the terminal unseen, and a Ctrl+C
    there leaves "^C" in the file."""
    xserver = XServer()
    socket = 'minefield-e2e-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    shell_pid = None
    try:
        script = os.path.join(work, 'run.sh')
        with open(script, 'w') as f:
            # The shell outlives a Ctrl+C that the game takes as Ctrl-Break.
            f.write("trap ':' INT\n")
            f.write('cd "%s" || exit 1\n' % args.art)
            pid_file = os.path.join(work, 'pid')
            out_file = os.path.join(work, 'out')
            f.write('DISPLAY=%s sh -c \'echo $$ >"%s"; exec "$0"\' "%s" 2>/dev/null%s\n' %
                    (xserver.display, pid_file, args.game, ' >"%s"' % out_file if ending == 'break-to-file' else ''))
            f.write('echo "status=$?"\n')
            # Line editing and echo, as a shell that doesn't set them again
            # sees them.
            f.write("echo \"stty: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' ')\"\n")
            f.write('IFS= read -r typed\n')
            f.write('echo "shell got [$typed]"\n')
            f.write('sleep 60\n')
        subprocess.run(tmux + ['new-session', '-d', '-x', '100', '-y', '40', 'sh ' + script], check=True,
                       env=dict(os.environ, TERM='xterm-256color'))
        shell_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True,
                                       text=True, check=True).stdout.strip())
        env = dict(os.environ, DISPLAY=xserver.display)

        def pane(colours=False):
            return tmux_pane(tmux, colours)

        def wait_for(text, what):
            wait_for_pane(tmux, text, what)

        window = subprocess.run([args.xwindow, 'find', 'Minefield', '10'], env=env, capture_output=True,
                                text=True, check=True).stdout.strip()
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=env, check=True)
        subprocess.run(['xdotool', 'key', 'Return'], env=env, check=True)
        wait_for_screen(args, env, window, 'Enter', 'main menu', work)
        subprocess.run(['xdotool', 'key', 'Down', 'Down', 'Return'], env=env, check=True)

        if ending == 'break-to-file':
            # The window goes at the closing screen.
            if not poll(lambda: subprocess.run(['xdotool', 'search', '--name', '^Minefield$'], env=env,
                                               stdout=subprocess.DEVNULL).returncode != 0):
                raise Failure('the window stayed after QUIT')
            subprocess.run(tmux + ['send-keys', 'C-c'], check=True)
            wait_for('status=255', 'the game ending with status 255')
            with open(out_file, 'rb') as f:
                out = f.read()
            if out != b'^C\n':
                raise Failure('the game\'s output file holds %r, not the "^C" line' % out)
            print('ok: Ctrl+C at the closing screen leaves "^C" in the output file, nothing more')
            wait_for('stty: icanon echo', 'line editing and echo after the game')
            return
        console = os.path.join(work, 'console.txt')
        subprocess.run([args.replay, '--art', args.art, '--keys', 'Enter | Down Down Enter |', '--console', console],
                       check=True)
        with open(console, encoding='utf-8') as f:
            lines = f.read().split('\n')
        rows = [line.rstrip() for line in lines[:20]]
        cursor = lines[25].strip()
        # The screen is written in pieces: compare until it is whole or the
        # deadline has passed.
        shown = []

        def whole():
            shown[:] = pane().split('\n')
            return [line.rstrip() for line in shown[:20]] == rows

        if not poll(whole):
            raise Failure('the closing screen differs from the replay\'s text screen:\n%s\nexpected:\n%s' %
                          ('\n'.join(shown[:20]), '\n'.join(rows)))
        where = subprocess.run(tmux + ['display-message', '-p', '#{cursor_x},#{cursor_y}'], capture_output=True,
                               text=True, check=True).stdout.strip()
        col, row = (int(v) for v in where.split(','))
        if 'cursor=%d,%d' % (col + 1, row + 1) != cursor:
            raise Failure('terminal cursor at %s (0-based), the replay has %s' % (where, cursor))
        if '\x1b[93m' not in pane(colours=True):
            raise Failure('the closing screen is not yellow:\n' + pane(colours=True))
        # On black, as the PC showed it, whatever the terminal's own colours.
        if '\x1b[40m' not in pane(colours=True) or '\x1b[49m' in pane(colours=True).split('\n')[0]:
            raise Failure('the closing screen is not on black:\n' + pane(colours=True))
        print('ok: the closing screen shows in the terminal as the text screen has it')

        if ending == 'key':
            subprocess.run(tmux + ['send-keys', 'z'], check=True)
            wait_for('status=0', 'the game ending with status 0')
            subprocess.run(tmux + ['send-keys', 'Enter'], check=True)
            wait_for('shell got [z]', 'the key that ended the closing screen, read by the shell')
            print('ok: the key that ended the closing screen reached the shell')
        elif ending == 'signal':
            with open(pid_file) as f:
                os.kill(int(f.read()), signal.SIGUSR1)
            wait_for('status=%d' % (128 + signal.SIGUSR1), 'the game ending by SIGUSR1')
            print('ok: SIGUSR1 at the closing screen ends the game by the signal')
        else:
            subprocess.run(tmux + ['send-keys', 'C-c'], check=True)
            wait_for('status=255', 'the game ending with status 255')
            if '^C' not in pane():
                raise Failure('no ^C in the terminal:\n' + pane())
            # Echo and line editing are back: the typed word shows as typed.
            subprocess.run(tmux + ['send-keys', 'abc', 'Enter'], check=True)
            wait_for('shell got [abc]', 'a line read by the shell')
            if 'abc' not in [line.strip() for line in pane().split('\n')]:
                raise Failure('the terminal no longer echoes:\n' + pane())
            print('ok: Ctrl+C at the closing screen ends with ^C and leaves the terminal as it was')
        wait_for('stty: ', 'the terminal\'s settings after the game')
        if 'stty: icanon echo' not in pane():
            raise Failure('the terminal was left unbuffered or silent:\n' + pane())
        print('ok: the terminal has line editing and echo again')
    finally:
        if shell_pid is not None:
            kill_children(shell_pid)
        subprocess.run(tmux + ['kill-server'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def damaged_art(args, work, change):
    """A copy of the art folder with change(folder) applied to it."""
    folder = os.path.join(work, 'art')
    shutil.copytree(args.art, folder)
    change(folder)
    return folder


def cut_backdrop(folder):
    """bomb.vlk ends inside its pixels: run-time error 100 at the splash."""
    path = os.path.join(folder, 'bomb.vlk')
    with open(path, 'rb') as f:
        data = f.read()
    with open(path, 'wb') as f:
        f.write(data[:len(data) // 2])


def splash_pictures_as_directories(folder):
    for name in ('bomb.vlk', 'kelvarn.vlk'):
        os.remove(os.path.join(folder, name))
        os.mkdir(os.path.join(folder, name))


def splash_pictures_8_bit(folder):
    """The bits-a-pixel field says 8: the loader draws nothing of them."""
    for name in ('bomb.vlk', 'kelvarn.vlk'):
        path = os.path.join(folder, name)
        with open(path, 'r+b') as f:
            f.seek(28)
            f.write(bytes([8, 0]))


def run_alone(args, art, display=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE, limits=None, seconds=10,
              runtime_dir=None):
    """The game with no keys at all: standard input /dev/null, on display
    or with no display. Returns (status, output, error output)."""
    env = dict(os.environ)
    for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
        env.pop(name, None)
    if display is not None:
        env['DISPLAY'] = display
    if runtime_dir is not None:
        env['XDG_RUNTIME_DIR'] = runtime_dir

    def limit():
        for what, value in limits or []:
            resource.setrlimit(what, (value, value))

    try:
        done = subprocess.run([args.game], cwd=art, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                              stderr=stderr, preexec_fn=limit, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure('the game did not end within %d seconds' % seconds)
    return done.returncode, done.stdout or b'', (done.stderr or b'').decode(errors='replace')


def sanitized(args):
    """Whether the game is the sanitizer build."""
    with open(args.game, 'rb') as f:
        return b'__asan_init' in f.read()


def test_unanswerable_key(args):
    """No display and no terminal, and nothing drawn before the splash's
    wait: its drain's ReadKey can never be answered, and the game ends."""
    cases = [
        ('the splash pictures are directories', splash_pictures_as_directories, None),
        ('the splash pictures have 8 bits a pixel', splash_pictures_8_bit, None),
        ('five file descriptors', lambda folder: None, [(resource.RLIMIT_NOFILE, 5)]),
    ]
    for name, change, limits in cases:
        if limits and sanitized(args):
            # Its checks need descriptors of their own.
            print('skipped on the sanitizer build: %s' % name)
            continue
        work = tempfile.mkdtemp(prefix='minefield-e2e-')
        try:
            art = damaged_art(args, work, change)
            status, out, err = run_alone(args, art, limits=limits)
            lines = err.strip().split('\n')
            if status != 1 or 'key' not in lines[-1] or not lines[-1].startswith('minefield: '):
                raise Failure('%s: status %d, standard error %r' % (name, status, err))
            if out:
                raise Failure('%s: standard output got %r' % (name, out))
            print('ok: %s: status 1 and "%s"' % (name, lines[-1]))
        finally:
            shutil.rmtree(work, ignore_errors=True)


def test_closed_output(args):
    """The error line written to a closed pipe or a full disk: the game ends
    as it would have with the line read."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    try:
        art = damaged_art(args, work, cut_backdrop)
        for name, display, status in [('run-time error', xserver.display, 100), ('no display', None, 1)]:
            for output in ('a closed pipe', '/dev/full'):
                if output == '/dev/full':
                    fd = os.open('/dev/full', os.O_WRONLY)
                else:
                    read_end, fd = os.pipe()
                    os.close(read_end)
                try:
                    got, _, err = run_alone(args, art, display, stdout=fd)
                finally:
                    os.close(fd)
                if got != status:
                    raise Failure('%s, output to %s: status %d, not %d (stderr: %s)' % (name, output, got, status,
                                                                                     err))
                print('ok: %s, output to %s: status %d' % (name, output, got))
        # SDL's reason on an error output that nobody reads; a runtime
        # folder of its own keeps the display libraries' own lines away.
        runtime_dir = os.path.join(work, 'runtime')
        os.mkdir(runtime_dir, 0o700)
        read_end, fd = os.pipe()
        os.close(read_end)
        try:
            got, _, _ = run_alone(args, art, None, stderr=fd, runtime_dir=runtime_dir)
        finally:
            os.close(fd)
        if got != 1:
            raise Failure('no display, error output to a closed pipe: status %d, not 1' % got)
        print('ok: no display, error output to a closed pipe: status 1')
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def test_no_terminal_output(args):
    """Standard output a file: the text screen's last words reach it as
    plain lines, SDL's reason goes to standard error once."""
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    try:
        path = os.path.join(work, 'out')
        with open(path, 'wb') as f:
            status, _, err = run_alone(args, args.art, stdout=f)
        with open(path, 'rb') as f:
            out = f.read()
        if status != 1 or out != b'BGI Error: Graphics not initialized (use InitGraph)\n':
            raise Failure('no display: status %d, standard output %r' % (status, out))
        ours = [line for line in err.split('\n') if line.startswith('minefield: ')]
        if len(ours) != 1:
            raise Failure('no display: the reason %d times on standard error: %r' % (len(ours), err))
        print('ok: no display, output to a file: the error line in it, "%s" on standard error' % ours[0])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_low_memory(args):
    """Address space just short of what the game needs: the screen that
    can't be had is the no-graphics path, and whatever else fails ends with
    one line and status 1, never an abort. The backdrop is cut, so a game
    that has its screen ends at once with run-time error 100."""
    if sanitized(args):
        raise unittest.SkipTest('the sanitizer build reserves its shadow memory: no address-space limit applies')
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-e2e-')
    step = 64 * 1024
    try:
        art = damaged_art(args, work, cut_backdrop)

        def run(limit):
            return run_alone(args, art, xserver.display, limits=[(resource.RLIMIT_AS, limit)])

        # The least limit (in steps) at which the game has its screen.
        low, high = 1, 4096
        if run(high * step)[0] != 100:
            raise Failure('the game does not run in %d MB' % (high * step >> 20))
        while high - low > 1:
            middle = (low + high) // 2
            if run(middle * step)[0] == 100:
                high = middle
            else:
                low = middle
        # Below it, 1.5 MB in steps: SDL's window, the game's own frame. Lower
        # still the libraries fail on their own (Xlib's exit, the loader).
        no_screen = 0
        for limit in range((high - 24) * step, high * step, step):
            status, out, err = run(limit)
            ours = [line for line in err.split('\n') if line.startswith('minefield: ')]
            if status == 1 and len(ours) == 1:
                no_screen += 1
            elif status != 100 and not (status in (1, 127) and not ours and ('XIO' in err or 'shared' in err)):
                raise Failure('%d KB: status %d, standard output %r, standard error %r' % (limit >> 10, status,
                                                                                       out, err))
        if no_screen == 0:
            raise Failure('no limit below %d KB failed to open the screen' % (high * step >> 10))
        print('ok: from %d KB down, %d limits end with status 1 and one line, the others run' %
              (high * step >> 10, no_screen))
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def add_options(parser):
    """The programs and the folders every test of the window is handed."""
    parser.add_argument('--game', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--xwindow', required=True)
    parser.add_argument('--art', required=True)
    parser.add_argument('--out', default=tempfile.gettempdir())


class XCase(unittest.TestCase):
    """A test of the real window, handed add_options' arguments as args."""
    args = None

    @classmethod
    def setUpClass(cls):
        if shutil.which('Xvfb') is None:
            raise unittest.SkipTest('Xvfb is not installed (scripts/install-deps installs it)')


class Window(XCase):
    def test_screens(self):
        test_screens(self.args)

    def test_scaling(self):
        test_scaling(self.args)

    def test_fullscreen_wm(self):
        test_fullscreen_under_a_window_manager(self.args)

    def test_quit_menu(self):
        test_quit(self.args, 'menu', 0)

    def test_quit_break(self):
        test_quit(self.args, 'break', 255)

    def test_quit_close(self):
        test_quit(self.args, 'close', 255)

    def test_quit_sigterm(self):
        test_quit(self.args, 'sigterm', 255)

    def test_closing_screen(self):
        test_closing_screen(self.args, 'key')

    def test_closing_break(self):
        test_closing_screen(self.args, 'break')

    def test_closing_signal(self):
        test_closing_screen(self.args, 'signal')

    def test_closing_break_to_file(self):
        test_closing_screen(self.args, 'break-to-file')

    def test_unanswerable_key(self):
        test_unanswerable_key(self.args)

    def test_closed_output(self):
        test_closed_output(self.args)

    def test_no_terminal_output(self):
        test_no_terminal_output(self.args)

    def test_low_memory(self):
        test_low_memory(self.args)


if __name__ == '__main__':
    sys.exit(harness.main(Window, add_options))
