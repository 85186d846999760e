// The evaluation's faster paths against the plain computation they stand for, on the test
// suites' positions and every position one legal move away from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "search/records.h"
#include "support/eval_setup.h"
#include "support/shared_data.h"

namespace {

using eval_test::Block;

// Calls check(block, side to move, ply, text) on each suite position (ply 1) and on each
// position one legal move from it (made at ply 1, so at ply 2).
template <typename Check>
void ForEachNearbyPosition(Check check) {
  // The moves are collected once per suite position, and each is retracted with the same ply and
  // side before the next is made. A check must therefore leave the board as it found it, or the
  // following moves would start from another position.
  for (const std::string& fen : test_support::SharedSuitePositions()) {
    const Color side = eval_test::SetUp(fen);
    check(Block(), side, 1, fen);
    MoveWord moves[kMaxMovesPerPosition];
    MoveWord* end = CollectLegalMoves(Block(), 1, side, moves);
    for (MoveWord* move = moves; move < end; move++) {
      ApplyMove(Block(), 1, *move, side);
      check(Block(), side ^ 1, 2, fen + " after move " + std::to_string(move - moves));
      RetractMove(Block(), 1, *move, side);
    }
  }
}

class EvaluationShortcutTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    trojan_threat = 0;
  }
};

// The tropism pair is filled in the order black, white and read by colour, which relies on black
// being 0 and white 1. The defaulted comparison covers both elements.
struct PieceSnapshot {
  int32_t mg, eg, tropism[2];
  bool operator==(const PieceSnapshot&) const = default;
};

// Lets a failed comparison print the values by name.
std::ostream& operator<<(std::ostream& out, const PieceSnapshot& p) {
  return out << "mg " << p.mg << " eg " << p.eg << " tropism " << p.tropism[black] << "/" << p.tropism[white];
}

template <typename Call>
PieceSnapshot PiecesAfter(SearchBlock* block, Call call) {
  // The terms add to these sums, so anything left from an earlier call would end up in the
  // snapshot.
  block->eval.eval_mg = block->eval.eval_eg = 0;
  block->eval.king_tropism[black] = block->eval.king_tropism[white] = 0;
  call(block);
  return {block->eval.eval_mg, block->eval.eval_eg, {block->eval.king_tropism[black], block->eval.king_tropism[white]}};
}

TEST_F(EvaluationShortcutTest, OnePassOverThePiecesAddsWhatTheFourTermsAdd) {
  REQUIRE_SHARED_DATA();
  int compared = 0;
  ForEachNearbyPosition([&](SearchBlock* block, Color, int, const std::string& where) {
    eval_test::ComputePawnEntry(block);
    // The two bits of safety run through all on/off combinations of the flags; 2, for example, is
    // off for Black and on for White.
    for (int safety = 0; safety < 4; safety++) {
      block->eval.king_safety_on[black] = safety & 1;
      block->eval.king_safety_on[white] = safety >> 1;
      for (Color s = black; s <= white; s++) {
        const PieceSnapshot apart = PiecesAfter(block, [s](SearchBlock* b) {
          ScoreKnights(b, s);
          ScoreBishops(b, s);
          ScoreRooks(b, s);
          ScoreQueens(b, s);
        });
        const PieceSnapshot together = PiecesAfter(block, [s](SearchBlock* b) { ScorePieces(b, s); });
        ASSERT_EQ(together, apart) << where << ", side " << s << ", king safety " << safety;
        compared++;
      }
    }
  });
  // Guards against passing with hardly any positions: each one adds 8 comparisons, 4 flag settings
  // for 2 sides.
  EXPECT_GT(compared, 10000);
}

// The calls that score both sides at once against the one-side calls in turn, with the king
// tropism the pieces leave behind for the kings to read.
TEST_F(EvaluationShortcutTest, BothSidesInOneCallAddWhatEachSideAddsAlone) {
  REQUIRE_SHARED_DATA();
  using Call = void (*)(SearchBlock*, int);
  struct Case {
    const char* terms;
    Call both, apart;
  };
  const Case cases[] = {
      {"pieces", [](SearchBlock* b, int) { ScoreBothSidesPieces(b); },
       [](SearchBlock* b, int) {
         ScorePieces(b, black);
         ScorePieces(b, white);
       }},
      {"kings", [](SearchBlock* b, int ply) { ScoreBothSidesKings(b, ply); },
       [](SearchBlock* b, int ply) {
         ScoreKings(b, ply, black);
         ScoreKings(b, ply, white);
       }},
      {"passed pawns", [](SearchBlock* b, int) { ScoreBothSidesPassedPawns(b); },
       [](SearchBlock* b, int) {
         // The one-side call is made only for a side that has a passed pawn, so the combined call
         // has to add nothing for a side without one.
         for (Color s = black; s <= white; s++)
           if (b->eval.pawn_entry.passed_files[s]) ScorePassedPawns(b, s);
       }},
  };
  int compared = 0;
  ForEachNearbyPosition([&](SearchBlock* block, Color, int ply, const std::string& where) {
    eval_test::ComputePawnEntry(block);
    for (int safety = 0; safety < 4; safety++) {
      block->eval.king_safety_on[black] = safety & 1;
      block->eval.king_safety_on[white] = safety >> 1;
      const PieceSnapshot pieces = PiecesAfter(block, [](SearchBlock* b) { ScoreBothSidesPieces(b); });
      for (const Case& c : cases) {
        // The tropism is put back before each call because ScoreKings overwrites it with its
        // limited value; otherwise the second variant would start from what the first one left.
        auto after = [&](Call call) {
          block->eval.eval_mg = block->eval.eval_eg = 0;
          block->eval.king_tropism[black] = pieces.tropism[black];
          block->eval.king_tropism[white] = pieces.tropism[white];
          call(block, ply);
          return PieceSnapshot{block->eval.eval_mg,
                               block->eval.eval_eg,
                               {block->eval.king_tropism[black], block->eval.king_tropism[white]}};
        };
        ASSERT_EQ(after(c.both), after(c.apart)) << where << ", " << c.terms << ", king safety " << safety;
        compared++;
      }
    }
  });
  EXPECT_GT(compared, 30000);
}

