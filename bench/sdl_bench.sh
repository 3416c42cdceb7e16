#!/bin/sh
# The window host's figures, under an X server of its own (Xvfb): processor
# time on the game's polling screens and the main menu, the start-up to the
# first frame, peak memory and processor time per key, the first two set
# against a bare SDL2 window program.
set -eu
build=${1:-build}
exec python3 "$(dirname "$0")/sdl_bench.py" "$build"
