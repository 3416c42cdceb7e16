#!/bin/sh
# The picture fuzzer on a real file, inputs a second: its folder in memory
# (/dev/shm, its own choice) beside the same on the disk (TMPDIR=/var/tmp),
# three rounds of FUZZ_BENCH_SECONDS (4) taking turns, the medians; and the
# fuzzer that serves its input from memory. Needs the fuzzers' build
# (build-fuzz, made by make fuzz); says so and passes when it is not there.
set -eu
cd "$(dirname "$0")/.."
fuzz=build-fuzz/tools/fuzz
seconds=${FUZZ_BENCH_SECONDS:-4}
if [ ! -x "$fuzz/fuzz_picture_file" ] || [ ! -d "$fuzz/seeds" ]; then
  echo "fuzz_bench: no fuzzers built (make fuzz builds them in build-fuzz); skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# rate TARGET [TMPDIR]: inputs a second over one run on a fresh copy of the seeds.
rate() {
  rm -rf "$work/corpus"
  mkdir "$work/corpus"
  cp "$fuzz"/seeds/*.vlk "$work/corpus/"
  if [ -n "${2:-}" ]; then
    TMPDIR=$2 "$fuzz/$1" -max_total_time="$seconds" -max_len=10000 -print_final_stats=1 "$work/corpus" 2>&1
  else
    env -u TMPDIR "$fuzz/$1" -max_total_time="$seconds" -max_len=10000 -print_final_stats=1 "$work/corpus" 2>&1
  fi | sed -n 's/^stat::average_exec_per_sec: *//p' | tail -n 1
}
median() { sort -n | sed -n 2p; }
memory="" disk="" served=""
for round in 1 2 3; do
  memory="$memory $(rate fuzz_picture_file)"
  disk="$disk $(rate fuzz_picture_file /var/tmp)"
  served="$served $(rate fuzz_picture)"
done
m=$(echo "$memory" | tr ' ' '\n' | grep . | median)
d=$(echo "$disk" | tr ' ' '\n' | grep . | median)
s=$(echo "$served" | tr ' ' '\n' | grep . | median)
echo "picture fuzzers, inputs a second (medians of 3 rounds of $seconds s taking turns)"
printf '  %-44s %8s %12s %7s   %s\n' "" "in memory" "on the disk" "ratio" "goal"
goal=$([ "$m" -ge 6000 ] && echo met || echo "NOT met")
printf '  %-44s %8s %12s %6.2fx   6,000 a second or more: %s\n' "fuzz_picture_file (its file in /dev/shm)" "$m" "$d" \
  "$(echo "$m $d" | awk '{ print ($2 > 0) ? $1 / $2 : 0 }')" "$goal"
printf '  %-44s %8s\n' "fuzz_picture (served from memory)" "$s"
