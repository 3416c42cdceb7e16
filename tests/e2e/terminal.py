#!/usr/bin/env python3
"""The game in a pseudo-terminal (minefield --terminal), the test playing the
terminal: it answers the game's questions as a kitty, a sixel or a dumb
terminal would, types keys (a lone Esc, an arrow split across two reads, a
paste), follows the modes the game sets, and checks that every ending
leaves the terminal as it found it; the games it records verify in the
replay runner.

    terminal.py TEST --game BIN --replay BIN --art DIR --out DIR"""
import argparse
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time


class Failure(Exception):
    pass


# A sixel terminal like xterm -ti vt340, and a kitty one; a dumb one that
# answers the device attributes alone; one that answers nothing.
# 'mouse': the mouse modes it knows (the button reports, SGR, in pixels).
SIXEL = {'graphics': False, 'keyboard': False, 'attributes': b'\x1b[?63;1;4;6c', 'sync': False,
         'mouse': (1000, 1006)}
KITTY = {'graphics': True, 'keyboard': True, 'attributes': b'\x1b[?62;22c', 'sync': True,
         'mouse': (1000, 1006, 1016)}
DUMB = {'graphics': False, 'keyboard': False, 'attributes': b'\x1b[?1;2c', 'sync': False, 'mouse': ()}
SILENT = None

ROWS, COLUMNS, CELL_WIDTH, CELL_HEIGHT = 40, 100, 7, 13


class Terminal:
    """A pseudo-terminal with the game on its far side, and the modes that
    its output has set."""

    def __init__(self, args, kind, options=('--terminal',)):
        self.kind = kind
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ,
                    struct.pack('HHHH', ROWS, COLUMNS, COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT))
        self.out = b''
        self.pictures = 0
        self.modes = {'alternate': False, 'cursor': True, 'keyboard': 0, 'sync': False, 'images': 0,
                      1000: False, 1006: False, 1016: False}
        self.work = tempfile.mkdtemp(prefix='minefield-terminal-', dir=args.out)
        self.session = os.path.join(self.work, 'session')
        self.err_path = os.path.join(self.work, 'err')
        env = dict(os.environ)
        for name in ('DISPLAY', 'WAYLAND_DISPLAY'):
            env.pop(name, None)
        env['XDG_STATE_HOME'] = os.path.join(self.work, 'state')

        # As found, before the game can touch it.
        self.state_before = self.state()

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        with open(self.err_path, 'wb') as err:
            self.process = subprocess.Popen([args.game, '--record', self.session, *options],
                                            cwd=args.art, env=env, stdin=self.slave, stdout=self.slave,
                                            stderr=err, preexec_fn=controlling_terminal)

    def state(self):
        return (termios.tcgetattr(self.slave), dict(self.modes))

    def answer(self, chunk):
        kind = self.kind
        if kind is None:
            return
        replies = b''
        if b'\x1b_Gi=31,' in chunk and kind['graphics']:
            replies += b'\x1b_Gi=31;OK\x1b\\'
        if b'\x1b[?u' in chunk and kind['keyboard']:
            replies += b'\x1b[?0u'
        if b'\x1b[?2026$p' in chunk:
            replies += b'\x1b[?2026;%d$y' % (2 if kind['sync'] else 0)
        if b'\x1b[?25$p' in chunk:
            replies += b'\x1b[?25;1$y'
        if b'\x1b[?1049$p' in chunk:
            replies += b'\x1b[?1049;2$y'
        for mode in (1000, 1006, 1016):
            if b'\x1b[?%d$p' % mode in chunk and mode in kind['mouse']:
                replies += b'\x1b[?%d;2$y' % mode
        if b'\x1b[16t' in chunk:
            replies += b'\x1b[6;%d;%dt' % (CELL_HEIGHT, CELL_WIDTH)
        if b'\x1b[c' in chunk:
            replies += kind['attributes']
        if replies:
            os.write(self.master, replies)

    def follow(self, chunk):
        for match in re.finditer(rb'\x1b\[([?<>])(\d*)([hlu])|\x1b_G([^;\x1b]*)|\x1bP[0-9;]*q', chunk):
            prefix, number, final, kitty = match.groups()
            if match.group(0).startswith(b'\x1bP'):
                self.pictures += 1
            elif kitty is not None:
                keys = dict(part.split(b'=', 1) for part in kitty.split(b',') if b'=' in part)
                if keys.get(b'a') == b'T':
                    self.modes['images'] += 1
                    self.pictures += 1
                elif keys.get(b'a') == b'f':
                    self.pictures += 1
                elif keys.get(b'a') == b'd':
                    self.modes['images'] = 0
            elif prefix == b'?' and number == b'1049':
                self.modes['alternate'] = final == b'h'
            elif prefix == b'?' and number == b'25':
                self.modes['cursor'] = final == b'h'
            elif prefix == b'?' and number in (b'1000', b'1006', b'1016'):
                self.modes[int(number)] = final == b'h'
            elif prefix == b'?' and number == b'2026':
                self.modes['sync'] = final == b'h'
            elif prefix == b'>' and final == b'u':
                self.modes['keyboard'] += 1
            elif prefix == b'<' and final == b'u':
                self.modes['keyboard'] -= 1

    def read(self, seconds):
        """What the game writes for this long, answered and followed."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.out += chunk
            self.answer(chunk)
            self.follow(chunk)

    def settle(self, quiet=0.4, most=10):
        """Reads until the game has written nothing for a while."""
        end = time.monotonic() + most
        while time.monotonic() < end:
            before = len(self.out)
            self.read(quiet)
            if len(self.out) == before:
                return
        raise Failure('the game kept writing for %d seconds' % most)

    def wait_for_picture(self, most=10):
        end = time.monotonic() + most
        pictures = self.pictures
        while self.pictures == pictures and time.monotonic() < end and self.process.poll() is None:
            self.read(0.1)
        if self.pictures == pictures:
            raise Failure('no picture came (status %s, stderr %r)' % (self.process.poll(), self.stderr()))
        self.settle()

    def type(self, text):
        os.write(self.master, text)

    def end(self, most=10):
        end = time.monotonic() + most
        while self.process.poll() is None and time.monotonic() < end:
            self.read(0.1)
        if self.process.poll() is None:
            self.process.kill()
            raise Failure('the game did not end')
        self.read(0.2)
        return self.process.returncode

    def stderr(self):
        with open(self.err_path, 'rb') as f:
            return f.read().decode(errors='replace')

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

    def check_left_as_found(self, name):
        after = self.state()
        if after != self.state_before:
            raise Failure('%s: the terminal was %r before and %r after' % (name, self.state_before, after))


def session_words(path):
    """The keys of a session in order, and the looks' lines."""
    words = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0].isdigit():
                words += [w for w in parts[1:] if not w.startswith('Idle')]
    return words


