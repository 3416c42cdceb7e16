#!/bin/sh
# What `minefield` refuses before any window opens, each with one line and
# status 2: to --watch a file larger than a session, an endless device, an
# endless pipe; --record naming the watched session (by any name), which
# stays as it was, or a kept game (the last session, a file in the kept
# folder), which stays as it was too; --history with options that play.
# Then what the kept folder says: a game with no display to play on is not
# kept; a folder that can't be read is told; a kept file that can't be read
# is listed as such, status 0; a list that can't be written is status 2.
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

kept="$work/state/minefield"
mkdir -p "$kept/sessions"
cp "$work/s" "$kept/sessions/2026-01-01T00-00-00.000Z.session"
ln "$kept/sessions/2026-01-01T00-00-00.000Z.session" "$kept/last-session"
check "--record onto the last session" --record "$kept/last-session"
check "--record into the kept folder" --record "$kept/sessions/new.session"
if ! cmp -s "$kept/last-session" "$work/before" || [ -e "$kept/sessions/new.session" ]; then
  echo "FAILED: a kept game was written"
  failed=1
fi
check "--history with --watch" --history --watch "$work/s"
check "--history with --record" --history --record "$work/other"
check "--history with --no-record" --history --no-record

# No display: status 1, and nothing kept of it.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_STATE_HOME="$work/state" "$game" >/dev/null 2>&1 </dev/null
status=$?
left=$(ls "$kept/sessions")
if [ "$status" -ne 1 ] || [ "$left" != "2026-01-01T00-00-00.000Z.session" ] || ! cmp -s "$kept/last-session" "$work/before"; then
  echo "FAILED: a game with no display: status $status, kept: $left"
  failed=1
else
  echo "ok: a game with no display is not kept"
fi

# The kept folder unreadable to the one who asks (as another user when root).
chmod 700 "$kept/sessions"
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work" "$work/state" "$kept"
  as_other="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  chmod 000 "$kept/sessions"
  as_other=""
fi
XDG_STATE_HOME="$work/state" $as_other "$game" --history >"$work/out" 2>"$work/err" </dev/null
status=$?
chmod 700 "$kept/sessions"
if [ "$status" -eq 0 ] || ! grep -q "can't read the folder .*: Permission denied" "$work/err"; then
  echo "FAILED: --history of a folder that can't be read: status $status: $(cat "$work/err" "$work/out")"
  failed=1
else
  echo "ok: --history of a folder that can't be read: $(cat "$work/err")"
fi

# A kept file that can't be read (a FIFO named like a game) is in the list,
# which is whole: status 0. The list lost (a full disk) is status 2.
mkdir -p "$work/odd/minefield/sessions"
mkfifo "$work/odd/minefield/sessions/2026-01-01T00-00-00.000Z.session"
XDG_STATE_HOME="$work/odd" "$game" --history >"$work/out" 2>"$work/err" </dev/null
status=$?
if [ "$status" -ne 0 ] || ! grep -q "2026-01-01T00-00-00.000Z.session: can't be read" "$work/out"; then
  echo "FAILED: --history with a kept file that can't be read: status $status: $(cat "$work/err" "$work/out")"
  failed=1
else
  echo "ok: --history lists a kept file that can't be read, status 0"
fi
XDG_STATE_HOME="$work/odd" "$game" --history >/dev/full 2>"$work/err" </dev/null
status=$?
if [ "$status" -ne 2 ] || [ "$(cat "$work/err")" != "minefield: cannot write the standard output: No space left on device" ]; then
  echo "FAILED: --history into a full disk: status $status: $(cat "$work/err")"
  failed=1
else
  echo "ok: --history into a full disk: status 2, $(cat "$work/err")"
fi
exit $failed
