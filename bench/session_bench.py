"""Sessions in the real window, under Xvfb: processor time per key typed
with and without recording, the size of the session of 1,000 keys, and the
wake-ups a second on the screens that wait for a key.

    /usr/bin/python3 bench/session_bench.py [BUILD]      (KEYS=N ROUNDS=N to change)

The machine's other load moves processor time per key by a tenth and more
between rounds: the rounds take turns, and the fastest round of each is
printed beside the median; bench_session measures the same on the headless
host, where it is steadier.

Each screen is reached by watching a small session (so a lost game is the
same every run), then the keyboard is the player's, typed with xdotool.
Standard library only; needs Xvfb, xdotool and tmux."""
import json
import os
import shutil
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
xwindow = os.path.join(build, 'tests', 'e2e', 'xwindow')
art = os.path.join(build, 'art')
for tool in ('Xvfb', 'xdotool', 'tmux'):
    if shutil.which(tool) is None:
        sys.exit('session_bench: %s is missing (scripts/install-deps installs it)' % tool)
for path in (game, xwindow):
    if not os.access(path, os.X_OK):
        sys.exit('session_bench: %s is not built' % path)

ROUNDS = int(os.environ.get('ROUNDS', '6'))
KEYS = int(os.environ.get('KEYS', '1000'))
work = tempfile.mkdtemp(prefix='minefield-bench-')
xserver = e2e.XServer()
env = dict(os.environ, DISPLAY=xserver.display, XDG_STATE_HOME=os.path.join(work, 'state'))
env.pop('WAYLAND_DISPLAY', None)


def rep(n, word):
    return ' '.join([word] * n)


def session(name, clock, looks):
    """A session file: the clock's readings, then one look a burst, 1 ms apart."""
    path = os.path.join(work, name)
    with open(path, 'w') as f:
        f.write('minefield session 1.0.0\n')  # the first format's header: a key a look
        for reading in clock:
            f.write('clock %d\n' % reading)
        for look in looks:
            f.write('1 %s\n' % look)
    return path


SESSIONS = {
    'splash': session('splash', [], []),
    'help page': session('help', [], ['Enter', 'Enter', 'Down Enter']),
    # 16 x 16, seed 5: two regions opened, three flags, then a mine.
    'end of a game': session('lost', [5], ['Enter', 'Enter', 'Down Enter Left %s Space %s %s Space %s %s Enter Right '
                                           '%s Enter Right %s Enter Right Right %s Space' %
                                           (rep(8, 'Down'), rep(8, 'Right'), rep(9, 'Up'), rep(8, 'Left'),
                                            rep(7, 'Down'), rep(7, 'Down'), rep(8, 'Up'), rep(6, 'Down'))]),
    'game 30 x 16': session('game', [118], ['Enter', 'Enter', 'Down Down Enter']),
    'closing screen': session('closing', [], ['Enter', 'Enter', 'Down Down Enter']),
}


def threads_status(pid, field):
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        with open('/proc/%d/task/%s/status' % (pid, task)) as f:
            for line in f:
                if line.startswith(field + ':'):
                    total += int(line.split()[1])
    return total


