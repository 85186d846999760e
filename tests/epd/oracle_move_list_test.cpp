// The kit's legal moves in every position of the shared collections against chess.js's and
// the engine's own generator, and its path counts against the engine's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "board/board.h"
#include "support/board_fixture.h"
#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "tools/perft.h"

namespace {

using namespace test_support;

using MoveKey = std::tuple<int, int, int>;  // from, to, promoted engine piece type (0 for none)

std::set<MoveKey> KitMoves() {
  std::set<MoveKey> moves;
  for (const EPDMove* m = kit.position.list_start; m < kit.position.list_start + kit.position.list_count; ++m)
    moves.insert({m->from, m->to, m->kind >= kPromoteKnight ? kit_promotion_piece[m->kind] + 1 : 0});
  return moves;
}

std::set<MoveKey> EngineMoves(SearchBlock* block, Color side) {
  block->move_list_end[0] = 0;
  MoveWord* first = block->move_pool;
  MoveWord* end = CollectQuietMoves(block, 1, side, CollectCaptures(block, 1, side, first));
  std::set<MoveKey> moves;
  for (MoveWord* m = first; m < end; ++m) {
    ApplyMove(block, 1, *m, side);
    if (!IsInCheck(block, side)) moves.insert({MoveFrom(*m), MoveTo(*m), MovePromote(*m)});
    RetractMove(block, 1, *m, side);
  }
  return moves;
}

uint64_t EnginePaths(SearchBlock* block, Color side, int depth) {
  block->move_list_end[0] = 0;
  perft_count = 0;
  CountPerftLeaves(block, 1, depth, side);
  return perft_count;
}

// chess.js's sorted move texts for each fixture position, made once per build folder.
std::string ChessJsMoveLists(const std::string& node, const GameFixture& fixture) {
  const std::string script = OracleScripts() + "/move_lists.js";
  return CachedBuildFile("chessjs-" + ContentKey({script, fixture.positions_file}) + ".txt", [&](const std::string& out) {
    return RunShell(Quoted(node) + " " + Quoted(script) + " " +
                    Quoted(fixture.positions_file) + " >" + Quoted(out)) == 0;
  });
}

// Four shards, so that test runners spread the positions over several cores.
constexpr size_t kShards = 4;
class OracleMoveLists : public testing::TestWithParam<size_t> {};

TEST_P(OracleMoveLists, EveryPositionAgreesWithChessJsAndTheEngine) {
  GameFixture fixture;
  const std::string why = LoadGameFixture(&fixture);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string node = ChessJsNode();
  if (node.empty()) GTEST_SKIP() << "chess.js is not installed (npm install in tests/oracle; .ci/install-deps does it)";
  const std::string chess_js = ChessJsMoveLists(node, fixture);
  ASSERT_FALSE(chess_js.empty()) << "the node script failed";
  const std::vector<std::string> expected = ReadLines(chess_js);
  const std::vector<std::string> positions = ReadLines(fixture.positions_file);
  ASSERT_EQ(expected.size(), positions.size());
  ASSERT_EQ(positions.size(), fixture.position_count);

  InitializeBoardTables();
  PrepareKit();
  SearchBlock* block = RootBlock();
  // The sanitizer builds take every third position; the engine's path counts every tenth.
  const size_t stride = kShards * (kSanitizedBuild ? 3 : 1);
  size_t checked = 0, counted = 0;
  for (size_t i = GetParam(); i < positions.size(); i += stride) {
    ASSERT_TRUE(LoadKit(positions[i])) << positions[i];
    ASSERT_EQ(EPDVerifyPosition(), 1) << positions[i];
    ASSERT_EQ(SortedListText(), expected[i]) << positions[i];
    const Color side = LoadFen(block, FourFields(positions[i]));
    ASSERT_EQ(KitMoves(), EngineMoves(block, side)) << positions[i];
    if (checked % 10 == 0) {
      ASSERT_EQ(static_cast<uint64_t>(EPDCountPaths(2)), EnginePaths(block, side, 2)) << positions[i];
      ++counted;
    }
    ++checked;
  }
  EXPECT_GT(checked, 5000u);
  EXPECT_GT(counted, 500u);
}

INSTANTIATE_TEST_SUITE_P(Shards, OracleMoveLists, testing::Range<size_t>(0, kShards));

}  // namespace
