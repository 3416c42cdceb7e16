#!/bin/sh
# Recording's cost in the real window under Xvfb (1,000 arrows typed with
# xdotool, with and without --record, taking turns), the size of their
# session, and the wake-ups of the screens that wait for a key.
set -eu
build=${1:-build}
# Debian's Python: the end-to-end helpers read PNGs with its python3-png,
# which a Python of one's own (pyenv's) doesn't see.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$(dirname "$0")/session_bench.py" "$build"
