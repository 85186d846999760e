/*
 * Checks the perft command through its printed text: known move-path totals for several positions,
 * and usage lines for depths it won't take. The count is made on the shared root block, so the
 * first test also checks that the position is left as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/commands/handlers.h"
#include "search/records.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

using test_support::CommandOutput;

// Each path of the given length counts once: 20 first moves with 20 replies each give 400 at depth
// 2. The later positions bring in castling, promotions and en passant.
TEST(PerftCommand, PerftCountsMovePaths) {
  struct Case {
    const char* fen;
    const char* depth;
    const char* total;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "1", "total moves=20  time="},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "2", "total moves=400  time="},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "3", "total moves=8902  time="},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "3", "total moves=97862  time="},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "4", "total moves=43238  time="},
  };
  for (const Case& c : cases) {
    test_support::ResetEngineState();
    game.side_to_move = test_support::SetUpFen(c.fen);
    const Position before = RootBlock()->position;
    const std::string output = CommandOutput(RunPerftCommand, {"perft", c.depth}, nullptr, RootBlock());
    // Only the start of the output is compared, since the elapsed time that follows differs
    // between runs.
    EXPECT_EQ(output.rfind(c.total, 0), 0u) << c.fen << " -> " << output;
    // Catches a move that isn't fully taken back, even when the total is right.
    EXPECT_EQ(std::memcmp(&before, &RootBlock()->position, sizeof(Position)), 0) << c.fen;
  }
}

TEST(PerftCommand, PerftRefusesBadDepths) {
  struct Case {
    const char* argument;
    const char* output;
  } cases[] = {
      {nullptr, "usage:  perftest <depth>\n"}, {"", "usage:  perftest <depth>\n"},
      {"0", "usage:  perft <maxply>\n"},       {"-3", "usage:  perft <maxply>\n"},
      {"abc", "usage:  perft <maxply>\n"},     {"61", "usage:  perft <maxply>\n"},
      {"100000", "usage:  perft <maxply>\n"},
  };
  for (const Case& c : cases) {
    // A null argument means the word is left out altogether, which gets a different usage line
    // from a depth out of range.
    const std::string output = c.argument ? CommandOutput(RunPerftCommand, {"perft", c.argument}, nullptr, RootBlock())
                                          : CommandOutput(RunPerftCommand, {"perft"}, nullptr, RootBlock());
    EXPECT_EQ(output, c.output) << (c.argument ? c.argument : "(none)");
  }
}

}  // namespace
