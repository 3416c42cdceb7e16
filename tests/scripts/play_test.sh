#!/bin/sh
# What `make play` says for each way the game can end: a table of stand-in
# games, each ending one way, run through scripts/play.
set -u
play=${1:?usage: play_test.sh scripts/play}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# ending  what the stand-in does  the line expected on standard error ("" for none)
check() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/game"
  chmod +x "$work/game"
  err=$("$play" "$work/game" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 0 ] || [ "$err" != "$3" ]; then
    echo "FAILED: $1: status $status, standard error '$err', expected '$3'"
    failed=1
  else
    echo "ok: $1"
  fi
}
check "QUIT" "exit 0" ""
check "Ctrl+Break, the close button" "exit 255" ""
# The game tells these in its own line: make play adds none.
check "no display" 'echo "minefield: no display to open a window on" >&2; exit 1' "minefield: no display to open a window on"
check "a damaged picture" 'echo "minefield: the picture ./bomb.vlk could not be read (run-time error 100)" >&2; exit 100' \
  "minefield: the picture ./bomb.vlk could not be read (run-time error 100)"
check "a picture gone between two openings" "exit 2" ""
check "a crash" 'echo "its own line" >&2; kill -SEGV $$' "its own line
make play: the game was ended by signal 11"
check "a hang-up" 'kill -HUP $$' "make play: the game was ended by signal 1"
rm -f "$work/game"
err=$("$play" "$work/game" 2>&1 >/dev/null)
case $err in
  *"make play: the game could not be started (status 127)") echo "ok: no game" ;;
  *) echo "FAILED: no game: standard error '$err'"; failed=1 ;;
esac
exit $failed
