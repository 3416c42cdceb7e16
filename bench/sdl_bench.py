"""The figures of the SDL2 window host; run by sdl_bench.sh with the build
folder. Standard library only; needs Xvfb, xdotool and tmux."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))
import e2e  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
game = os.path.join(build, 'src', 'shell', 'minefield')
bare = os.path.join(build, 'bench', 'bare_window')
xwindow = os.path.join(build, 'tests', 'e2e', 'xwindow')
art = os.path.join(build, 'art')
for tool in ('Xvfb', 'xdotool', 'tmux'):
    if shutil.which(tool) is None:
        sys.exit('sdl_bench: %s is missing (scripts/install-deps installs it)' % tool)
for path in (game, bare, xwindow):
    if not os.access(path, os.X_OK):
        sys.exit('sdl_bench: %s is not built' % path)

xserver = e2e.XServer()
env = dict(os.environ, DISPLAY=xserver.display)
env.pop('WAYLAND_DISPLAY', None)


def cpu_seconds(pid):
    """Processor time of every thread, from the scheduler's nanoseconds."""
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        with open('/proc/%d/task/%s/schedstat' % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def busy(pid, seconds=5.0):
    start = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - start) / seconds * 100.0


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
    for _ in range(200):
        if not os.path.exists('/proc/%d' % pid):
            return
        with open('/proc/%d/stat' % pid) as f:
            if f.read().split(') ')[1].startswith('Z'):
                return
        time.sleep(0.01)


def first_frame(title, program, cwd):
    # Only the helper's own line comes through the pipe; the program's
    # output goes to standard error.
    out = subprocess.run([xwindow, 'first-frame', title, '--', program], cwd=cwd, env=env, check=True,
                         stdout=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL).stdout
    fields = dict(word.split('=') for word in out.split())
    return int(fields['pid']), float(fields['ms'])


def keys(*names, delay=None):
    command = ['xdotool', 'key'] + (['--delay', str(delay)] if delay is not None else []) + list(names)
    subprocess.run(command, env=env, check=True)


def focus(title):
    window = subprocess.run([xwindow, 'find', title, '10'], env=env, check=True, capture_output=True,
                            text=True).stdout.strip()
    subprocess.run(['xdotool', 'windowfocus', '--sync', window], env=env, check=True)
    return window


def message_strip(window):
    """The rows where the end of a game writes its message."""
    path = os.path.join(build, 'sdl_bench_shot.ppm')
    subprocess.run([xwindow, 'shot', window, path], env=env, check=True)
    with open(path, 'rb') as f:
        data = f.read()
    os.unlink(path)
    header_end = data.index(b'255\n') + 4
    width = int(data.split()[1])
    return data[header_end + 28 * width * 3:header_end + 40 * width * 3]


try:
    # Start-up to the first frame: five runs each, alternating.
    game_ms, bare_ms = [], []
    for run in range(5):
        pid, ms = first_frame('bare window', bare, build)
        bare_ms.append(ms)
        time.sleep(0.3)
        bare_peak = peak_memory_mib(pid)
        if run == 4:
            bare_idle = busy(pid)
        gone(pid, signal.SIGKILL)
        pid, ms = first_frame('Minefield', game, art)
        game_ms.append(ms)
        if run < 4:
            gone(pid)
    figures = []
    window = focus('Minefield')
    time.sleep(0.5)
    figures.append(('splash', busy(pid)))
    keys('Return')
    time.sleep(0.5)
    figures.append(('main menu', busy(pid)))
    keys('Down', 'Return')
    time.sleep(0.5)
    figures.append(('help page', busy(pid)))
    keys('Return')  # read by the main menu: the level menu
    time.sleep(0.3)
    keys('Return')  # the first level
    time.sleep(0.5)
    before = cpu_seconds(pid)
    keys(*(['Right', 'Down', 'Left', 'Up'] * 50), delay=5)
    time.sleep(0.5)
    per_key_ms = (cpu_seconds(pid) - before) / 200 * 1000.0
    # Open cells until the game ends, a mine or a win.
    strip = message_strip(window)
    for step in range(400):
        keys('space')
        time.sleep(0.1)
        if message_strip(window) != strip:
            break
        keys('Down' if step % 9 == 8 else 'Right')
    figures.append(('end of a game', busy(pid)))
    game_peak = peak_memory_mib(pid)
    gone(pid)

    # The closing screen waits on a terminal: the game in tmux.
    socket = 'minefield-bench-%d' % os.getpid()
    tmux = ['tmux', '-L', socket, '-f', '/dev/null']
    subprocess.run(tmux + ['new-session', '-d', '-c', art, '-x', '100', '-y', '40',
                           'DISPLAY=%s exec %s' % (xserver.display, game)], check=True)
    pane_pid = int(subprocess.run(tmux + ['display-message', '-p', '#{pane_pid}'], capture_output=True, text=True,
                                  check=True).stdout)
    focus('Minefield')
    keys('Return')
    time.sleep(0.3)
    keys('Down', 'Down', 'Return')
    time.sleep(0.5)
    figures.append(('closing screen', busy(pane_pid)))
    subprocess.run(tmux + ['kill-server'], stderr=subprocess.DEVNULL)

    print('%-34s %12s %12s' % ('', 'minefield', 'bare window'))
    print('%-34s %9.1f ms %9.1f ms' % ('start to first frame (median of 5)', statistics.median(game_ms),
                                       statistics.median(bare_ms)))
    print('%-34s %8.1f MiB %8.1f MiB' % ('peak memory (VmHWM)', game_peak, bare_peak))
    for name, share in figures:
        print('%-34s %10.2f %%' % ('processor, 5 s on the ' + name, share))
    print('%-34s %12s %10.2f %%' % ('processor, 5 s waiting', '', bare_idle))
    print('%-34s %9.3f ms' % ('processor per key (200 arrows)', per_key_ms))
finally:
    xserver.close()
