"""The window host's figures, under X servers of its own (Xvfb): the game
beside a bare SDL2 program (bench/bare_window.cpp) opened at the game's own
window size, in rounds taking turns, the medians printed in one table with
the ratio of the two and the goals.

Each desktop is an Xvfb with a window manager (openbox), as a player's
desktop has one: a full screen or a new size is the window manager's to
grant, and each F11 and resize is checked to have taken.

The two programs do alike what the game's window does: SDL's video without
its signal handlers or the compose table (XCOMPOSEFILE=/dev/null), a
resizable window made hidden and shown with its first frame through the
plain window surface, text input on, only the changed part presented for a
key, the whole surface repainted on an expose, a resize or F11 (full
screen). The bare program draws no picture, reads no file and records no
session: what the game spends beyond it is the game's own. Both wait on the
display's connection. The key under --watch is set against the bare
program's playback of as many keys at the same pace (bare_window
--playback), not against typed keys.

Figures: start to the first frame (from the server's damage events, by
bench/first_frame.cpp) and the processor time spent by then, warm and cold (each program's files dropped from the
page cache first: the executable, its shared libraries and, for the game,
its pictures), peak memory, processor time per key, per resize and per F11,
per key while --watch plays a session back, the processor time and wake-ups
of each waiting screen; and the headless heaviest keys from bench_game's
results, when scripts/bench has written them, beside their floor.

    /usr/bin/python3 bench/sdl_bench.py BUILD

BENCH_ROUNDS (5) rounds on each desktop of BENCH_DESKTOPS
("1024x768 1920x1080": the game's window at 1x and 2x); BENCH_WAIT seconds
(1) on each waiting screen; BENCH_GAME another game's binary
(one built from an older version); BENCH_BEFORE an older game's binary
measured in the same rounds, its figures beside the game's. Standard library only; needs Xvfb, openbox,
xdotool and tmux. The table's rows also go to BUILD/bench/figures/window.json
for the table scripts/bench prints last (bench/table.py).

To add a figure: describe it once in FIGURES (its unit and goal), measure
it in a round (game_round, bare_round, or a step of your own called there)
and record(desktop.size, name, 'game' or 'bare', value). Every figure
recorded is printed with its median over the rounds; a desktop is one more
size in BENCH_DESKTOPS.
"""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))
import e2e  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
game = os.environ.get('BENCH_GAME') or os.path.join(build, 'src', 'app', 'minefield')
# Another build of the game measured in the same rounds, taking turns: its
# medians are printed beside each figure, for before and after a change.
before = os.environ.get('BENCH_BEFORE') or None
games = [(game, 'game')] + ([(before, 'before')] if before else [])
bare = os.path.join(build, 'bench', 'bare_window')
first_frame_tool = os.path.join(build, 'bench', 'first_frame')
xwindow = os.path.join(build, 'tests', 'e2e', 'xwindow')
art = os.path.join(build, 'art')
ROUNDS = max(1, int(os.environ.get('BENCH_ROUNDS', '5')))
DESKTOPS = os.environ.get('BENCH_DESKTOPS', '1024x768 1920x1080').split()
WAIT = float(os.environ.get('BENCH_WAIT', '1'))
KEYS = 200
RESIZES = 6
WATCH_KEYS = 200

for tool in ('Xvfb', 'openbox', 'xdotool', 'xprop', 'tmux'):
    if shutil.which(tool) is None:
        sys.exit('sdl_bench: %s is missing (scripts/install-deps installs it)' % tool)
for path in [game, bare, first_frame_tool, xwindow] + ([before] if before else []):
    if not os.access(path, os.X_OK):
        sys.exit('sdl_bench: %s is not built' % path)


def within(share):
    """Goal: the game's median within share of the bare program's."""
    def goal(g, b):
        return ('within %d%% of bare' % round(share * 100), b is not None and g <= b * (1 + share))
    return goal


def under(limit, unit):
    def goal(g, b):
        return ('under %g %s' % (limit, unit), g < limit)
    return goal


def none_while_waiting(g, b):
    return ('0: nothing runs', g == 0)