def verify(args, path):
    done = subprocess.run([args.replay, '--art', args.art, '--session', path, '--verify'], capture_output=True)
    if done.returncode != 0:
        raise Failure('%s does not verify: %s%s' % (path, done.stdout.decode(), done.stderr.decode()))


def test_keys(args):
    """Keys typed into the terminal give the window's keys: a lone Esc, an
    arrow in two reads, Cyrillic, a paste of 40 of which 15 fit; the kitty
    keyboard's Esc at once; Ctrl+C breaks. The games verify."""
    paste = b'abcdefghijklmnopqrstuvwxyzabcdefghijklmn'
    cases = [
        ('sixel, legacy keys', SIXEL,
         [b'x', b'\x1b', b'\x1b[', b'B', '\u0439'.encode(), paste, b'\x03'],
         ['x', 'Esc', 'Down', '#169'] + list('abcdefghijklmno') + ['Break']),
        ('kitty, kitty keyboard', KITTY,
         [b'x', b'\x1b[27u', b'\x1b[B', b'\x1b[99;5u'],
         ['x', 'Esc', 'Down', 'Break']),
    ]
    for name, kind, typed, expected in cases:
        terminal = Terminal(args, kind)
        try:
            terminal.wait_for_picture()
            for i, text in enumerate(typed):
                terminal.type(text)
                if text == b'\x1b[' :
                    time.sleep(0.02)
                    continue
                terminal.settle()
            status = terminal.end()
            if status != 255:
                raise Failure('%s: status %d after Ctrl+C (stderr %r)' % (name, status, terminal.stderr()))
            words = session_words(terminal.session)
            if words != expected:
                raise Failure('%s: the session holds %r, not %r' % (name, words, expected))
            terminal.check_left_as_found(name)
            verify(args, terminal.session)
            print('ok: %s: %s, the terminal as found, the session verifies' % (name, ' '.join(words)))
        finally:
            terminal.close()


