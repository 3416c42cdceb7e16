#!/bin/sh
# The figures of 1,000 sessions as a player makes them: minefield-replay
# --summary as a whole process (bench/history_bench.py).
set -eu
build=${1:-build}
exec python3 "$(dirname "$0")/history_bench.py" "$build"