bool SameFacts(const MaterialFacts& a, const MaterialFacts& b) {
  return a.piece_count_terms == b.piece_count_terms && a.lazy_margin == b.lazy_margin && a.phase == b.phase &&
         a.imbalance_row == b.imbalance_row && a.imbalance_column == b.imbalance_column &&
         a.king_safety_on[black] == b.king_safety_on[black] && a.king_safety_on[white] == b.king_safety_on[white];
}

// The block's kept facts are those of its counts, also after any one count changes by one.
TEST_F(EvaluationShortcutTest, KeptMaterialFactsAreThoseOfTheCounts) {
  REQUIRE_SHARED_DATA();
  int compared = 0;
  ForEachNearbyPosition([&](SearchBlock* block, Color, int, const std::string& where) {
    ASSERT_TRUE(SameFacts(MaterialFactsOf(block), ComputeMaterialFacts(block->position))) << where;
    // Treats the counts as one flat row of bytes. A count of 2 goes to 3, back to 2, to 1 and back
    // to 2, and the kept facts are compared after each step, so facts that fail to follow a change
    // in either direction are noticed.
    int8_t* counts = &block->position.material_counts[0][0];
    for (size_t i = 0; i < sizeof block->position.material_counts; i++) {
      for (int change : {1, -1}) {
        counts[i] = static_cast<int8_t>(counts[i] + change);
        ASSERT_TRUE(SameFacts(MaterialFactsOf(block), ComputeMaterialFacts(block->position))) << where << ", byte " << i;
        counts[i] = static_cast<int8_t>(counts[i] - change);
        ASSERT_TRUE(SameFacts(MaterialFactsOf(block), ComputeMaterialFacts(block->position))) << where << ", byte " << i;
        compared++;
      }
    }
  });
  EXPECT_GT(compared, 100000);
}

// Windows that take the full score and ones that end at the lazy exit.
TEST_F(EvaluationShortcutTest, ABlockThatHasSeenOtherPositionsScoresAsAFreshOne) {
  REQUIRE_SHARED_DATA();
  ResetImbalanceTable();
  side_draw_value[black] = side_draw_value[white] = 0;
  constexpr int kWindows[][2] = {{-99999, 99999}, {-1, 0}, {40, 41}, {-300, -299}, {200, 500}};
  SearchBlock* fresh = CreateSearchBlock();
  int compared = 0;
  ForEachNearbyPosition([&](SearchBlock* block, Color side, int ply, const std::string& where) {
    for (const auto& window : kWindows) {
      const int seasoned = ScorePosition(block, ply, side, window[0], window[1]);
      // The fresh block's evaluation state is wiped before every window, while the walked block
      // carries its own through all positions and windows. Equal scores therefore mean that
      // nothing kept from earlier work leaks into a result.
      std::memset(static_cast<void*>(&fresh->eval), 0, sizeof fresh->eval);
      fresh->position = block->position;
      // All plies are copied, not just the current one, because the development term also depends
      // on whether castling rights were lost during the search.
      std::memcpy(fresh->plies.ply_state, block->plies.ply_state, sizeof fresh->plies.ply_state);
      ASSERT_EQ(ScorePosition(fresh, ply, side, window[0], window[1]), seasoned)
          << where << ", window " << window[0] << " " << window[1];
      compared++;
    }
  });
  DestroySearchBlock(fresh);
  EXPECT_GT(compared, 10000);
}

// The distance table against the number of king steps between the squares, found by a
// walk over the king's moves from each square.
TEST(SquareDistanceTest, EveryPairIsTheNumberOfKingSteps) {
  // Both the king attacks used for the walk and the distances under test come from these tables,
  // so they must be filled first.
  InitializeBoardTables();
  for (Square from = 0; from < 64; from++) {
    int steps[64];
    // The -1 marks squares not reached yet; one left over would fail the comparison at the end.
    std::fill(std::begin(steps), std::end(steps), -1);
    steps[from] = 0;
    Bitboard reached = Bitboard{1} << from, frontier = reached;
    for (int step = 1; frontier; step++) {
      Bitboard next = 0;
      // Clearing the lowest set bit each time visits every frontier square once, and the union of
      // their king moves is the next ring.
      for (Bitboard rest = frontier; rest; rest &= rest - 1) next |= king_attacks[FindLowestBit(rest)];
      // Dropping squares already reached keeps their smaller step number and lets the frontier run
      // empty, which ends the loop. From a corner the first ring has 3 squares, the second 5, and
      // the opposite corner gets 7.
      next &= ~reached;
      for (Bitboard rest = next; rest; rest &= rest - 1) steps[FindLowestBit(rest)] = step;
      reached |= next;
      frontier = next;
    }
    for (Square to = 0; to < 64; to++) ASSERT_EQ(SquareDistance(from, to), steps[to]) << from << " to " << to;
  }
}

}  // namespace
