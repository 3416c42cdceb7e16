#!/usr/bin/env python3
"""The game in real terminals: xterm -ti vt340 (sixel) and kitty (its
graphics protocol) in an X server of their own (Xvfb), keys typed with
xdotool; the terminal's window dumped with xwd shows, at the centre of every
scaled pixel, the colour number of the runner's last frame for the recorded
session, the picture centred; kitty's larger window scales it by two. The
games played there verify.

    terminal_xterm.py --game BIN --replay BIN --art DIR --out DIR

Exits 77 (skipped) only when xterm or Xvfb is missing; kitty missing skips
its part alone."""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

SKIP = 77
# The terminal's own background: no colour of the game's, so the picture
# is where the window is not this.
BACKGROUND = (0x12, 0x34, 0x56)


# The splash, the menus, a game's first moves and a flag.
GAME_KEYS = ['x', 'Return', 'Return', 'Right', 'Right', 'space', 'Down', 'Return']


class Failure(Exception):
    pass


def start_xvfb():
    read_end, write_end = os.pipe()
    process = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1600x1200x24',
                                '-nolisten', 'tcp'], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise Failure('Xvfb did not start')
    return process, ':' + number


def dump(env, window):
    """The window's dump; None while it is not yet shown (xwd fails)."""
    done = subprocess.run(['xwd', '-silent', '-id', window], env=env, capture_output=True)
    return done.stdout if done.returncode == 0 else None


def picture_box(shot):
    """The picture's rectangle: where the window is not its background."""
    width, height, rows = shot
    top = left = None
    bottom = right = -1
    for y in range(height):
        row = rows[y]
        xs = [x for x in range(width) if row[x] != BACKGROUND]
        if not xs:
            continue
        top = y if top is None else top
        bottom = y
        left = xs[0] if left is None else min(left, xs[0])
        right = max(right, xs[-1])
    if top is None:
        return None
    return left, top, right - left + 1, bottom - top + 1


def has_picture(raw):
    """Whether much of a dump is not the background: the terminal drew."""
    width, height = struct.unpack('>II', raw[16:24])
    # Xvfb's 24 bits as 32, the low byte first.
    background = bytes([BACKGROUND[2], BACKGROUND[1], BACKGROUND[0], 0])
    return raw.count(background) < width * height * 9 // 10


def stable_dump(env, window, most=30):
    """The window once it shows a picture and three dumps in a row are
    alike: the terminal has drawn what it was sent."""
    end = time.monotonic() + most
    last = None
    alike = 0
    while time.monotonic() < end:
        shot = dump(env, window)
        alike = alike + 1 if shot is not None and shot == last else 0
        if alike == 2 and has_picture(shot):
            return shot
        last = shot
        time.sleep(0.3)
    raise Failure('the terminal did not settle')


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def terminal_command(kind, geometry, title, command):
    """xterm -ti vt340 of geometry columns x rows, or kitty of geometry
    pixels, on the terminals' background, running command."""
    colour = '#%02x%02x%02x' % BACKGROUND
    if kind == 'xterm':
        return ['xterm', '-ti', 'vt340', '-bw', '0', '-geometry', geometry + '+0+0', '-bg', colour, '-fg', 'white',
                '-T', title, '-e', 'sh', '-c', command]
    width, height = geometry.split('x')
    return ['kitty', '--config', 'NONE', '-o', 'background=' + colour, '-o', 'remember_window_size=no',
            '-o', 'initial_window_width=' + width, '-o', 'initial_window_height=' + height,
            '-o', 'window_padding_width=0', '-o', 'placement_strategy=top-left', '-T', title,
            'sh', '-c', command]