def cpu_seconds(pid):
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        with open('/proc/%d/task/%s/schedstat' % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def start(*options):
    process = subprocess.Popen([game, *options], cwd=art, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = subprocess.run([xwindow, 'find', 'Minefield', '10'], env=env, check=True, capture_output=True,
                            text=True).stdout.strip()
    subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=env, check=True)
    return process


def stop(process):
    process.kill()
    process.wait()


def wakeups(pid, seconds=3.0):
    before = threads_status(pid, 'voluntary_ctxt_switches')
    cpu = cpu_seconds(pid)
    time.sleep(seconds)
    return ((threads_status(pid, 'voluntary_ctxt_switches') - before) / seconds,
            (cpu_seconds(pid) - cpu) / seconds * 100.0)


def typed_keys(process, count):
    """Processor time per key (ms) for count arrows typed into the game."""
    time.sleep(0.5)
    before = cpu_seconds(process.pid)
    moves = ['Right', 'Right', 'Down', 'Left', 'Up', 'Left', 'Right', 'Down', 'Up', 'Left']
    names = [moves[i % len(moves)] for i in range(count)]
    for at in range(0, count, 100):
        subprocess.run(['xdotool', 'key', '--delay', '4'] + names[at:at + 100], env=env, check=True)
    time.sleep(0.5)
    return (cpu_seconds(process.pid) - before) / count * 1000.0


try:
    plain, recorded = [], []
    recorded_file = os.path.join(work, 'recorded')
    for round_number in range(ROUNDS):
        # Each goes first in every other round, so neither gains from its place.
        for kind in ('plain', 'recorded') if round_number % 2 == 0 else ('recorded', 'plain'):
            options = ['--record', recorded_file] if kind == 'recorded' else ['--no-record']
            process = start('--watch', SESSIONS['game 30 x 16'], *options)
            (recorded if kind == 'recorded' else plain).append(typed_keys(process, KEYS))
            stop(process)
    size = os.path.getsize(recorded_file)  # the last round's

    waits = []
    for name in ('splash', 'help page', 'end of a game'):
        process = start('--no-record', '--watch', SESSIONS[name])
        time.sleep(1.0)
        waits.append((name, *wakeups(process.pid)))
        stop(process)
    # The closing screen waits on a terminal: the game in tmux.
    socket = 'minefield-session-bench-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    subprocess.run(tmux + ['new-session', '-d', '-c', art, '-x', '100', '-y', '40',
                           'DISPLAY=%s exec %s --no-record --watch %s' % (xserver.display, game,
                                                                          SESSIONS['closing screen'])], check=True)
    pane_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True, text=True,
                                  check=True).stdout)
    time.sleep(1.5)
    waits.append(('closing screen', *wakeups(pane_pid)))
    subprocess.run(tmux + ['kill-server'], stderr=subprocess.DEVNULL)

    p, r = statistics.median(plain), statistics.median(recorded)
    print('processor per key, %d arrows on 30 x 16 (median of %d rounds, taking turns)' % (KEYS, ROUNDS))
    print('  %-28s %8.1f us' % ('without recording', p * 1000))
    print('  %-28s %8.1f us  (%+.1f %%)' % ('recording (--record)', r * 1000, (r - p) / p * 100.0))
    print('  %-28s %8.1f us  %8.1f us  (fastest rounds)' % ('', min(plain) * 1000, min(recorded) * 1000))
    print('session of %d keys typed (and the 3 looks that start the game): %d bytes' % (KEYS, size))
    print('waiting screens, 3 s each:')
    for name, per_second, share in waits:
        print('  %-28s %6.1f wake-ups a second, processor %.2f %%' % (name, per_second, share))
    # For the table scripts/bench prints last (bench/table.py).
    folder = os.path.join(build, 'bench', 'figures')
    os.makedirs(folder, exist_ok=True)
    section = 'recording in the window, keys typed (median of %d rounds; reference: --no-record)' % ROUNDS
    rows = [{'section': section, 'figure': 'processor per key typed, recorded', 'game': '%.1f us' % (r * 1000),
             'reference': '%.1f us' % (p * 1000), 'ratio': '%.2fx' % (r / p), 'goal': 'reported', 'met': None},
            {'section': section, 'figure': 'session of %d keys typed' % KEYS, 'game': '%d bytes' % size,
             'reference': '', 'ratio': '', 'goal': 'reported', 'met': None}]
    rows += [{'section': section, 'figure': 'wake-ups a second, %s (--watch)' % name, 'game': '%.1f /s' % per_second,
              'reference': '', 'ratio': '', 'goal': '0', 'met': per_second == 0} for name, per_second, _ in waits]
    with open(os.path.join(folder, 'session.json'), 'w') as f:
        json.dump(rows, f, indent=1)
finally:
    xserver.close()
    shutil.rmtree(work, ignore_errors=True)
