#!/usr/bin/env python3
"""End-to-end tests of the real game: the minefield binary in an X server of
its own (Xvfb), keys typed with xdotool, the window's pixels compared with
what minefield-replay shows for the same keys, and the ways out of the game
with their exit statuses; in tmux, the closing screen in the terminal.

    e2e.py TEST --game BIN --replay BIN --xwindow BIN --art DIR

Exits 77 (skipped) only when there is no Xvfb to run."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

SKIP = 77


class Failure(Exception):
    pass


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
    def __init__(self, args, xserver, stdin=subprocess.DEVNULL):
        self.args = args
        self.env = dict(os.environ, DISPLAY=xserver.display)
        self.env.pop('WAYLAND_DISPLAY', None)
        self.env.pop('SDL_VIDEODRIVER', None)
        self.process = subprocess.Popen([args.game], cwd=args.art, env=self.env, stdin=stdin,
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


def wait_for_screen(args, env, window, script, name, work):
    """Waits until the window shows what the replay shows for the script:
    keys typed too early would be eaten by the splash's drain."""
    expected = replay_screen(args, script, os.path.join(work, 'expected.png'))
    shot_path = os.path.join(work, 'shot.ppm')
    deadline = time.monotonic() + 20
    while True:
        done = subprocess.run([args.xwindow, 'shot', window, shot_path], env=env, capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure('xwindow shot: ' + done.stderr.strip())
        shot = pictures.read_ppm(shot_path)
        wrong = differences(shot, expected)
        if wrong == 0:
            return
        if time.monotonic() > deadline:
            saved = os.path.join(args.out, 'e2e-%s.png' % name.replace(' ', '-').replace(',', ''))
            pictures.write_png_rgb(saved, *shot)
            raise Failure('%s: %d pixels differ from the replay (window saved as %s)' % (name, wrong, saved))
        time.sleep(0.05)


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


def test_closing_screen(args, by_break):
    """In tmux: the closing screen in the terminal, as the replay's text
    screen has it, and the key that ends it read by the shell afterwards;
    or Ctrl+C there, which is Ctrl-Break, and the terminal as it was."""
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
            f.write('DISPLAY=%s "%s" 2>/dev/null\n' % (xserver.display, args.game))
            f.write('echo "status=$?"\n')
            f.write('IFS= read -r typed\n')
            f.write('echo "shell got [$typed]"\n')
            f.write('sleep 60\n')
        subprocess.run(tmux + ['new-session', '-d', '-x', '100', '-y', '40', 'sh ' + script], check=True,
                       env=dict(os.environ, TERM='xterm-256color'))
        shell_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True,
                                       text=True, check=True).stdout.strip())
        env = dict(os.environ, DISPLAY=xserver.display)

        def pane(colours=False):
            return subprocess.run(tmux + ['capture-pane', '-p'] + (['-e'] if colours else []),
                                  capture_output=True, text=True, check=True).stdout

        def wait_for(text, what):
            deadline = time.monotonic() + 20
            while text not in pane():
                if time.monotonic() > deadline:
                    raise Failure('%s: not in the terminal:\n%s' % (what, pane()))
                time.sleep(0.05)

        window = subprocess.run([args.xwindow, 'find', 'Minefield', '10'], env=env, capture_output=True,
                                text=True, check=True).stdout.strip()
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=env, check=True)
        subprocess.run(['xdotool', 'key', 'Return'], env=env, check=True)
        wait_for_screen(args, env, window, 'Enter', 'main menu', work)
        subprocess.run(['xdotool', 'key', 'Down', 'Down', 'Return'], env=env, check=True)

        console = os.path.join(work, 'console.txt')
        subprocess.run([args.replay, '--art', args.art, '--keys', 'Enter | Down Down Enter |', '--console', console],
                       check=True)
        with open(console, encoding='utf-8') as f:
            lines = f.read().split('\n')
        rows = [line.rstrip() for line in lines[:20]]
        cursor = lines[25].strip()
        # The screen is written in pieces: compare until it is whole or the
        # deadline has passed.
        deadline = time.monotonic() + 20
        while True:
            shown = pane().split('\n')
            if [line.rstrip() for line in shown[:20]] == rows:
                break
            if time.monotonic() > deadline:
                raise Failure('the closing screen differs from the replay\'s text screen:\n%s\nexpected:\n%s' %
                              ('\n'.join(shown[:20]), '\n'.join(rows)))
            time.sleep(0.05)
        where = subprocess.run(tmux + ['display-message', '-p', '#{cursor_x},#{cursor_y}'], capture_output=True,
                               text=True, check=True).stdout.strip()
        col, row = (int(v) for v in where.split(','))
        if 'cursor=%d,%d' % (col + 1, row + 1) != cursor:
            raise Failure('terminal cursor at %s (0-based), the replay has %s' % (where, cursor))
        if '\x1b[93m' not in pane(colours=True):
            raise Failure('the closing screen is not yellow:\n' + pane(colours=True))
        print('ok: the closing screen shows in the terminal as the text screen has it')

        if not by_break:
            subprocess.run(tmux + ['send-keys', 'z'], check=True)
            wait_for('status=0', 'the game ending with status 0')
            subprocess.run(tmux + ['send-keys', 'Enter'], check=True)
            wait_for('shell got [z]', 'the key that ended the closing screen, read by the shell')
            print('ok: the key that ended the closing screen reached the shell')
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
    finally:
        if shell_pid is not None:
            kill_children(shell_pid)
        subprocess.run(tmux + ['kill-server'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('test')
    parser.add_argument('--game', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--xwindow', required=True)
    parser.add_argument('--art', required=True)
    parser.add_argument('--out', default=tempfile.gettempdir())
    args = parser.parse_args()
    if shutil.which('Xvfb') is None:
        print('Xvfb is not installed (scripts/install-deps installs it)')
        return SKIP
    tests = {
        'screens': lambda: test_screens(args),
        'quit-menu': lambda: test_quit(args, 'menu', 0),
        'quit-break': lambda: test_quit(args, 'break', 255),
        'quit-close': lambda: test_quit(args, 'close', 255),
        'quit-sigterm': lambda: test_quit(args, 'sigterm', 255),
        'closing-screen': lambda: test_closing_screen(args, False),
        'closing-break': lambda: test_closing_screen(args, True),
    }
    try:
        tests[args.test]()
    except Failure as failure:
        print('FAILED: %s' % failure)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
