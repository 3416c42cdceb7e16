"""The window host's figures, under X servers of its own (Xvfb): the game
beside a bare SDL2 program (bench/bare_window.cpp) opened at the game's own
window size, in rounds taking turns, the medians printed in one table with
the ratio of the two and the goals.

The two programs do alike what the game's window does: SDL's video without
its signal handlers or the compose table (XCOMPOSEFILE=/dev/null), a
resizable window made hidden and shown with its first frame through the
plain window surface, text input on, only the changed part presented for a
key, the whole surface repainted on an expose, a resize or F11 (full
screen). The bare program draws no picture, reads no file and records no
session: what the game spends beyond it is the game's own.

Figures: start to the first frame (from the server's damage events, by
bench/first_frame.cpp), warm and cold (each program's files dropped from the
page cache first: the executable, its shared libraries and, for the game,
its pictures), peak memory, processor time per key, per resize and per F11,
per key while --watch plays a session back, the processor time and wake-ups
of each waiting screen; and the headless heaviest keys from bench_game's
results, when scripts/bench has written them, beside their floor.

    /usr/bin/python3 bench/sdl_bench.py BUILD

BENCH_ROUNDS (7) rounds on each desktop of BENCH_DESKTOPS
("1024x768 1920x1080": the game's window at 1x and 2x); BENCH_WAIT seconds
(2) on each waiting screen. Standard library only; needs Xvfb, xdotool and
tmux.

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
game = os.path.join(build, 'src', 'app', 'minefield')
bare = os.path.join(build, 'bench', 'bare_window')
first_frame_tool = os.path.join(build, 'bench', 'first_frame')
xwindow = os.path.join(build, 'tests', 'e2e', 'xwindow')
art = os.path.join(build, 'art')
ROUNDS = max(1, int(os.environ.get('BENCH_ROUNDS', '7')))
DESKTOPS = os.environ.get('BENCH_DESKTOPS', '1024x768 1920x1080').split()
WAIT = float(os.environ.get('BENCH_WAIT', '2'))
KEYS = 200
RESIZES = 6
WATCH_KEYS = 200

for tool in ('Xvfb', 'xdotool', 'tmux'):
    if shutil.which(tool) is None:
        sys.exit('sdl_bench: %s is missing (scripts/install-deps installs it)' % tool)
for path in (game, bare, first_frame_tool, xwindow):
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
    'peak memory': ('peak memory (VmHWM)', 'MiB', '%.1f', lambda g, b: (
        'within 2 MiB of bare', b is not None and g <= b + 2)),
    'per key': ('processor per key (%d arrows, 30x16)' % KEYS, 'ms', '%.3f', within(0.10)),
    'resize': ('processor per resize (%d, on the board)' % RESIZES, 'ms', '%.2f', under(3, 'ms')),
    'F11': ('processor per F11 (in and out of full screen)', 'ms', '%.2f', under(3, 'ms')),
    'watch per key': ('processor per key under --watch (bare: per key)', 'ms', '%.3f', within(0.10)),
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
        # The game records its last session as it does for a player, into a
        # folder of the bench's own rather than the home folder.
        self.state = tempfile.mkdtemp(prefix='minefield-bench-state-')
        self.env = dict(os.environ, DISPLAY=self.display, XDG_STATE_HOME=self.state)
        for name in ('WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
            self.env.pop(name, None)
        self.window_size = None  # the game's, from its first round
        self.pid = None  # the program measured now

    def close(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.state, ignore_errors=True)

    def start(self, title, program, cwd):
        """Starts the program; its pid, first frame (ms) and window size."""
        out = subprocess.run([first_frame_tool, title, '10', '--'] + program, cwd=cwd, env=self.env, check=True,
                             stdout=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL).stdout
        fields = dict(word.split('=') for word in out.split())
        return int(fields['pid']), float(fields['ms']), (int(fields['width']), int(fields['height']))

    def keys(self, *names, delay=None):
        command = ['xdotool', 'key'] + (['--delay', str(delay)] if delay is not None else []) + list(names)
        subprocess.run(command, env=self.env, check=True)

    def focus(self, title):
        window = subprocess.run([xwindow, 'find', title, '10'], env=self.env, check=True, capture_output=True,
                                text=True).stdout.strip()
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=self.env, check=True)
        return window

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


def resize_ms(desktop, window, size):
    """Processor time per resize: the window made larger and back, on
    the desktop."""
    width, height = size
    before = cpu_seconds_of(desktop.pid)
    for i in range(RESIZES):
        grow = (i % 2 == 0)
        subprocess.run(['xdotool', 'windowsize', window, str(width + 160 if grow else width),
                        str(height + 120 if grow else height)], env=desktop.env, check=True)
        time.sleep(0.25)
    return (cpu_seconds_of(desktop.pid) - before) / RESIZES * 1000.0


def f11_ms(desktop):
    before = cpu_seconds_of(desktop.pid)
    for _ in range(2):
        desktop.keys('F11')
        time.sleep(0.4)
    return (cpu_seconds_of(desktop.pid) - before) / 2 * 1000.0


def cpu_seconds_of(pid):
    return cpu_seconds(pid)


def note_waiting(desktop, who, screen, pid):
    share, woken = waiting(pid)
    record(desktop.size, 'cpu ' + screen, who, share)
    record(desktop.size, 'wakeups ' + screen, who, woken)


def game_round(desktop):
    pid, ms, size = desktop.start('Minefield', [game], art)
    desktop.window_size = desktop.window_size or size
    record(desktop.size, 'first frame', 'game', ms)
    window = desktop.focus('Minefield')
    time.sleep(0.3)
    note_waiting(desktop, 'game', 'splash', pid)
    desktop.keys('Return')
    time.sleep(0.3)
    note_waiting(desktop, 'game', 'main menu', pid)
    desktop.keys('Down', 'Return')
    time.sleep(0.3)
    note_waiting(desktop, 'game', 'help page', pid)
    desktop.keys('Return')  # read by the main menu too: the level menu
    time.sleep(0.3)
    desktop.keys('Down', 'Down', 'Return')  # 30 x 16
    time.sleep(0.4)
    record(desktop.size, 'per key', 'game', per_key_ms(desktop, pid))
    desktop.pid = pid
    record(desktop.size, 'resize', 'game', resize_ms(desktop, window, size))
    record(desktop.size, 'F11', 'game', f11_ms(desktop))
    # Open cells until the game ends, a mine or a win.
    strip = desktop.message_strip(window)
    for step in range(480):
        desktop.keys('space')
        time.sleep(0.05)
        if desktop.message_strip(window) != strip:
            break
        desktop.keys('Down' if step % 29 == 28 else 'Right')
    time.sleep(0.3)
    note_waiting(desktop, 'game', 'end of a game', pid)
    record(desktop.size, 'peak memory', 'game', peak_memory_mib(pid))
    gone(pid)

    # The closing screen waits on a terminal: the game in tmux.
    socket = 'minefield-bench-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    subprocess.run(tmux + ['new-session', '-d', '-c', art, '-x', '100', '-y', '40',
                           'DISPLAY=%s XDG_STATE_HOME=%s exec %s' % (desktop.display, desktop.state, game)],
                   check=True)
    try:
        pane_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True,
                                      text=True, check=True).stdout)
        desktop.focus('Minefield')
        desktop.keys('Return')
        time.sleep(0.3)
        desktop.keys('Down', 'Down', 'Return')
        time.sleep(0.5)
        note_waiting(desktop, 'game', 'closing screen', pane_pid)
    finally:
        subprocess.run(tmux + ['kill-server'], stderr=subprocess.DEVNULL)


def bare_round(desktop):
    width, height = desktop.window_size
    pid, ms, _ = desktop.start('bare window', [bare, str(width), str(height)], build)
    record(desktop.size, 'first frame', 'bare', ms)
    time.sleep(0.3)
    share, woken = waiting(pid)
    for screen in SCREENS:
        record(desktop.size, 'cpu ' + screen, 'bare', share)
        record(desktop.size, 'wakeups ' + screen, 'bare', woken)
    window = desktop.focus('bare window')
    record(desktop.size, 'per key', 'bare', per_key_ms(desktop, pid))
    record(desktop.size, 'watch per key', 'bare', results[(desktop.size, 'per key', 'bare')][-1])
    desktop.pid = pid
    record(desktop.size, 'resize', 'bare', resize_ms(desktop, window, (width, height)))
    record(desktop.size, 'F11', 'bare', f11_ms(desktop))
    record(desktop.size, 'peak memory', 'bare', peak_memory_mib(pid))
    gone(pid)


def cold_round(desktop):
    """The first frame of each program with its files dropped from the
    page cache just before."""
    drop_from_cache(game, [art])
    pid, ms, _ = desktop.start('Minefield', [game], art)
    record(desktop.size, 'cold first frame', 'game', ms)
    gone(pid)
    width, height = desktop.window_size
    drop_from_cache(bare)
    pid, ms, _ = desktop.start('bare window', [bare, str(width), str(height)], build)
    record(desktop.size, 'cold first frame', 'bare', ms)
    gone(pid)


def watch_session(path):
    """A session of WATCH_KEYS arrows on the 30x16 board, one look every
    10 ms."""
    version = subprocess.run([game, '--version'], capture_output=True, text=True, check=True).stdout.split()[-1]
    lines = ['minefield session %s' % version, '100 Enter', '100 Enter', '100 Down Down Enter']
    arrows = ['Right', 'Down', 'Left', 'Up']
    lines += ['10 %s' % arrows[i // 5 % 4] for i in range(WATCH_KEYS)]
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def watch_round(desktop):
    """Processor time per key while --watch plays the arrows back: from
    the first frame until the session has run out, over its keys (the board's
    first drawing counted in)."""
    session = os.path.join(desktop.state, 'watch-session')
    watch_session(session)
    pid, _, _ = desktop.start('Minefield', [game, '--no-record', '--watch', session], art)
    before = cpu_seconds(pid)
    time.sleep(0.3 + WATCH_KEYS * 0.01 + 0.7)
    record(desktop.size, 'watch per key', 'game', (cpu_seconds(pid) - before) / WATCH_KEYS * 1000.0)
    gone(pid)


def median(desktop, name, who):
    values = results.get((desktop, name, who))
    return statistics.median(values) if values else None


def floor_of(runs, prefix):
    for run in runs:
        if run['name'].startswith(prefix) and run.get('aggregate_name') == 'median':
            return run['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[run['time_unit']]
    return None


def print_table(desktops):
    print(__doc__.split('\n\n')[1].replace('\n', ' ').strip())
    print()
    print('%-48s %12s %12s %7s   %s' % ('', 'minefield', 'bare window', 'ratio', 'goal'))
    for desktop in desktops:
        w, h = desktop.window_size
        print('desktop %s, window %dx%d, %d rounds taking turns (medians)' % (desktop.size, w, h, ROUNDS))
        for name, (label, unit, fmt, goal) in FIGURES.items():
            g, b = median(desktop.size, name, 'game'), median(desktop.size, name, 'bare')
            if g is None:
                continue
            cell = lambda v: (fmt % v + ' ' + unit) if v is not None else ''  # noqa: E731
            ratio = ('%.2fx' % (g / b)) if b else ''
            verdict = ''
            if goal is not None:
                text, met = goal(g, b)
                verdict = '%s: %s' % (text, 'met' if met else 'NOT met')
            print('  %-46s %12s %12s %7s   %s' % (label, cell(g), cell(b), ratio, verdict))
    for note in sorted(NOTES):
        print('  note: ' + note)
    heaviest = os.path.join(build, 'bench', 'bench_game.json')
    if os.path.exists(heaviest):
        with open(heaviest) as f:
            runs = json.load(f)['benchmarks']
        print('headless, the heaviest keys on 30x16 (median of 5); floor: the same pictures plotted from memory')
        print('%-48s %12s %12s %7s   %s' % ('', 'minefield', 'floor', 'ratio', 'goal'))
        for prefix, label in (('BM_SpaceFloodingTheLargestRegion', 'largest flood'),
                              ('BM_TabDealingAgain', 'Tab')):
            ms = floor_of(runs, prefix + '/')
            low = floor_of(runs, prefix + 'Floor')
            if ms is None:
                continue
            ratio = ('%.2fx' % (ms / low)) if low else ''
            low_cell = ('%.3f ms' % low) if low is not None else ''
            print('  %-46s %9.3f ms %12s %7s   under 0.6 ms: %s' % (label, ms, low_cell, ratio,
                                                                    'met' if ms < 0.6 else 'NOT met'))


desktops = []
try:
    for size in DESKTOPS:
        desktop = Desktop(size)
        desktops.append(desktop)
        for _ in range(ROUNDS):
            game_round(desktop)
            bare_round(desktop)
            cold_round(desktop)
            watch_round(desktop)
    print_table(desktops)
finally:
    for desktop in desktops:
        desktop.close()
