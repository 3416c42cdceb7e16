#!/bin/sh
# The terminal host's figures beside the window's: time and bytes a key
# (an arrow on the largest board) and a first frame, kitty and sixel at 1x
# and 2x, from bench_terminal's results and bench_frame's (scripts/bench
# writes them; either missing is run here).
set -eu
build=${1:-build}
for b in bench_terminal bench_frame; do
  exe="$build/bench/$b"
  if [ -x "$exe" ] && [ ! -f "$exe.json" ]; then
    "$exe" --benchmark_out="$exe.json" --benchmark_out_format=json >/dev/null 2>&1
  fi
done
exec python3 - "$build" <<'PY'
import json
import os
import re
import sys

build = sys.argv[1]


def results(name):
    path = os.path.join(build, 'bench', name + '.json')
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        # Named by their arguments alone, their names left out.
        return {re.sub(r'/[a-z_]+:', '/', b['name']): b for b in json.load(f)['benchmarks']}


terminal = results('bench_terminal')
window = results('bench_frame')


def seconds(b):
    return b.get('per_frame') if b else None


def time(value):
    if value is None:
        return '-'
    return '%.1f us' % (value * 1e6) if value < 1e-3 else '%.2f ms' % (value * 1e3)


def size(b):
    return '%.0f B' % b['bytes_per_frame'] if b else '-'


rows = [
    ('key, 1x', window.get('KeyFrame/640/480/0/0'), 'TerminalKey/0/1', 'TerminalKey/1/1'),
    ('key, 2x', window.get('KeyFrame/1280/960/0/0'), 'TerminalKey/0/2', 'TerminalKey/1/2'),
    ('first frame, 1x', None, 'TerminalFirst/0/1', 'TerminalFirst/1/1'),
    ('first frame, 2x', window.get('FirstFrame/1280/960/0'), 'TerminalFirst/0/2', 'TerminalFirst/1/2'),
]
print('%-16s %12s %12s %10s %12s %10s' % ('per', 'window', 'kitty', 'bytes', 'sixel', 'bytes'))
for name, win, kitty, sixel in rows:
    k = terminal.get(kitty)
    s = terminal.get(sixel)
    units = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1}
    win_time = seconds(win) if win and 'per_frame' in win else (
        win['real_time'] * units[win.get('time_unit', 'ns')] if win else None)
    print('%-16s %12s %12s %10s %12s %10s' % (name, time(win_time), time(seconds(k)), size(k), time(seconds(s)),
                                              size(s)))
print('(the window\'s time is its conversion into the window surface, bench_frame; the terminal\'s its pictures\n'
      ' made, the bytes what goes to the terminal; neither counts the display\'s or the terminal\'s own drawing)')
PY