# name: (label, unit, format, goal); printed in this order.
FIGURES = {
    'first frame': ('start to first frame', 'ms', '%.1f', within(0.05)),
    'cold first frame': ('start to first frame, files not cached', 'ms', '%.1f', within(0.05)),
    'first frame cpu': ('processor to the first frame', 'ms', '%.2f', lambda g, b: (
        'at most bare + 0.5 ms', b is not None and g <= b + 0.5)),
    'peak memory': ('peak memory (VmHWM)', 'MiB', '%.1f', lambda g, b: (
        'at most bare + 1 MiB', b is not None and g <= b + 1)),
    'per key': ('processor per recorded key (%d arrows, 30x16)' % KEYS, 'ms', '%.3f', within(0.10)),
    'resize': ('processor per resize (%d, on the board)' % RESIZES, 'ms', '%.2f', within(0.10)),
    'F11': ('processor per F11 (in and out of full screen)', 'ms', '%.2f', within(0.10)),
    'watch per key': ('processor per key under --watch (bare: playback)', 'ms', '%.3f', within(0.10)),
}
SCREENS = ('splash', 'main menu', 'help page', 'end of a game', 'closing screen')
for screen in SCREENS:
    FIGURES['cpu ' + screen] = ('processor on the %s (bare: waiting)' % screen, '%', '%.3f', None)
    FIGURES['wakeups ' + screen] = ('wake-ups a second, %s' % screen, '/s', '%.1f', none_while_waiting)

results = {}  # (desktop, name, who) -> [values]


def record(desktop, name, who, value):
    results.setdefault((desktop, name, who), []).append(value)


def task_ids(pid):
    return os.listdir('/proc/%d/task' % pid)


def cpu_seconds(pid):
    """Processor time of every thread, from the scheduler's nanoseconds."""
    total = 0
    for task in task_ids(pid):
        with open('/proc/%d/task/%s/schedstat' % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def switches(pid):
    """Times any thread of the process was switched in: its wake-ups."""
    total = 0
    for task in task_ids(pid):
        with open('/proc/%d/task/%s/status' % (pid, task)) as f:
            for line in f:
                if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
                    total += int(line.split()[1])
    return total


def waiting(pid, seconds=None):
    """Processor share (%) and wake-ups a second over a quiet spell."""
    seconds = WAIT if seconds is None else seconds
    cpu, woken = cpu_seconds(pid), switches(pid)
    time.sleep(seconds)
    return ((cpu_seconds(pid) - cpu) / seconds * 100.0, (switches(pid) - woken) / seconds)


def peak_memory_mib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) / 1024.0
    return 0.0


def gone(pid, sig=signal.SIGTERM):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        return
    for _ in range(300):
        try:
            with open('/proc/%d/stat' % pid) as f:
                if f.read().split(') ')[1].startswith('Z'):
                    return
        except FileNotFoundError:
            return
        time.sleep(0.01)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


FADV_DONTNEED = 4


def shared_libraries(program):
    out = subprocess.run(['ldd', program], capture_output=True, text=True).stdout
    return [word for line in out.splitlines() for word in line.split() if word.startswith('/')]


def drop_from_cache(program, folders=()):
    """Drops a program's files from the page cache: the executable, its
    shared libraries and every file in folders. Pages another process has
    mapped stay (the C library's, the X server's); the note says when the
    system refused."""
    paths = [program] + shared_libraries(program)
    for folder in folders:
        paths += [os.path.join(folder, name) for name in os.listdir(folder)]
    refused = 0
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, FADV_DONTNEED)
        except OSError:
            refused += 1
        finally:
            os.close(fd)
    if refused:
        NOTES.add('cold start: the system kept %d of the files in its cache (posix_fadvise refused)' % refused)


NOTES = set()


