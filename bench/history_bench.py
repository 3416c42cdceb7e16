"""The figures of a history at the size of real play: `minefield-replay
--summary` of 1,000 sessions of 1,000 keys as a player plays them
(minefield-player's: about 31 deals and 158 openings each), as a whole
process, from starting it to its last line; the median of BENCH_HISTORY_ROUNDS
(3) runs, the fastest beside it.

    python3 bench/history_bench.py BUILD

The sessions are BENCH_SESSIONS's (scripts/bench plays and verifies them
once for every benchmark); without it they are played here and each one
verified with --verify first. The row also goes to
BUILD/bench/figures/history.json for the table scripts/bench prints last."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
replay = os.path.join(build, 'src', 'app', 'replay', 'minefield-replay')
player = os.path.join(build, 'tools', 'player', 'minefield-player')
ROUNDS = max(1, int(os.environ.get('BENCH_HISTORY_ROUNDS', '3')))
COUNT = 1000

work = None
folder = os.environ.get('BENCH_SESSIONS')
if not folder:
    work = tempfile.mkdtemp(prefix='minefield-history-')
    folder = os.path.join(work, 'sessions')
    subprocess.run([player, '--sessions', str(COUNT), '--jobs', str(os.cpu_count() or 1), '--out', folder],
                   check=True, stdout=subprocess.DEVNULL)
try:
    sessions = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith('.session'))
    if len(sessions) < COUNT:
        sys.exit('history_bench: fewer than %d sessions in %s' % (COUNT, folder))
    sessions = sessions[:COUNT]
    if work is not None:
        for path in sessions:
            subprocess.run([replay, '--session', path, '--verify'], check=True, stdout=subprocess.DEVNULL)
    seconds = []
    for _ in range(ROUNDS):
        start = time.monotonic()
        done = subprocess.run([replay, '--summary'] + sessions, stdout=subprocess.PIPE, text=True)
        seconds.append(time.monotonic() - start)
        if done.returncode != 0:
            sys.exit('history_bench: --summary failed (status %d)' % done.returncode)
    s = statistics.median(seconds)
    label = '--summary of %d player sessions (a process)' % COUNT
    print('%s: %.2f s (fastest %.2f s), %d sessions a second; median of %d' % (
        label, s, min(seconds), COUNT / s, ROUNDS))
    # The levels' table the summary opens with: what the figures were made of.
    print('\n'.join(done.stdout.splitlines()[:4]))
    folder_out = os.path.join(build, 'bench', 'figures')
    os.makedirs(folder_out, exist_ok=True)
    with open(os.path.join(folder_out, 'history.json'), 'w') as f:
        json.dump([{'section': 'the history and the runner, on sessions as a player makes them',
                    'figure': label, 'game': '%.2f s' % s, 'reference': '', 'ratio': '',
                    'goal': 'under 1 s', 'met': s < 1.0}], f, indent=1)
finally:
    if work is not None:
        shutil.rmtree(work, ignore_errors=True)
