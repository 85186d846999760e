#!/usr/bin/env bash
# Nodes per second of Morvik's "bench" beside an outside UCI engine searching the same six
# positions, one thread each. Usage: bench/compare_nps.sh [uci-engine] [depth]
# The outside engine is not part of the repository (Debian: apt-get install glaurung).
set -euo pipefail
cd "$(dirname "$0")/.."
other=${1:-/usr/games/glaurung}
depth=${2:-14}
positions=(
  "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1"
  "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1"
  "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1"
  "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1"
  "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1"
  "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1"
)

make -s build >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo "Morvik:"
(cd "$dir" && printf 'bench\nquit\n' | "$OLDPWD/build/morvik" | grep -E "Total nodes|Raw nodes|elapsed")

if [ ! -x "$other" ]; then
  echo "no outside engine at $other"
  exit 0
fi
echo "$(basename "$other") (depth $depth):"
total_nodes=0
total_ms=0
for fen in "${positions[@]}"; do
  out=$({ echo uci; echo "setoption name Threads value 1"; echo isready; echo "position fen $fen";
          echo "go depth $depth"; sleep 0.2
          while ! grep -q bestmove "$dir/uci.out" 2>/dev/null; do sleep 0.2; done; echo quit; } |
        "$other" | tee "$dir/uci.out")
  last=$(grep -E "^info .*nodes" "$dir/uci.out" | tail -1)
  nodes=$(sed -E 's/.* nodes ([0-9]+).*/\1/' <<<"$last")
  ms=$(sed -E 's/.* time ([0-9]+).*/\1/' <<<"$last")
  total_nodes=$((total_nodes + nodes))
  total_ms=$((total_ms + ms))
  rm -f "$dir/uci.out"
done
echo "Total nodes: $total_nodes"
echo "Raw nodes per second: $((total_nodes * 1000 / (total_ms > 0 ? total_ms : 1)))"
echo "Total elapsed time: $(awk "BEGIN{printf \"%.2f\", $total_ms/1000}")"