def play(args, env, work, kind, geometry, keys, expected_scale):
    name = '%s-%s-%d' % (kind, geometry, expected_scale)
    session = os.path.join(work, 'session-%s' % name)
    err = os.path.join(work, 'err-%s' % name)
    status_file = os.path.join(work, 'status-%s' % name)
    command = 'cd "%s" && "%s" --terminal --record "%s" 2>"%s"; echo $? >"%s"' % (
        args.art, args.game, session, err, status_file)
    title = 'minefield-%s' % name
    xterm = subprocess.Popen(terminal_command(kind, geometry, title, command), env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(['xdotool', 'search', '--sync', '--name', title], env=env, capture_output=True,
                               timeout=20)
        window = found.stdout.split()[0].decode()
        stable_dump(env, window)
        # Typed as by a keyboard (XTEST) into the focused terminal: xterm
        # takes no keys sent to it as events.
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=env, check=True, capture_output=True)
        for key in keys:
            subprocess.run(['xdotool', 'key', key], env=env, check=True, capture_output=True)
            raw = stable_dump(env, window)
        shot = pictures.read_xwd(raw)
        subprocess.run(['xdotool', 'key', 'ctrl+c'], env=env, check=True, capture_output=True)
        xterm.wait(timeout=20)
    finally:
        if xterm.poll() is None:
            xterm.kill()
            xterm.wait()
    with open(status_file) as f:
        status = int(f.read())
    if status != 255:
        with open(err) as f:
            raise Failure('%s: status %d after Ctrl+C: %s' % (name, status, f.read()))

    # The runner's last frame is what the terminal was shown last (a break
    # may draw after it, unshown).
    frames = os.path.join(work, 'frames-%s' % name)
    done = subprocess.run([args.replay, '--art', args.art, '--session', session, '--frames', frames, '--verify'],
                          capture_output=True)
    if done.returncode != 0:
        raise Failure('%s: the session does not verify: %s' % (name, done.stdout.decode() + done.stderr.decode()))
    screen = os.path.join(frames, sorted(os.listdir(frames))[-1])
    palette = pictures.png_palette(screen)[:16]
    _, _, want = pictures.read_png_rgb(screen)
    box = picture_box(shot)
    left, top, width, height = box
    if width % 640 != 0 or height != width * 480 // 640:
        pictures.write_png_rgb(os.path.join(args.out, 'xterm-%s.png' % name), shot[0], shot[1], shot[2])
        raise Failure('%s: the picture is %dx%d at %d,%d (the dump in %s)' % (name, width, height, left, top,
                                                                         args.out))
    scale = width // 640
    if scale != expected_scale:
        raise Failure('%s: scaled %d times, not %d' % (name, scale, expected_scale))
    rows = shot[2]
    wrong = 0
    first = None
    for y in range(480):
        for x in range(640):
            got = nearest(palette, rows[top + y * scale + scale // 2][left + x * scale + scale // 2])
            if palette[got] != want[y][x]:
                wrong += 1
                first = first or (x, y, rows[top + y * scale + scale // 2][left + x * scale + scale // 2], want[y][x])
    if wrong:
        pictures.write_png_rgb(os.path.join(args.out, 'xterm-%s.png' % name), shot[0], shot[1], shot[2])
        raise Failure('%s: %d pixels differ, the first at %r (the dump in %s)' % (name, wrong, first, args.out))
    # Where the terminal is wide, the picture is centred.
    window_width = shot[0]
    if abs((window_width - width) / 2 - left) > 8:
        raise Failure('%s: the picture at %d of %d, not centred' % (name, left, window_width))
    print('ok: %s %s: scaled %d times at %d,%d, every pixel the runner\'s colour; the session verifies' %
          (kind, geometry, scale, left, top))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--game', required=True)
    parser.add_argument('--replay', required=True)
    parser.add_argument('--art', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    for tool in ('xterm', 'Xvfb', 'xdotool', 'xwd'):
        if shutil.which(tool) is None:
            print('skipped: no %s (scripts/install-deps installs it)' % tool)
            return SKIP
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix='minefield-xterm-', dir=args.out)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop('WAYLAND_DISPLAY', None)
    try:
        # A game's board; the menus in a window twice the size, where
        # xterm's largest sixel picture (1000x1000, which it doesn't tell)
        # allows once, centred.
        play(args, env, work, 'xterm', '110x41', GAME_KEYS, 1)
        play(args, env, work, 'xterm', '220x78', ['x', 'Down'], 1)
        # kitty's images, their first frame edited after, at 1x and 2x.
        if shutil.which('kitty') is None:
            print('skipped: no kitty (scripts/install-deps installs it)')
        else:
            play(args, env, work, 'kitty', '800x600', GAME_KEYS, 1)
            play(args, env, work, 'kitty', '1400x1050', ['x', 'Return', 'Return'], 2)
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    finally:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
