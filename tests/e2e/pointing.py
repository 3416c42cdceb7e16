#!/usr/bin/env python3
"""End-to-end tests of the mouse in the real window: a game played by clicks
alone, typed with xdotool under Xvfb into a window scaled to fill a larger
size, recorded as the game goes; the session replays in minefield-replay and
--verify finds its ending reproduced.

    pointing.py [NAME...] --game BIN --replay BIN --xwindow BIN --art DIR

Skipped only when there is no Xvfb to run."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402
import harness  # noqa: E402
from e2e import Failure, XCase, XServer, add_options, poll, smooth_differences  # noqa: E402
from sessions import Window, key_words, replay, wait_until_shown as wait_at_whole_scale  # noqa: E402


def geometry(game):
    """The window's size in pixels."""
    out = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', game.window], env=game.env,
                         capture_output=True, text=True, check=True).stdout
    values = dict(line.split('=', 1) for line in out.split())
    return int(values['WIDTH']), int(values['HEIGHT'])


def clicker(game):
    """A click at a point of the 640x480 screen, through the window's
    scaling: the picture fills the window at 4:3, centred."""
    width, height = geometry(game)
    shown_h = min(height, width * 3 // 4)
    shown_w = (shown_h * 4 + 1) // 3
    left = (width - shown_w) // 2
    top = (height - shown_h) // 2

    def click(x, y, button=1):
        wx = left + (2 * x + 1) * shown_w // (2 * 640)
        wy = top + (2 * y + 1) * shown_h // (2 * 480)
        game.xdotool('mousemove', '--window', game.window, str(wx), str(wy), 'click', str(button))
    return click


def cell_centre(col, row, cols=8, rows=8):
    left = 319 - 10 * cols
    top = 288 - 10 * rows
    return left + 20 * (col - 1) + 10, top + 20 * (row - 1) + 11


def test_clicks(args):
    """The splash, PLAY, the smallest level, a flag on every cell (the game's
    own rule: every cell flagged is a win), a click on the win's wait, the
    largest level and a click on its far corner: every key of the session
    came from a click, paced into the buffer; it verifies."""
    xserver = XServer()
    work = tempfile.mkdtemp(prefix='minefield-pointing-')
    state = os.path.join(work, 'state', 'minefield')
    session = os.path.join(state, 'last-session')
    try:
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, 'state'))
        game = Window(args, xserver, [], env)
        wait_at_whole_scale(args, game, work, 'splash', ['--keys', ''])
        # A window not a whole multiple of the screen: the picture is scaled
        # smoothly and centred, and clicks are mapped back through that.
        game.xdotool('windowmove', game.window, '0', '0', 'windowsize', game.window, '1000', '750')
        if not poll(lambda: geometry(game) == (1000, 750)):
            raise Failure('the window did not take the size 1000x750')
        click = clicker(game)

        def wait_until_shown(args, game, work, name, options, keys_typed, session):
            """The session holds the keys so far and the window shows the
            runner's screen, scaled."""
            def shown():
                if len(key_words(session)) < keys_typed:
                    return False
                expected = pictures.read_png_rgb(replay(args, work, *options)['screen.png'])
                return smooth_differences(game.screenshot(os.path.join(work, 'shot.ppm')), expected) == 0
            if not poll(shown):
                raise Failure('%s: the window never showed the runner\'s screen; session words: %s'
                              % (name, ' '.join(key_words(session))))
            return os.path.join(work, 'shot.ppm')
        click(320, 240)
        wait_until_shown(args, game, work, 'main menu', ['--session', session], 1, session)
        click(320, 135)  # PLAY: entry 1 is marked, Enter alone
        wait_until_shown(args, game, work, 'level menu', ['--session', session], 2, session)
        click(320, 135)
        typed = 3
        wait_until_shown(args, game, work, 'level 1 board', ['--session', session], typed, session)
        # Column by column, each a right-click: the arrows to the cell, Enter.
        for col in range(1, 9):
            for row in range(1, 9):
                click(*cell_centre(col, row), button=3)
        typed += 64
        wait_until_shown(args, game, work, 'won', ['--session', session], typed, session)
        print('ok: 64 right-clicks flag every cell; the window shows the runner\'s won game')
        typed = len(key_words(session))
        click(100, 100)  # the win's wait: any click is a key
        click(320, 135)  # the main menu reads it (entry 1 marked still), then PLAY
        typed += 2
        wait_until_shown(args, game, work, 'level menu again', ['--session', session], typed, session)
        click(320, 250)  # the third entry: Up, Enter
        typed += 2
        wait_until_shown(args, game, work, 'level 3 board', ['--session', session], typed, session)
        click(320, 250)  # not on the board of 30 x 16: nothing
        click(19 + 20 * 29 + 10, 128 + 20 * 15 + 11)  # the last cell: 28 Right, 14 Down
        wait_until_shown(args, game, work, 'cursor moved', ['--session', session], typed + 42, session)
        words = key_words(session)[typed:]
        if words.count('Right') != 28 or words.count('Down') != 14 or len(words) != 42:
            raise Failure('a click on cell (30, 16) from (2, 2) typed %s' % ' '.join(words))
        print('ok: a click on a far cell moves the cursor there by 42 arrows, more than the buffer holds')
        game.process.terminate()
        game.process.wait(10)
        verified = subprocess.run([args.replay, '--art', args.art, '--session', session, '--verify'],
                                  capture_output=True, text=True)
        if verified.returncode != 0 or 'reproduced' not in verified.stderr:
            raise Failure('--verify of the clicked session: %d %s' % (verified.returncode, verified.stderr))
        summary = subprocess.run([args.replay, '--art', args.art, '--summary', session], capture_output=True,
                                 text=True)
        if not re.search(r'^ +8x8, 10 mines +won ', summary.stdout, re.M):
            raise Failure('the summary of the clicked session has no won 8x8 game:\n' + summary.stdout)
        print('ok: --verify finds the clicked session\'s ending reproduced; its summary lists the 8x8 game won')
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)


class Pointing(XCase):
    def test_clicks(self):
        test_clicks(self.args)


if __name__ == '__main__':
    sys.exit(harness.main(Pointing, add_options))