def test_endings(args):
    """Every way out leaves the terminal as found: QUIT and a key at the
    closing screen, Ctrl+C, SIGTERM, a lost terminal (SIGHUP), SIGQUIT; a
    terminal that shows no pictures, one that answers nothing."""
    def quit_menu(t):
        t.type(b'\r')
        t.settle()
        t.type(b'\x1b[B')
        t.settle()
        t.type(b'\x1b[B')
        t.settle()
        t.type(b'\r')
        t.settle()
        t.type(b'q')

    cases = [
        ('QUIT in the menu', SIXEL, quit_menu, 0, True),
        ('QUIT in the menu, kitty', KITTY, quit_menu, 0, True),
        ('Ctrl+C', KITTY, lambda t: t.type(b'\x03'), 255, True),
        ('SIGTERM', SIXEL, lambda t: t.process.send_signal(signal.SIGTERM), 255, True),
        ('SIGHUP', KITTY, lambda t: t.process.send_signal(signal.SIGHUP), 255, True),
        ('SIGQUIT', KITTY, lambda t: t.process.send_signal(signal.SIGQUIT), -signal.SIGQUIT, False),
        ('no pictures', DUMB, None, 1, False),
        ('no answer', SILENT, None, 1, False),
    ]
    for name, kind, act, want, verifies in cases:
        terminal = Terminal(args, kind)
        try:
            if act is not None:
                terminal.wait_for_picture()
                act(terminal)
            status = terminal.end()
            if status != want:
                raise Failure('%s: status %d, not %d (stderr %r)' % (name, status, want, terminal.stderr()))
            terminal.check_left_as_found(name)
            note = ''
            if kind is not SIXEL and kind is not KITTY:
                lines = [line for line in terminal.stderr().split('\n') if line.startswith('minefield: ')]
                if len(lines) != 1 or 'sixel' not in lines[0] or 'kitty' not in lines[0]:
                    raise Failure('%s: standard error %r' % (name, terminal.stderr()))
                note = ', "%s"' % lines[0]
            if verifies:
                verify(args, terminal.session)
                note += ', the session verifies'
            print('ok: %s: status %d, the terminal as found%s' % (name, status, note))
        finally:
            terminal.close()


def test_by_itself(args):
    """With no display the game plays in the terminal without being asked."""
    terminal = Terminal(args, SIXEL, ())
    try:
        terminal.wait_for_picture()
        terminal.type(b'\x03')
        if terminal.end() != 255:
            raise Failure('status %d (stderr %r)' % (terminal.process.returncode, terminal.stderr()))
        terminal.check_left_as_found('by itself')
        print('ok: no display: the game in the terminal by itself')
    finally:
        terminal.close()


def test_stop(args):
    """A stop (SIGTSTP) gives the terminal back as found; a continue takes
    it again and shows the whole picture; the game plays on."""
    terminal = Terminal(args, KITTY)
    try:
        terminal.wait_for_picture()
        terminal.process.send_signal(signal.SIGTSTP)
        terminal.settle()
        terminal.check_left_as_found('stopped')
        pictures = terminal.pictures
        terminal.process.send_signal(signal.SIGCONT)
        terminal.settle()
        if not terminal.modes['alternate'] or terminal.modes['images'] != 1 or terminal.pictures != pictures + 1:
            raise Failure('after SIGCONT: modes %r, %d pictures' % (terminal.modes, terminal.pictures - pictures))
        terminal.type(b'x')
        terminal.settle()
        terminal.type(b'\x03')
        if terminal.end() != 255:
            raise Failure('status %d' % terminal.process.returncode)
        terminal.check_left_as_found('continued')
        if session_words(terminal.session) != ['x', 'Break']:
            raise Failure('the session holds %r' % session_words(terminal.session))
        print('ok: stopped, the terminal as found; continued, the picture whole again and the game on')
    finally:
        terminal.close()


def test_resize(args):
    """A new window size shows the whole picture again at once."""
    terminal = Terminal(args, SIXEL)
    try:
        terminal.wait_for_picture()
        before = len(terminal.out)
        fcntl.ioctl(terminal.slave, termios.TIOCSWINSZ,
                    struct.pack('HHHH', ROWS + 10, COLUMNS + 20, (COLUMNS + 20) * CELL_WIDTH,
                                (ROWS + 10) * CELL_HEIGHT))
        terminal.process.send_signal(signal.SIGWINCH)
        terminal.settle()
        # The whole screen again, at the new window's centre: 840 pixels
        # wide, 49 rows of 13 above the last, so 100 across (2 into
        # column 15) and 78 down (row 7).
        sent = terminal.out[before:]
        whole = re.findall(rb'\x1b\[(\d+);(\d+)H\x1bP0;1;0q"1;1;(\d+);(\d+)', sent)
        if (b'7', b'15', b'642', b'480') not in whole:
            raise Failure('after SIGWINCH: the pictures sent %r' % whole)
        terminal.type(b'\x03')
        terminal.end()
        terminal.check_left_as_found('resize')
        print('ok: a new size: the picture whole again at row 7, column 15')
    finally:
        terminal.close()


