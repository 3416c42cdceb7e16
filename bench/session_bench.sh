#!/bin/sh
# Recording's cost in the real window under Xvfb (1,000 arrows typed with
# xdotool, with and without --record, taking turns), the size of their
# session, and the wake-ups of the screens that wait for a key.
set -eu
build=${1:-build}
exec python3 "$(dirname "$0")/session_bench.py" "$build"
