#!/usr/bin/env bash
# "bench" nodes per second of the build for this processor (build/) beside the portable build
# (build-portable/, -DMORVIK_PORTABLE=ON), the two run in turn so that both meet the same load:
# nodes per second of the elapsed time "bench" prints (its own figure divides by whole
# seconds) and per second of processor time, which a busy machine disturbs less. Usage: bench/native_vs_portable.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}

make -s build >/dev/null
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DMORVIK_PORTABLE=ON >/dev/null
cmake --build build-portable -j "$(nproc)" --target morvik >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo "nproc $(nproc); $(uptime)"
printf '%-9s %5s %12s %8s %10s %8s %12s\n' build round nodes wall_s nodes/s cpu_s nodes/cpu_s
for round in $(seq 1 "$rounds"); do
  for build in build build-portable; do
    out=$(cd "$dir" && printf 'bench\nquit\n' |
          /usr/bin/time -f 'cpu %U %S' "$OLDPWD/$build/morvik" 2>&1)
    nodes=$(sed -nE 's/^.*Total nodes: ([0-9]+).*$/\1/p' <<<"$out")
    wall=$(sed -nE 's/^.*Total elapsed time: ([0-9.]+).*$/\1/p' <<<"$out")
    cpu=$(sed -nE 's/^.*cpu ([0-9.]+) ([0-9.]+)$/\1 \2/p' <<<"$out" | awk '{print $1 + $2}')
    name=native
    [ "$build" = build-portable ] && name=portable
    printf '%-9s %5d %12s %8s %10.0f %8s %12.0f\n' "$name" "$round" "$nodes" "$wall" \
      "$(awk -v n="$nodes" -v w="$wall" 'BEGIN{print (w > 0 ? n / w : 0)}')" "$cpu" \
      "$(awk -v n="$nodes" -v c="$cpu" 'BEGIN{print (c > 0 ? n / c : 0)}')"
  done
done
echo "$(uptime)"