class Desktop:
    def __init__(self, size):
        self.size = size
        # e2e.XServer's Xvfb, at this desktop's size.
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', size + 'x24', '-nolisten', 'tcp'],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise e2e.Failure('Xvfb did not start')
        self.display = ':' + number
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=dict(os.environ, DISPLAY=self.display),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The window manager is up once it has named itself on the root window.
        if not e2e.poll(lambda: 'window id' in subprocess.run(
                ['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=dict(os.environ, DISPLAY=self.display),
                capture_output=True, text=True).stdout, seconds=10):
            raise e2e.Failure('openbox did not start')
        # The game records its last session as it does for a player, into a
        # folder of the bench's own rather than the home folder.
        self.state = tempfile.mkdtemp(prefix='minefield-bench-state-')
        self.env = dict(os.environ, DISPLAY=self.display, XDG_STATE_HOME=self.state)
        for name in ('WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
            self.env.pop(name, None)
        self.window_size = None  # the game's, from its first round
        self.pid = None  # the program measured now

    def close(self):
        self.wm.terminate()
        self.wm.wait()
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.state, ignore_errors=True)

    def start(self, title, program, cwd):
        """Starts the program; its pid, first frame (ms), processor time
        to it (ms) and window size."""
        out = subprocess.run([first_frame_tool, title, '10', '--'] + program, cwd=cwd, env=self.env, check=True,
                             stdout=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL).stdout
        fields = dict(word.split('=') for word in out.split())
        return (int(fields['pid']), float(fields['ms']), float(fields['cpu_ms']),
                (int(fields['width']), int(fields['height'])))

    def keys(self, *names, delay=None):
        command = ['xdotool', 'key'] + (['--delay', str(delay)] if delay is not None else []) + list(names)
        subprocess.run(command, env=self.env, check=True)

    def focus(self, title):
        window = subprocess.run([xwindow, 'find', title, '10'], env=self.env, check=True, capture_output=True,
                                text=True).stdout.strip()
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=self.env, check=True)
        return window

    def geometry(self, window):
        out = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window], env=self.env, check=True,
                             capture_output=True, text=True).stdout
        fields = dict(line.split('=', 1) for line in out.split())
        return int(fields['WIDTH']), int(fields['HEIGHT'])

    def message_strip(self, window):
        """The rows where the end of a game writes its message."""
        path = os.path.join(build, 'sdl_bench_shot.ppm')
        subprocess.run([xwindow, 'shot', window, path], env=self.env, check=True)
        with open(path, 'rb') as f:
            data = f.read()
        os.unlink(path)
        header_end = data.index(b'255\n') + 4
        width, height = int(data.split()[1]), int(data.split()[2])
        scale = max(1, height // 480)
        return data[header_end + 28 * scale * width * 3:header_end + 40 * scale * width * 3]


def per_key_ms(desktop, pid):
    before = cpu_seconds(pid)
    desktop.keys(*(['Right', 'Down', 'Left', 'Up'] * (KEYS // 4)), delay=5)
    time.sleep(0.5)
    return (cpu_seconds(pid) - before) / KEYS * 1000.0


def took(desktop, window, size, what):
    """Waits for the window manager to give the window its new size; a note
    when it never came (the figure then times a request that did nothing)."""
    if not e2e.poll(lambda: desktop.geometry(window) == size, seconds=3, interval=0.02):
        NOTES.add('%s: the window did not become %dx%d (it is %dx%d)' % ((what,) + size +
                                                                          desktop.geometry(window)))


def resize_ms(desktop, window, size):
    """Processor time per resize: the window made larger and back, on
    the desktop, each size checked."""
    width, height = size
    before = cpu_seconds_of(desktop.pid)
    for i in range(RESIZES):
        grow = (i % 2 == 0)
        new = (width + 160, height + 120) if grow else (width, height)
        subprocess.run(['xdotool', 'windowsize', window, str(new[0]), str(new[1])], env=desktop.env, check=True)
        took(desktop, window, new, 'resize')
        time.sleep(0.1)
    return (cpu_seconds_of(desktop.pid) - before) / RESIZES * 1000.0


def f11_ms(desktop, window, size):
    """Processor time per F11, into the full screen and out, each size
    checked."""
    full = tuple(int(n) for n in desktop.size.split('x'))
    before = cpu_seconds_of(desktop.pid)
    for new in (full, size):
        desktop.keys('F11')
        took(desktop, window, new, 'F11')
        time.sleep(0.2)
    return (cpu_seconds_of(desktop.pid) - before) / 2 * 1000.0


def cpu_seconds_of(pid):
    return cpu_seconds(pid)


def note_waiting(desktop, who, screen, pid):
    share, woken = waiting(pid)
    record(desktop.size, 'cpu ' + screen, who, share)
    record(desktop.size, 'wakeups ' + screen, who, woken)


def game_round(desktop, program=None, who='game'):
    """The game's figures; program and who: another build's (BENCH_BEFORE),
    recorded as who."""
    program = program or game
    pid, ms, cpu, size = desktop.start('Minefield', [program], art)
    if who == 'game':
        desktop.window_size = desktop.window_size or size
    record(desktop.size, 'first frame', who, ms)
    record(desktop.size, 'first frame cpu', who, cpu)
    window = desktop.focus('Minefield')
    time.sleep(0.3)
    note_waiting(desktop, who, 'splash', pid)
    desktop.keys('Return')
    time.sleep(0.3)
    note_waiting(desktop, who, 'main menu', pid)
    desktop.keys('Down', 'Return')
    time.sleep(0.3)
    note_waiting(desktop, who, 'help page', pid)
    desktop.keys('Return')  # read by the main menu too: the level menu
    time.sleep(0.3)
    desktop.keys('Down', 'Down', 'Return')  # 30 x 16
    time.sleep(0.4)
    record(desktop.size, 'per key', who, per_key_ms(desktop, pid))
    desktop.pid = pid
    record(desktop.size, 'resize', who, resize_ms(desktop, window, size))
    record(desktop.size, 'F11', who, f11_ms(desktop, window, size))
    # Open cells until the game ends, a mine or a win.
    strip = desktop.message_strip(window)
    for step in range(480):
        desktop.keys('space')
        time.sleep(0.05)
        if desktop.message_strip(window) != strip:
            break
        desktop.keys('Down' if step % 29 == 28 else 'Right')
    time.sleep(0.3)
    note_waiting(desktop, who, 'end of a game', pid)
    record(desktop.size, 'peak memory', who, peak_memory_mib(pid))
    gone(pid)

    # The closing screen waits on a terminal: the game in tmux.
    socket = 'minefield-bench-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    subprocess.run(tmux + ['new-session', '-d', '-c', art, '-x', '100', '-y', '40',
                           'DISPLAY=%s XDG_STATE_HOME=%s exec %s' % (desktop.display, desktop.state, program)],
                   check=True)
    try:
        pane_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True,
                                      text=True, check=True).stdout)
        desktop.focus('Minefield')
        desktop.keys('Return')
        time.sleep(0.3)
        desktop.keys('Down', 'Down', 'Return')
        time.sleep(0.5)
        note_waiting(desktop, who, 'closing screen', pane_pid)
    finally:
        subprocess.run(tmux + ['kill-server'], stderr=subprocess.DEVNULL)


