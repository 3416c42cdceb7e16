#!/bin/sh
# The window host's figures under X servers of their own (Xvfb), the game
# beside a bare SDL2 window at the game's own size, in rounds taking turns:
# first frame, peak memory, processor time per key, each waiting screen's
# processor time and wake-ups, and the headless heaviest keys, in one table
# with the goals (bench/sdl_bench.py says how to add a figure).
set -eu
build=${1:-build}
# Debian's Python: the end-to-end helpers read PNGs with its python3-png,
# which a Python of one's own (pyenv's) doesn't see.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$(dirname "$0")/sdl_bench.py" "$build"