def test_mouse(args):
    """Clicks on the picture give the keys a player would type: on the
    splash Space, on the main menu's second entry Down and Enter; a
    release, motion, the wheel, a click beside the picture give nothing.
    Reports by cell in a sixel terminal (the picture's corner at the
    window's pixel (30, 13), cells of 7x13), by pixel in a kitty one (the
    corner at (30, 20), a report counting from 1). The mouse modes are
    left as found; the games verify."""
    def cell(x, y, top):
        return (x + 30) // CELL_WIDTH + 1, (y + top) // CELL_HEIGHT + 1

    cases = [('sixel, cells', SIXEL, lambda x, y: cell(x, y, 13), (1000, 1006)),
             ('kitty, pixels', KITTY, lambda x, y: (x + 30 + 1, y + 20 + 1), (1000, 1006, 1016))]
    for name, kind, at, modes in cases:
        terminal = Terminal(args, kind)
        try:
            terminal.wait_for_picture()
            on = [mode for mode in (1000, 1006, 1016) if terminal.modes[mode]]
            if tuple(on) != modes:
                raise Failure('%s: the mouse modes set are %r, not %r' % (name, on, modes))
            column, row = at(320, 240)
            terminal.type(b'\x1b[<0;%d;%dM\x1b[<0;%d;%dm' % (column, row, column, row))
            terminal.settle()
            column, row = at(300, 190)
            terminal.type(b'\x1b[<35;%d;%dM\x1b[<64;%d;%dM' % (column, row, column, row))
            terminal.type(b'\x1b[<0;1;1M')
            terminal.settle()
            terminal.type(b'\x1b[<0;%d;%dM' % (column, row))
            terminal.settle()
            terminal.type(b'\x03')
            status = terminal.end()
            if status != 255:
                raise Failure('%s: status %d after Ctrl+C (stderr %r)' % (name, status, terminal.stderr()))
            terminal.check_left_as_found(name)
            words = session_words(terminal.session)
            if words != ['Space', 'Down', 'Enter', 'Break']:
                raise Failure('%s: the session holds %r' % (name, words))
            verify(args, terminal.session)
            print('ok: %s: %s, the mouse modes as found, the session verifies' % (name, ' '.join(words)))
        finally:
            terminal.close()


def end_line(path):
    with open(path) as f:
        return [line for line in f if line.startswith('end ')]


def test_watch(args):
    """A game played in the terminal, watched there (--watch, five times
    faster): the keys typed meanwhile are dropped, the watch ends as the
    game did, with its screens."""
    played = Terminal(args, KITTY)
    try:
        played.wait_for_picture()
        for key in (b'x', b'\r', b'\r', b'\x1b[C', b' ', b'\x1b[B', b'\r'):
            played.type(key)
            played.settle()
        played.type(b'\x03')
        if played.end() != 255:
            raise Failure('the game played: status %d' % played.process.returncode)
    finally:
        played.close()
    watcher = Terminal(args, SIXEL, ['--terminal', '--watch', played.session, '--speed', '5'])
    try:
        watcher.wait_for_picture()
        watcher.type(b'qqq')
        status = watcher.end(most=30)
        if status != 255:
            raise Failure('the watch: status %d (stderr %r)' % (status, watcher.stderr()))
        watcher.check_left_as_found('watch')
        if end_line(watcher.session) != end_line(played.session) or not end_line(played.session):
            raise Failure('the watch ended %r, the game %r' % (end_line(watcher.session), end_line(played.session)))
        if 'q' in session_words(watcher.session):
            raise Failure('a key typed during the watch reached the game: %r' % session_words(watcher.session))
        print('ok: a game watched in the terminal ends as played, %d pictures, the keys typed dropped, the terminal '
              'as found' % watcher.pictures)
    finally:
        watcher.close()


TESTS = {'keys': test_keys, 'endings': test_endings, 'resize': test_resize, 'watch': test_watch,
         'by-itself': test_by_itself, 'stop': test_stop, 'mouse': test_mouse}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('test', choices=sorted(TESTS))
    parser.add_argument('--game', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--art', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    try:
        TESTS[args.test](args)
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