def bare_round(desktop):
    width, height = desktop.window_size
    pid, ms, cpu, _ = desktop.start('bare window', [bare, str(width), str(height)], build)
    record(desktop.size, 'first frame', 'bare', ms)
    record(desktop.size, 'first frame cpu', 'bare', cpu)
    time.sleep(0.3)
    share, woken = waiting(pid)
    for screen in SCREENS:
        record(desktop.size, 'cpu ' + screen, 'bare', share)
        record(desktop.size, 'wakeups ' + screen, 'bare', woken)
    window = desktop.focus('bare window')
    record(desktop.size, 'per key', 'bare', per_key_ms(desktop, pid))
    desktop.pid = pid
    record(desktop.size, 'resize', 'bare', resize_ms(desktop, window, (width, height)))
    record(desktop.size, 'F11', 'bare', f11_ms(desktop, window, (width, height)))
    record(desktop.size, 'peak memory', 'bare', peak_memory_mib(pid))
    gone(pid)


def cold_round(desktop):
    """The first frame of each program with its files dropped from the
    page cache just before."""
    for program, who in games:
        drop_from_cache(program, [art])
        pid, ms, _, _ = desktop.start('Minefield', [program], art)
        record(desktop.size, 'cold first frame', who, ms)
        gone(pid)
    width, height = desktop.window_size
    drop_from_cache(bare)
    pid, ms, _, _ = desktop.start('bare window', [bare, str(width), str(height)], build)
    record(desktop.size, 'cold first frame', 'bare', ms)
    gone(pid)


WATCH_PAUSE_MS = 1000  # from the board's drawing to the first arrow
WATCH_EVERY_MS = 10


