#!/bin/sh
# The soak's crash line: a SIGABRT while the soak runs prints one whole
# "soak: FAIL crashed" line, with the command that shows the program again
# when a program was under way, and the soak then dies by that signal.
#   crash_line_test.sh MINEFIELD-SOAK
set -u
soak=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TMPDIR=$work "$soak" --seconds 60 --seed 7 >"$work/out" 2>"$work/err" &
pid=$!
# The first line comes before the first program; then let a few run.
tries=0
until grep -q '^soak: seed' "$work/out" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    kill -KILL "$pid"
    echo "FAILED: the soak did not start"
    exit 1
  fi
  sleep 0.05
done
sleep 0.5
kill -ABRT "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 134 ]; then
  echo "FAILED: the soak ended with status $status, not 134 (SIGABRT)"
  cat "$work/out" "$work/err"
  exit 1
fi
last=$(tail -n 1 "$work/out")
case "$last" in
  "soak: FAIL crashed between programs") ;;
  "soak: FAIL crashed"*": "*"minefield-replay --seed "*" --keys '"*"' --art '"*"'"*) ;;
  *)
    echo "FAILED: the last line is not the crash line: $last"
    exit 1
    ;;
esac
echo "ok: $(printf '%s' "$last" | cut -c1-120)"
