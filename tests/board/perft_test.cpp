/*
 * Counts the leaves of the move tree below a position and compares them with published numbers.
 * Perft readies the block and the global counter, then CountPerftLeaves does the walk. Each test
 * first puts a position into the block with SetUpFen, which also returns the side to move.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/position.h"
#include "support/board_fixture.h"
#include "tools/perft.h"

namespace {

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

// Published move-path counts.
const PerftCase kPerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487}},
};

uint64_t Perft(SearchBlock* block, Color side, int depth) {
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->moves.move_list_end[0] = 0;
  // The total gathers in a global, so it must be cleared here or the previous count would carry
  // over.
  perft_count = 0;
  CountPerftLeaves(block, 1, depth, side);
  return perft_count;
}

TEST(Perft, PublishedCounts) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  for (const PerftCase& c : kPerftCases) {
    for (size_t d = 0; d < c.counts.size(); d++) {
      // The position is set up again for each depth, so a count does not depend on what the
      // previous depth left in the block.
      Color side = test_support::SetUpFen(c.fen, block);
      EXPECT_EQ(Perft(block, side, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
  }
}

TEST(Perft, CapturableKingCountsNothing) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  // White to move can take the black king: the position arose from an illegal move.
  Color side = test_support::SetUpFen("4k3/8/8/8/8/8/4R3/4K3 w - -", block, test_support::FenChecks::kUnchecked);
  for (int depth = 1; depth <= 3; depth++) EXPECT_EQ(Perft(block, side, depth), 0u) << depth;
}

}  // namespace
