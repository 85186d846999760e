// Piece terms, king safety and development.
#include <gtest/gtest.h>

#include <cstring>

#include "support/eval_setup.h"

namespace {

using eval_test::Block;

// The weights these tests change are globals, so they are put back both before and after a test;
// the trojan variables, which one test writes directly, are cleared beside them.
class PieceTermTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    trojan_threat = 0;
  }
  void TearDown() override {
    ResetPersonality();
    trojan_threat = 0;
    trojan_threat_side = white;
  }
  // Fills the pawn entry for the fen before running the call, so a term that reads passed pawns or
  // shelter sees this position and not the previous one.
  template <typename Call>
  eval_test::Delta Term(const std::string& fen, Call call) {
    eval_test::SetUp(fen);
    eval_test::ComputePawnEntry();
    return eval_test::TermDelta(call);
  }
};

// The cases show how the bonus builds up: 8 for the square, 4 more if d4 defends the knight, and
// another 8 if Black also has nothing to trade it for. Without the defender it stays at 8 although
// Black has no minor piece; a pawn that can reach f6 removes it all.
TEST_F(PieceTermTest, KnightOutpost) {
  struct Case {
    const char* fen;
    int bonus;
    const char* why;
  } cases[] = {
      {"4k3/p7/8/4N3/3P4/8/8/4K3 w - - 0 1", 8 + 4 + 8, "defended, no knight or dark bishop to trade it"},
      {"2b1k3/p7/8/4N3/3P4/8/8/4K3 w - - 0 1", 20, "a light bishop cannot trade it"},
      {"3bk3/p7/8/4N3/3P4/8/8/4K3 w - - 0 1", 8 + 4, "a dark bishop can"},
      {"4k3/p7/8/4N3/8/8/8/4K3 w - - 0 1", 8, "not defended"},
      {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - - 0 1", 0, "the f-pawn can still attack it"},
  };
  for (const Case& c : cases) {
    auto knights = [](SearchBlock* block) { ScoreKnights(block, white); };
    const eval_test::Delta with = Term(c.fen, knights);
    // Zeroing the table for the second run leaves only the outpost part in the difference. It is
    // copied back before the next case takes its own first reading.
    int32_t saved[2][64];
    std::memcpy(saved, knight_outpost, sizeof saved);
    std::memset(knight_outpost, 0, sizeof knight_outpost);
    const eval_test::Delta without = Term(c.fen, knights);
    std::memcpy(knight_outpost, saved, sizeof saved);
    EXPECT_EQ(with.mg - without.mg, c.bonus) << c.why;
    EXPECT_EQ(with.eg - without.eg, c.bonus) << c.why;
  }
}

TEST_F(PieceTermTest, BishopMobilityWeightsDependOnThePair) {
  auto bishops = [](SearchBlock* block) { ScoreBishops(block, white); };
  const char* one = "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1";
  const char* two = "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1";
  const eval_test::Delta one_before = Term(one, bishops), two_before = Term(two, bishops);
  for (int& w : bishop_mobility) w += 1;
  EXPECT_GT(Term(one, bishops).mg, one_before.mg);
  EXPECT_EQ(Term(two, bishops).mg, two_before.mg);
  // The first change must be undone here: one_before was taken with the default weights, so the
  // next check would fail with bishop_mobility still raised.
  ResetPersonality();
  for (int& w : bishop_pair_mobility) w += 1;
  EXPECT_EQ(Term(one, bishops).mg, one_before.mg);
  EXPECT_GT(Term(two, bishops).mg, two_before.mg);
}

TEST_F(PieceTermTest, TrappedBishopAndRook) {
  auto bishops = [](SearchBlock* block) { ScoreBishops(block, white); };
  // A pawn on b6 blocks the long diagonal from a7, while one on c6 leaves it open. The difference
  // holds lost mobility as well as the penalty, hence a bound instead of an exact value.
  const eval_test::Delta trapped = Term("4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", bishops);
  const eval_test::Delta free = Term("4k3/B7/2p5/8/8/8/8/4K3 w - - 0 1", bishops);
  EXPECT_LT(trapped.mg, free.mg - 150);
  auto rooks = [](SearchBlock* block) { ScoreRooks(block, white); };
  rook_trapped = 0;
  const eval_test::Delta untaxed = Term("4k3/8/8/8/8/8/8/5KR1 w - - 0 1", rooks);
  ResetPersonality();
  const eval_test::Delta taxed = Term("4k3/8/8/8/8/8/8/5KR1 w - - 0 1", rooks);
  EXPECT_EQ(untaxed.mg - taxed.mg, 60);
}

TEST_F(PieceTermTest, RookOnOpenFileOnTheSeventh) {
  auto rooks = [](SearchBlock* block) { ScoreRooks(block, white); };
  const char* fen = "4k3/3R4/8/8/8/8/8/4K3 w - - 0 1";
  const eval_test::Delta with = Term(fen, rooks);
  // Both bonuses are removed together, so 60 is their sum and the test does not show how it is
  // divided.
  rook_open_file[0] = rook_open_file[1] = rook_on_seventh[0] = rook_on_seventh[1] = 0;
  const eval_test::Delta without = Term(fen, rooks);
  EXPECT_EQ(with.mg - without.mg, 60);
  EXPECT_EQ(with.eg - without.eg, 60);
}

TEST_F(PieceTermTest, RookBehindPassedPawnOfEitherColour) {
  auto rooks = [](SearchBlock* block) { ScoreRooks(block, white); };
  // Index 1 is the endgame weight. At 1000 it outweighs whatever else the rook earns in these
  // positions, so a threshold tells whether the bonus was given.
  rook_behind_passed_pawn[0] = 0;
  rook_behind_passed_pawn[1] = 1000;
  EXPECT_GE(Term("4k3/8/8/4P3/8/8/8/K3R3 w - - 0 1", rooks).eg, 1000) << "behind its own passer";
  EXPECT_GE(Term("K3R3/8/8/8/4p3/8/8/4k3 w - - 0 1", rooks).eg, 1000) << "behind the enemy's passer";
  EXPECT_LT(Term("4k3/8/8/4P3/8/4N3/8/K3R3 w - - 0 1", rooks).eg, 1000) << "a knight in between";
  EXPECT_LT(Term("4k3/3p4/8/4P3/8/8/8/K3R3 w - - 0 1", rooks).eg, 1000) << "the pawn is not passed";
}

TEST_F(PieceTermTest, TrojanHorseThreat) {
  const char* fen = "q3r1k1/8/8/8/8/8/5PP1/6K1 w - - 0 1";
  auto kings = [](SearchBlock* block) {
    // The flag is kept under the attacking side: Black's entry governs the scoring of White's
    // king.
    block->eval.king_safety_on[black] = 1;
    ScoreKings(block, 0, white);
  };
  const eval_test::Delta quiet = Term(fen, kings);
  trojan_threat = 1;
  trojan_threat_side = white;
  EXPECT_EQ(Term(fen, kings).mg, quiet.mg - 600);
  trojan_threat_side = black;
  EXPECT_EQ(Term(fen, kings).mg, quiet.mg) << "only the side to move at the root is threatened";
  trojan_threat_side = white;
  EXPECT_EQ(Term("q3r1k1/8/8/8/8/8/5PP1/6KP w - - 0 1", kings).mg,
            Term("q3r1k1/8/8/8/8/8/5PP1/6KP w - - 0 1", [](SearchBlock* block) {
              // The threat is off only during this call and on again at its end, so the other
              // operand sees it switched on whichever of the two is evaluated first.
              trojan_threat = 0;
              block->eval.king_safety_on[black] = 1;
              ScoreKings(block, 0, white);
              trojan_threat = 1;
            }).mg)
      << "a pawn on the h-file removes the threat";
}

TEST_F(PieceTermTest, KingSafetyDefectsAndTropism) {
  eval_test::SetUp("4k3/8/8/8/8/8/8/4K3 w KQ - 0 1");
  PawnHashEntry& entry = Block()->eval.pawn_entry;
  entry = PawnHashEntry{};
  Block()->eval.king_safety_on[black] = 1;
  struct Case {
    int rights;
    int tropism;
    int table_row, table_column;
  } cases[] = {
      {3, 0, 3, 0},    // both rights, all shelters 0: at least 3 defects
      {3, 40, 3, 15},  // tropism above 15 clamped
      {3, -5, 3, 0},   // and below 0
      {0, 7, 0, 7},    // no rights: the shelter of the king's own wing
  };
  for (const Case& c : cases) {
    Block()->plies.ply_state[0].castle_status[white] = static_cast<int8_t>(c.rights);
    Block()->eval.king_tropism[black] = c.tropism;
    // ScoreKings adds to the running sums, so they must start at 0 for eval_mg to be the table
    // value alone. A tropism of 40 gives column 15, and the limited value is also written back to
    // the block.
    Block()->eval.eval_mg = Block()->eval.eval_eg = 0;
    ScoreKings(Block(), 0, white);
    EXPECT_EQ(Block()->eval.eval_mg, -KingSafetyTable[c.table_row][c.table_column]) << c.rights << " " << c.tropism;
    EXPECT_EQ(Block()->eval.king_tropism[black], c.table_column);
  }
  entry.shelter_def[white] = 9;
  Block()->plies.ply_state[0].castle_status[white] = 0;
  Block()->eval.king_tropism[black] = 2;
  Block()->eval.eval_mg = 0;
  ScoreKings(Block(), 0, white);
  EXPECT_EQ(Block()->eval.eval_mg, -KingSafetyTable[9][2]);
}

TEST_F(PieceTermTest, DevelopmentPenalties) {
  auto development = [](SearchBlock* block) { ScoreDevelopment(block, 2, white); };
  // Start position, nothing moved: not castled 20, and both knights at home beside their rooks.
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  eval_test::SetUp(start);
  // Ply 2 is the one scored. Giving it the state of ply 1 means no right has been lost in between;
  // the later cases overwrite only ply 2, so ply 1 keeps the full rights.
  Block()->plies.ply_state[2] = Block()->plies.ply_state[1];
  EXPECT_EQ(eval_test::TermDelta(development).mg, -20 - 12 - 12);
  // All rights lost in the search without castling, enemy queen on: 20 x 3.
  Block()->plies.ply_state[2].castle_status[white] = 0;
  EXPECT_EQ(eval_test::TermDelta(development).mg, -60 - 24);
  // One right lost: half of it.
  Block()->plies.ply_state[2].castle_status[white] = 1;
  EXPECT_EQ(eval_test::TermDelta(development).mg, -30 - 24);
  // Castled in the search: nothing for the king.
  Block()->plies.ply_state[2].castle_status[white] = -2;
  EXPECT_EQ(eval_test::TermDelta(development).mg, -24);
}

}  // namespace
