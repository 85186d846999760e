// The capture search's moves, whose material test waits until each comes up, against the
// plain list: the captures that do not lose material, sorted by the man taken, then the
// mover, equal ones in generation order. On the suites' positions and their successors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/search.h"
#include "support/engine_fixture.h"
#include "support/position.h"
#include "support/shared_data.h"

namespace {

using namespace test_support;

// The plain filter: a capture that takes more than the mover's worth, an even trade (not en
// passant), the last piece taken, or one whose exchange count does not lose.
std::vector<MoveWord> PlainCaptureList(SearchBlock* block, int ply, Color side, bool* king_taken) {
  MoveWord captures[kMaxMovesPerPosition];
  MoveWord* end = CollectCaptures(block, ply, side, captures);
  const int their_pieces = block->position.material_counts[side ^ 1][0];
  std::vector<std::pair<int, MoveWord>> kept;
  *king_taken = false;
  for (MoveWord* m = captures; m < end; m++) {
    const PieceType taken_type = MoveCaptured(*m);
    if (taken_type == king) *king_taken = true;
    const int mover = exchange_values[MovePiece(*m)], taken = exchange_values[taken_type];
    const bool even = taken == mover && block->position.board[MoveTo(*m)] != 0;
    const bool keep = taken > mover || even || their_pieces == piece_weights[taken_type] ||
                      ComputeStaticExchange(block, MoveFrom(*m), MoveTo(*m), side) >= 0;
    if (keep) kept.push_back({taken * 128 - mover, *m});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<MoveWord> list;
  for (const auto& [key, move] : kept) list.push_back(move);
  return list;
}

std::vector<MoveWord> SearchedCaptureList(SearchBlock* block, int ply, Color side, bool* king_taken) {
  const int count = CollectCapturesByValue(block, ply, side);
  *king_taken = count < 0;
  std::vector<MoveWord> list;
  const int start = block->moves.move_list_end[ply - 1];
  for (int i = 0; i < count; i++) {
    const MoveWord move = block->moves.move_pool[start + i];
    if (!CaptureLosesMaterial(block, move, side)) list.push_back(move);
  }
  return list;
}

TEST(CaptureOrder, TheCaptureSearchTakesThePlainListInItsOrder) {
  REQUIRE_SHARED_DATA();
  PrepareEngineForTest();
  SearchBlock* block = RootBlock();
  int compared = 0;
  const auto compare = [&](int ply, Color side, const std::string& where) {
    block->moves.move_list_end[ply - 1] = ply == 1 ? 0 : 200;
    bool plain_king = false, searched_king = false;
    const std::vector<MoveWord> plain = PlainCaptureList(block, ply, side, &plain_king);
    const std::vector<MoveWord> searched = SearchedCaptureList(block, ply, side, &searched_king);
    ASSERT_EQ(searched_king, plain_king) << where;
    if (!plain_king) {
      ASSERT_EQ(searched, plain) << where;
    }
    compared++;
  };
  for (const std::string& fen : test_support::SharedSuitePositions()) {
    const Color side = SetUpFen(fen, block, FenChecks::kUnchecked);
    compare(1, side, fen);
    // Every successor, also with the side that just moved to move again (a king en prise).
    MoveWord moves[kMaxMovesPerPosition];
    MoveWord* end = CollectLegalMoves(block, 1, side, moves);
    for (MoveWord* move = moves; move < end; move++) {
      ApplyMove(block, 1, *move, side);
      const std::string where = fen + " after move " + std::to_string(move - moves);
      compare(2, side ^ 1, where);
      compare(2, side, where + ", mover again");
      RetractMove(block, 1, *move, side);
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
