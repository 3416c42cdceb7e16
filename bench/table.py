"""The one table `make bench` ends with: every figure with a goal, or that
the issue of its goal names, from each benchmark's results in BUILD/bench/
(the Google Benchmark executables' NAME.json, and figures/*.json that the
window's, the recording's and the history's scripts write), in columns:
figure, game, reference, ratio, goal.

    python3 bench/table.py BUILD"""
import json
import os
import sys

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
here = os.path.join(build, 'bench')


def runs_of(name):
    path = os.path.join(here, name + '.json')
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return json.load(f).get('benchmarks', [])


def run(runs, prefix, aggregate=None):
    for r in runs:
        if r['name'].startswith(prefix) and r.get('aggregate_name') == aggregate and not r.get('error_occurred'):
            return r
    return None


def ms_of(r):
    return r['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[r['time_unit']]


def figures_of(name):
    path = os.path.join(here, 'figures', name + '.json')
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return json.load(f)


rows = figures_of('window')
rows += figures_of('session')

section = 'the history and the runner, on sessions as a player makes them'
rows += figures_of('history')
runner = runs_of('bench_runner')
process, inside, floor = (run(runner, p) for p in ('BM_RunnerProcess', 'BM_RunnerInProcess', 'BM_ProcessFloor'))
if process:
    rows.append({'section': section, 'figure': 'runner --session, a process a session', 'game':
                 '%.1f /s' % process['per_second'], 'reference': '%.0f /s' % floor['per_second'] if floor else '',
                 'ratio': '', 'goal': 'reported (reference: /bin/true)', 'met': None})
if inside:
    rows.append({'section': section, 'figure': 'runner in-process (replay::Run)', 'game':
                 '%.1f /s' % inside['per_second'], 'reference': '', 'ratio': '', 'goal': 'reported', 'met': None})
summary = runs_of('bench_summary')
figures, alone = run(summary, 'BM_SessionsReplayedForTheFigures'), run(summary, 'BM_SameSessionsReplayedAlone')
if figures:
    g, b = figures['sessions_per_s'], alone['sessions_per_s'] if alone else None
    rows.append({'section': section, 'figure': 'summary in-process, sessions a second (ref: replayed alone)',
                 'game': '%.1f /s' % g, 'reference': '%.1f /s' % b if b else '',
                 'ratio': '%.2fx' % (g / b) if b else '', 'goal': '1,000 in under 1 s', 'met': g >= 1000})

history = run(runs_of('bench_history'), 'BM_History1000')
if history:
    s = history['seconds_per_1000']
    rows.append({'section': section, 'figure': '--history of 1,000 player sessions (bench_history)',
                 'game': '%.2f s' % s, 'reference': '', 'ratio': '', 'goal': 'under 1 s', 'met': s < 1.0})

game = runs_of('bench_game')
for prefix, label in (('BM_SpaceFloodingTheLargestRegion', 'the largest flood, headless, 30x16'),
                      ('BM_TabDealingAgain', 'Tab, headless, 30x16')):
    r, low = run(game, prefix + '/', 'median'), run(game, prefix + 'Floor', 'median')
    if r is None:
        continue
    ms = ms_of(r)
    rows.append({'section': 'the heaviest keys (median of 5; reference: the same pictures plotted from memory)',
                 'figure': label, 'game': '%.3f ms' % ms, 'reference': '%.3f ms' % ms_of(low) if low else '',
                 'ratio': '%.2fx' % (ms / ms_of(low)) if low else '', 'goal': 'under 0.6 ms', 'met': ms < 0.6})

print()
print('=' * 30 + ' the figures of %s ' % os.path.basename(build) + '=' * 30)
print('%-52s %12s %12s %7s   %s' % ('figure', 'game', 'reference', 'ratio', 'goal'))
last = None
unmet = 0
for row in rows:
    if row['section'] != last:
        print(row['section'])
        last = row['section']
    verdict = row['goal']
    if row['met'] is not None:
        verdict += ': ' + ('met' if row['met'] else 'NOT met')
        unmet += 0 if row['met'] else 1
    print('  %-50s %12s %12s %7s   %s' % (row['figure'], row['game'], row['reference'], row['ratio'], verdict))
print('%d goal%s not met' % (unmet, '' if unmet == 1 else 's'))
