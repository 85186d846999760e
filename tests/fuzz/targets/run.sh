#!/usr/bin/env bash
# Runs the libFuzzer targets of the board readers.
#   run.sh <build dir> <shared data dir> <seconds each> [<seed> <FEN inputs> <move inputs>]
# With a seed and input counts the run is repeatable: a fresh corpus, that many inputs each.
# Without, a random seed and a corpus kept in the build directory from run to run.
# Seeds: tests/fuzz/targets/seeds/, and the positions (and best moves) of the shared EPD suites.
set -euo pipefail
build=$1 data=$2 seconds=$3 seed=${4:-0}
declare -A inputs=([fen]=${5:--1} [move]=${6:--1})
here=$(cd "$(dirname "$0")" && pwd)
work=$build/libfuzzer
status=0

mkdir -p "$work/fen-seeds" "$work/move-seeds"
for epd in "$data"/epd/*.epd; do
  [ -e "$epd" ] || { echo "note: no EPD suites under $data/epd; only the built-in seeds"; break; }
  base=$(basename "$epd" .epd)
  awk -v dir="$work/fen-seeds" -v base="$base" \
    '{ printf "%s %s %s %s", $1, $2, $3, $4 > (dir "/" base "-" NR); close(dir "/" base "-" NR) }' "$epd"
  awk -v dir="$work/move-seeds" -v base="$base" '{
    if (match($0, /bm [^;]+;/)) {
      split(substr($0, RSTART + 3, RLENGTH - 4), best, " ")
      file = dir "/" base "-" NR
      printf "%s %s %s %s\n%s", $1, $2, $3, $4, best[1] > file
      close(file)
    } }' "$epd"
done

for name in fen move; do
  runs=${inputs[$name]}
  corpus=$work/$name-corpus
  [ "$runs" -ge 0 ] && rm -rf "$corpus"
  mkdir -p "$corpus"
  echo "libFuzzer: ${name}_fuzzer (seed $seed, ${seconds}s at most$([ "$runs" -ge 0 ] && echo ", $runs inputs"))"
  # Standard output is closed: the readers' messages would only slow the runs. A crash leaves
  # its input as $work/$name-crash-*; running the target on that file shows the messages.
  if ! "$build/${name}_fuzzer" "$corpus" "$here/seeds/$name" "$work/$name-seeds" -dict="$here/$name.dict" \
      -seed="$seed" -runs="$runs" -max_total_time="$seconds" -max_len=400 -close_fd_mask=1 \
      -artifact_prefix="$work/$name-" -print_final_stats=1 2>"$work/$name.log"; then
    grep -v '^#\|^INFO\|NEW_FUNC' "$work/$name.log" | head -60
    echo "libFuzzer: ${name}_fuzzer failed; the input is in $work (rerun: $build/${name}_fuzzer <file>)"
    status=1
  else
    grep 'stat::number_of_executed_units\|stat::average_exec_per_sec' "$work/$name.log" | tr '\n' ' '
    echo
  fi
done
exit $status
