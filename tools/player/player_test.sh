#!/bin/sh
# The player's sessions: each replays to its recorded ending, a seed gives
# the same file however many jobs play it, every program has exactly its
# keys (as the file holds them), and they are played as a player plays:
# many deals, a few openings each, games lost and the program quit.
#   player_test.sh MINEFIELD-PLAYER MINEFIELD-REPLAY
set -u
player=$1
replay=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
"$player" --seed 40 --sessions 6 --jobs 3 --out "$work/a" >"$work/a.out" || fail "the player failed"
"$player" --seed 40 --sessions 6 --out "$work/b" >"$work/b.out" || fail "the player failed alone"
[ "$(ls "$work/a" | wc -l)" -eq 6 ] || fail "not 6 sessions: $(ls "$work/a")"
for f in "$work"/a/*.session; do
  name=$(basename "$f")
  cmp -s "$f" "$work/b/$name" || fail "$name differs between 3 jobs and 1"
  "$replay" --session "$f" --verify >"$work/verify" 2>&1 || fail "$name: $(cat "$work/verify")"
  tail -1 "$f" | grep -q '^end status 0 ' || fail "$name does not end with status 0"
  # The keys of the looks: every word after the moment, Idle looks aside.
  keys=$(awk '/^[0-9]+ / && $2 !~ /^Idle/ { n += NF - 1 } END { print n }' "$f")
  [ "$keys" -eq 1000 ] || fail "$name holds $keys keys"
  grep -q "^$f: 1000 keys, " "$work/a.out" || fail "no line of 1000 keys for $name"
done
cmp -s "$work/a/player-40.session" "$work/a/player-41.session" && fail "two seeds played the same"
# In all 6,000 keys: a player deals every 30 keys or so and opens 5 or 6
# cells a deal; a line of "in all" sums the programs.
line=$(grep '^in all: ' "$work/b.out") || fail "no line in all"
set -- $(echo "$line" | sed 's/[^0-9 ]//g')
[ "$1" -eq 6000 ] || fail "in all: $line"
[ "$2" -ge 120 ] && [ "$2" -le 260 ] || fail "deals: $line"
[ "$3" -ge 600 ] && [ "$3" -le 1300 ] || fail "openings: $line"
[ "$6" -ge 60 ] || fail "games lost: $line"
echo "ok: $line"
