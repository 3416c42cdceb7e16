#!/bin/sh
# The window host's figures under X servers of their own (Xvfb), the game
# beside a bare SDL2 window at the game's own size, in rounds taking turns:
# first frame, peak memory, processor time per key, each waiting screen's
# processor time and wake-ups, and the headless heaviest keys, in one table
# with the goals (bench/sdl_bench.py says how to add a figure).
set -eu
build=${1:-build}
exec python3 "$(dirname "$0")/sdl_bench.py" "$build"