def watch_session(path):
    """A session that deals the 30x16 board, waits WATCH_PAUSE_MS, then
    WATCH_KEYS arrows, one look every WATCH_EVERY_MS."""
    lines = ['minefield session format 2.0', '100 Enter', '100 Enter', '100 Down Down Enter']
    arrows = ['Right', 'Down', 'Left', 'Up']
    lines += ['%d %s' % (WATCH_PAUSE_MS if i == 0 else WATCH_EVERY_MS, arrows[i // 5 % 4]) for i in range(WATCH_KEYS)]
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def playback_ms(pid, first_key_after_s):
    """Processor time per key of a playback whose first key comes
    first_key_after_s after now: from just before it to just after the last."""
    time.sleep(first_key_after_s - 0.2)
    before = cpu_seconds(pid)
    time.sleep(0.2 + WATCH_KEYS * WATCH_EVERY_MS / 1000.0 + 0.3)
    return (cpu_seconds(pid) - before) / WATCH_KEYS * 1000.0


def watch_round(desktop):
    """Processor time per key while --watch plays the arrows back, beside
    the bare program playing as many keys at the same pace: the keys alone,
    the board's drawing before them left out."""
    session = os.path.join(desktop.state, 'watch-session')
    watch_session(session)
    for program, who in games:
        pid, _, _, _ = desktop.start('Minefield', [program, '--no-record', '--watch', session], art)
        record(desktop.size, 'watch per key', who, playback_ms(pid, 0.3 + WATCH_PAUSE_MS / 1000.0))
        gone(pid)
    width, height = desktop.window_size
    pid, _, _, _ = desktop.start('bare window', [bare, str(width), str(height), '--playback', str(WATCH_KEYS),
                                                 str(WATCH_EVERY_MS), str(300 + WATCH_PAUSE_MS)], build)
    record(desktop.size, 'watch per key', 'bare', playback_ms(pid, 0.3 + WATCH_PAUSE_MS / 1000.0))
    gone(pid)


def median(desktop, name, who):
    values = results.get((desktop, name, who))
    return statistics.median(values) if values else None


def print_table(desktops):
    """Prints the table and writes its rows for bench/table.py."""
    print(__doc__.split('\n\n')[1].replace('\n', ' ').strip())
    print()
    print('%-48s %12s %12s %7s   %s%s' % ('', 'minefield', 'bare window', 'ratio', 'goal',
                                          '' if before is None else '   (before: BENCH_BEFORE, same rounds)'))
    rows = []
    for desktop in desktops:
        w, h = desktop.window_size
        section = 'window, desktop %s (window %dx%d, openbox), %d rounds taking turns (medians)' % (
            desktop.size, w, h, ROUNDS)
        print(section)
        for name, (label, unit, fmt, goal) in FIGURES.items():
            g, b = median(desktop.size, name, 'game'), median(desktop.size, name, 'bare')
            if g is None:
                continue
            cell = lambda v: (fmt % v + ' ' + unit) if v is not None else ''  # noqa: E731
            ratio = ('%.2fx' % (g / b)) if b else ''
            text, met = goal(g, b) if goal is not None else ('', None)
            verdict = '%s: %s' % (text, 'met' if met else 'NOT met') if goal is not None else ''
            earlier = ''
            if before is not None:
                e = median(desktop.size, name, 'before')
                earlier = '   (before: %s%s)' % (cell(e), (', %.2fx' % (e / b)) if b and e is not None else '')
            print('  %-46s %12s %12s %7s   %s%s' % (label, cell(g), cell(b), ratio, verdict, earlier))
            if goal is not None:
                rows.append({'section': section, 'figure': label, 'game': cell(g), 'reference': cell(b),
                             'ratio': ratio, 'goal': text, 'met': met})
    for note in sorted(NOTES):
        print('  note: ' + note)
        rows.append({'section': 'window notes', 'figure': 'note: ' + note, 'game': '', 'reference': '',
                     'ratio': '', 'goal': '', 'met': None})
    folder = os.path.join(build, 'bench', 'figures')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'window.json'), 'w') as f:
        json.dump(rows, f, indent=1)


desktops = []
try:
    for size in DESKTOPS:
        desktop = Desktop(size)
        desktops.append(desktop)
        for _ in range(ROUNDS):
            game_round(desktop)
            if before is not None:
                game_round(desktop, before, 'before')
            bare_round(desktop)
            cold_round(desktop)
            watch_round(desktop)
    print_table(desktops)
finally:
    for desktop in desktops:
        desktop.close()
