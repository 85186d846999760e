#include <gtest/gtest.h>

#include <string>

#include "notation/movetext.h"
#include "search/move_search.h"
#include "support/engine_fixture.h"

namespace {

using namespace test_support;

// White's quiet a3 leaves White a rook and a pawn against a pinned queen: by material White
// stands 370 below an even score, yet the queen is lost.
constexpr const char* kPinnedQueen = "4k3/8/8/4q3/8/8/P4K2/4R3 w - - 0 1";

struct MoveSearchRun {
  int value;
  uint64_t nodes;
};

// a3 searched at ply 1 as a later move of a node, with the window (alpha, alpha + 1).
MoveSearchRun SearchA3(const MoveSearchRules& rules, int depth, int alpha) {
  PrepareEngineForTest();
  const Color side = SetPosition(kPinnedQueen);
  SearchBlock* block = RootBlock();
  std::string text = "a3";
  const MoveWord move = ParseMoveText(block, text.data(), 1, side, 1, 0);
  EXPECT_NE(move, 0u);
  block->plies.current_move[1] = move;
  block->plies.move_phase[1] = PickFirstKiller;  // neither reduced nor extended
  block->plies.check_at_ply[1] = 0;
  block->moves.move_list_end[1] = block->moves.move_list_end[0];
  block->stats.node_count = 0;
  ApplyMove(block, 1, move, side);
  const MoveOutcome outcome = SearchMadeMove(block, rules, alpha, alpha + 1, side, depth, 1, false);
  RetractMove(block, 1, move, side);
  EXPECT_FALSE(outcome.stopped);
  return {outcome.value, block->stats.node_count};
}

class MoveSearch : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngineForTest(); }
};

// At depth 4 a3 is razored (material + razor margin <= alpha) and still beats alpha: the tree
// node keeps the shortened search, a split point searches it again a ply deeper, the root
// never razors. Far above the margin all three search it alike.
TEST_F(MoveSearch, RazoredMoveIsSearchedAgainOnlyAtASplitPoint) {
  const int alpha = -50;
  ASSERT_LE(-370 + razor_margin, alpha) << "the position must be razored at this alpha";
  const MoveSearchRun tree = SearchA3(kTreeNodeRules, 4, alpha);
  const MoveSearchRun split = SearchA3(kSplitPointRules, 4, alpha);
  const MoveSearchRun root = SearchA3(kRootRules, 4, alpha);
  EXPECT_GT(tree.value, alpha);
  EXPECT_GT(split.value, alpha);
  EXPECT_GT(root.value, alpha);
  EXPECT_GT(split.nodes, tree.nodes) << "the split point searches the razored move again";
  EXPECT_GT(root.nodes, tree.nodes) << "the root searches the move to its full depth";

  const int low_alpha = -2000;
  const MoveSearchRun tree_low = SearchA3(kTreeNodeRules, 4, low_alpha);
  const MoveSearchRun split_low = SearchA3(kSplitPointRules, 4, low_alpha);
  const MoveSearchRun root_low = SearchA3(kRootRules, 4, low_alpha);
  EXPECT_EQ(tree_low.nodes, split_low.nodes);
  EXPECT_EQ(tree_low.nodes, root_low.nodes);
  EXPECT_EQ(tree_low.value, split_low.value);
  EXPECT_EQ(tree_low.value, root_low.value);
}

// At depth 2 and 3 the frontier rules send the move to the quiescence search, which cannot
// see the pin win the queen: the move fails low where a full search of it would not.
TEST_F(MoveSearch, FrontierMovesGetOnlyTheQuiescenceSearch) {
  const int alpha = -50;
  for (int depth : {2, 3}) {
    SCOPED_TRACE(depth);
    const MoveSearchRun tree = SearchA3(kTreeNodeRules, depth, alpha);
    const MoveSearchRun split = SearchA3(kSplitPointRules, depth, alpha);
    const MoveSearchRun root = SearchA3(kRootRules, depth, alpha);
    EXPECT_EQ(tree.nodes, split.nodes);
    EXPECT_EQ(tree.value, split.value);
    EXPECT_GT(root.nodes, tree.nodes);
    EXPECT_GT(root.value, alpha);
  }
}

}  // namespace
