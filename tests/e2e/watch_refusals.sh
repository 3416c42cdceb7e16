#!/bin/sh
# What `minefield --watch` refuses before any window opens, each with one
# line and status 2: a file larger than a session, an endless device, an
# endless pipe, and --record naming the watched session (by any name), which
# stays as it was.
#   watch_refusals.sh GAME
set -u
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
printf 'minefield session format 2.0\n1 Enter\n' >"$work/s"
cp "$work/s" "$work/before"
ln -s s "$work/alias"
truncate -s 70M "$work/large"
mkfifo "$work/fifo"
(yes '1 Enter' >"$work/fifo" 2>/dev/null &)

check() {  # name, then the game's arguments
  name=$1
  shift
  XDG_STATE_HOME="$work/state" "$game" "$@" >/dev/null 2>"$work/err" </dev/null
  status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ]; then
    echo "FAILED: $name: status $status, $lines lines: $(cat "$work/err")"
    failed=1
  else
    echo "ok: $name: $(cat "$work/err")"
  fi
}

check "a file larger than a session" --watch "$work/large"
check "/dev/zero" --watch /dev/zero
check "a pipe that never ends" --watch "$work/fifo"
check "--record onto the watched session" --watch "$work/s" --record "$work/s"
check "--record onto the watched session by another name" --watch "$work/s" --record "$work/alias"
if ! cmp -s "$work/s" "$work/before"; then
  echo "FAILED: the watched session changed"
  failed=1
fi
exit $failed
