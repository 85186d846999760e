// The evaluation frame: which side can still win, the drawish reductions, the lazy exit,
// the 50-move fade and the skill blend.
#include <gtest/gtest.h>

#include <set>

#include "support/eval_setup.h"

namespace {

using eval_test::Block;

// Works out the expected score from the accumulators that the last evaluation left in the block,
// so call it after scoring and before the next set-up. The phase is capped at 62: at 62 just the
// middlegame value counts, at 0 just the endgame value, and 31 gives their average. Multiplying
// before the one division keeps the rounding to a single step.
int BlendOfAccumulators() {
  const auto& c = Block()->position.material_counts;
  int phase = c[white][0] + c[black][0];
  if (phase > 62) phase = 62;
  return ((62 - phase) * Block()->eval_eg + phase * Block()->eval_mg) / 62;
}

// Puts the shared evaluation settings into a known state before each test and resets the
// personality after it, since the tests work on global variables.
class EvaluateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    // With both draw values at 0, an ending held as a draw scores exactly 0, which the rook pawn
    // tests rely on.
    side_draw_value[black] = side_draw_value[white] = 0;
    trojan_threat = 0;
  }
  void TearDown() override { ResetPersonality(); }
};

// Material, imbalance and the mating drive of a pawnless ending, White's view, endgame.
int PawnlessEndgameScore(const std::string& fen, Color side) {
  eval_test::SetUp(fen);
  // Start from zero so that the returned value holds just the terms added below.
  Block()->eval_mg = Block()->eval_eg = 0;
  ScoreMaterial(Block(), side);
  const int material = Block()->position.material_evaluation;
  // The sign of the material picks the side that drives the king; level material gets no drive at
  // all.
  if (material > 0) ScoreLoneKing(Block(), white);
  if (material < 0) ScoreLoneKing(Block(), black);
  return Block()->eval_eg;
}

TEST_F(EvaluateTest, PawnlessPieceEndings) {
  struct Case {
    const char* fen;
    int can_win;
    const char* name;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/2NNK3 w - - 0 1", 0, "KNN-K"},
      {"4k3/8/8/2n5/8/8/8/2BNK3 w - - 0 1", 0, "KBN-KN"},
      {"4k3/8/8/2n5/8/8/8/2BBK3 w - - 0 1", 1, "KBB-KN"},
      {"4k3/8/8/2b5/8/8/8/2BBK3 w - - 0 1", 0, "KBB-KB"},
      {"8/8/8/8/3b4/8/4K3/k3R3 w - - 0 1", 0, "KR-KB: the rook is balanced by the bishop"},
      {"7k/8/8/8/8/8/1B6/KN6 w - - 0 1", 1, "KBN-K"},
  };
  for (const Case& c : cases) {
    for (Color side = black; side <= white; side++) {
      const int plain = PawnlessEndgameScore(c.fen, side);
      // A plain score of 0 would pass whether or not it was divided, so it has to be positive for
      // the case to prove anything.
      ASSERT_GT(plain, 0) << c.name;
      eval_test::SetUp(c.fen);
      // An ending that cannot be won keeps a quarter of its score: 103 would become 25. Division
      // rounds toward zero, so the mirrored -103 gives -25 and the same check holds for the other
      // colour.
      EXPECT_EQ(eval_test::WhiteScore(side), c.can_win ? plain : plain / 4) << c.name << " side " << side;
      const std::string mirrored = eval_test::MirrorFen(c.fen);
      eval_test::SetUp(mirrored);
      EXPECT_EQ(eval_test::WhiteScore(side ^ 1), c.can_win ? -plain : -plain / 4) << c.name << " mirrored";
    }
  }
}

TEST_F(EvaluateTest, KnightsAgainstAPawnCanWin) {
  eval_test::SetUp("8/8/8/4k3/8/4p3/8/2NNK3 w - - 0 1");
  // The two positions differ just in the black pawn on e3. Two knights cannot force mate on a bare
  // king, but a pawn leaves the defender moves that avoid stalemate.
  EXPECT_EQ(CanWinPieceEnding(Block(), white, black), 1);
  eval_test::SetUp("8/8/8/4k3/8/8/8/2NNK3 w - - 0 1");
  EXPECT_EQ(CanWinPieceEnding(Block(), white, black), 0);
}

TEST_F(EvaluateTest, LoneKingDrive) {
  // Bishop and knight: the defending king belongs in the corner of the bishop's colour.
  eval_test::SetUp("8/8/8/8/8/8/2B5/KN5k w - - 0 1");
  // The bishop on c2 is light-squared and h1 is a light corner, so the king already stands where
  // it is to be driven.
  EXPECT_EQ(eval_test::TermDelta([](SearchBlock* b) { ScoreLoneKing(b, white); }).eg, 99);
  // Rook: edge table minus 10 for each step of the kings' distance beyond 3.
  eval_test::SetUp("8/8/4k3/8/4K3/8/8/4R3 w - - 0 1");
  // The kings on e4 and e6 are 2 apart, one less than 3, so the distance term adds 10 and the
  // result is 110.
  EXPECT_EQ(eval_test::TermDelta([](SearchBlock* b) { ScoreLoneKing(b, white); }).eg, 100 - 10 * (2 - 3));
}

TEST_F(EvaluateTest, RookPawnEndings) {
  struct Case {
    const char* fen;
    int can_win;
    const char* name;
  } cases[] = {
      {"1k6/8/8/8/P3K3/8/8/2B5 w - - 0 1", 0, "dark bishop, a-pawn, king near a8"},
      {"1k6/8/8/8/P3K3/8/8/3B4 w - - 0 1", 1, "light bishop goes with the a-pawn"},
      {"8/6k1/8/8/7P/8/2K5/8 w - - 0 1", 0, "h-pawn, defending king near h8"},
      {"k7/8/8/6K1/7P/8/8/8 w - - 0 1", 1, "h-pawn, defending king far away"},
  };
  for (const Case& c : cases) {
    for (Color side = black; side <= white; side++) {
      eval_test::SetUp(c.fen);
      EXPECT_EQ(CanWinRookPawnEnding(Block(), white, black, side), c.can_win) << c.name << " side " << side;
      const int score = eval_test::WhiteScore(side);
      // A winnable ending just has to stay clearly positive, while a held one loses its whole
      // score, extra bishop or pawn included.
      if (c.can_win)
        EXPECT_GT(score, 100) << c.name;
      else
        EXPECT_EQ(score, 0) << c.name << ": held at the draw score";
      eval_test::SetUp(eval_test::MirrorFen(c.fen));
      EXPECT_EQ(CanWinRookPawnEnding(Block(), black, white, side ^ 1), c.can_win) << c.name << " mirrored";
    }
  }
}

TEST_F(EvaluateTest, BareKingsWithRookPawnsEachTakeTheRookPawnTest) {
  // Both kings sit in front of the enemy rook pawn: neither side can win.
  eval_test::SetUp("k7/8/8/7p/P7/8/8/7K w - - 0 1");
  EXPECT_EQ(eval_test::WhiteScore(white), 0);
  EXPECT_EQ(eval_test::WhiteScore(black), 0);
  // Pawns on the b- to g-files for both: the shortcut lets both sides play for a win.
  eval_test::SetUp("k7/8/8/6p1/1P6/8/8/7K w - - 0 1");
  EXPECT_NE(eval_test::WhiteScore(white), 0);
}

TEST_F(EvaluateTest, OppositeColouredBishops) {
  struct Case {
    const char* fen;
    int numerator, denominator;
    const char* name;
  } cases[] = {
      {"8/5k2/6pp/p2b4/P1PB4/6P1/5K2/8 w - - 0 1", 1, 2, "bishops alone, 3 against 3 pawns"},
      {"8/5k2/6pp/p2b4/P1PB4/4P1PP/5K2/8 w - - 0 1", 3, 4, "bishops alone, 5 against 3 pawns"},
      {"8/5k2/6pp/p2b4/P1PB4/6P1/5K2/2R2r2 w - - 0 1", 3, 4, "equal further pieces"},
      {"8/5k2/6pp/p2b4/P1PB4/6P1/5K2/2R2n2 w - - 0 1", 1, 1, "unequal further pieces"},
      {"8/5k2/6pp/p3b3/P1PB4/6P1/5K2/8 w - - 0 1", 1, 1, "bishops of the same colour"},
  };
  for (const Case& c : cases) {
    for (Color side = black; side <= white; side++) {
      eval_test::SetUp(c.fen);
      const int score = eval_test::WhiteScore(side);
      const int blend = BlendOfAccumulators();
      // Any fraction of 0 is 0, so a zero blend could not tell the reductions apart.
      ASSERT_NE(blend, 0) << c.name;
      // Three quarters is taken by multiplying first: a blend of 7 gives 21 / 4 = 5, where 7 / 4 *
      // 3 would give 3.
      EXPECT_EQ(score, c.denominator == 2 ? blend / 2 : blend * c.numerator / c.denominator) << c.name;
    }
  }
}

TEST_F(EvaluateTest, FiftyMoveFade) {
  const char* fen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
  struct Case {
    int count;
    int numerator;  // of 20
  } cases[] = {{0, 20}, {80, 20}, {81, 20}, {90, 11}, {100, 1}, {101, 0}, {120, 0}};
  // Above 80 the numerator is 101 minus the count and stops at 0. A count of 81 still gives 20 of
  // 20, so the fade starts without a jump; 90 gives 11 and 101 gives nothing.
  for (const Case& c : cases) {
    eval_test::SetUp(fen);
    // Set after the position, whose own count is 0, and before scoring.
    Block()->ply_state[0].rule50_count = static_cast<uint8_t>(c.count);
    const int score = eval_test::WhiteScore(white);
    const int blend = BlendOfAccumulators();
    ASSERT_GT(blend, 0);
    EXPECT_EQ(score, c.count > 80 ? blend * c.numerator / 20 : blend) << c.count;
  }
}

TEST_F(EvaluateTest, SkillBlendAddsBoundedNoiseForWhite) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  skill_level = 50;
  std::set<int> noise;
  for (int i = 0; i < 200; i++) {
    for (Color side = black; side <= white; side++) {
      eval_test::SetUp(fen);
      const int score = eval_test::WhiteScore(side);
      // At skill 50 half of the blend remains, and what is left over is the noise. It must lie
      // from 0 to 49 in White's view whichever side is to move.
      const int extra = score - BlendOfAccumulators() * 50 / 100;
      EXPECT_GE(extra, 0);
      EXPECT_LE(extra, 49);
      noise.insert(extra);
    }
  }
  // Noise stuck at one value would pass the range checks, so the 400 samples must also show more
  // than ten different values.
  EXPECT_GT(noise.size(), 10u);
  skill_level = 100;
  eval_test::SetUp(fen);
  const int exact = eval_test::WhiteScore(white);
  EXPECT_EQ(exact, BlendOfAccumulators());
}

struct RandomSnapshot {
  uint32_t x[55];
  int i, j, unseeded;
};
// Uses up the draws of table set-up and seeding before copying the state, so that they do not
// shift the stream between a restore and the draw being compared.
RandomSnapshot SaveRandom() {
  InitializeBoardTables();  // its hash keys come from the same stream
  DrawRandom();             // seeded from here on
  RandomSnapshot s;
  for (int k = 0; k < 55; k++) s.x[k] = random_state.x[k].load();
  s.i = random_state.i.load();
  s.j = random_state.j.load();
  s.unseeded = random_state.unseeded.load();
  return s;
}
// The words are stored one at a time, so no other thread may draw while this or the save runs.
void RestoreRandom(const RandomSnapshot& s) {
  for (int k = 0; k < 55; k++) random_state.x[k].store(s.x[k]);
  random_state.i.store(s.i);
  random_state.j.store(s.j);
  random_state.unseeded.store(s.unseeded);
}

TEST_F(EvaluateTest, EveryFullEvaluationDrawsOnceFromTheRandomStream) {
  const RandomSnapshot saved = SaveRandom();
  // These are the next two numbers of the stream. After the rewind, a draw that yields first means
  // the evaluation took none, and one that yields second means it took exactly one.
  const uint32_t first = DrawRandom(), second = DrawRandom();
  RestoreRandom(saved);
  eval_test::SetUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  ScorePosition(Block(), 0, white, -99999, 99999);
  EXPECT_EQ(DrawRandom(), second) << "one draw at skill 100 as well";
  RestoreRandom(saved);
  eval_test::SetUp("8/8/8/4k3/8/8/4K3/4R3 w - - 0 1");
  ScorePosition(Block(), 0, white, -99999, 99999);
  EXPECT_EQ(DrawRandom(), first) << "the pawnless branch returns before the skill blend";
}

TEST_F(EvaluateTest, HelperThreadsDrawOnlyBelowFullSkill) {
  const RandomSnapshot saved = SaveRandom();
  const uint32_t first = DrawRandom();
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  RestoreRandom(saved);
  eval_test::SetUp(fen);
  Block()->owner_thread = 3;
  const int helper_score = ScorePosition(Block(), 0, white, -99999, 99999);
  EXPECT_EQ(DrawRandom(), first) << "a helper thread at skill 100 leaves the stream alone";
  RestoreRandom(saved);
  Block()->owner_thread = 0;
  eval_test::SetUp(fen);
  // The main thread's draw at full skill must leave no trace in the score, or threads would
  // disagree about the same position.
  EXPECT_EQ(ScorePosition(Block(), 0, white, -99999, 99999), helper_score) << "the score is the same";
  RestoreRandom(saved);
  const int kept_skill = skill_level;
  skill_level = 50;
  Block()->owner_thread = 3;
  eval_test::SetUp(fen);
  ScorePosition(Block(), 0, white, -99999, 99999);
  EXPECT_NE(DrawRandom(), first) << "below full skill every thread draws its noise";
  // The skill level, the block's owner and the stream are shared state, so all three are put back.
  skill_level = kept_skill;
  Block()->owner_thread = 0;
  RestoreRandom(saved);
}

TEST_F(EvaluateTest, LazyExitSkipsThePieceTerms) {
  const char* fen = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
  eval_test::SetUp(fen);
  const int full = ScorePosition(Block(), 0, white, -99999, 99999);
  // Nonzero tropism shows that the full evaluation reached the piece terms, which gives the zeros
  // after the lazy call their meaning.
  EXPECT_NE(Block()->king_tropism[white] + Block()->king_tropism[black], 0);
  eval_test::SetUp(fen);
  // This window lies far above any estimate for the position, so the call returns early.
  const int lazy = ScorePosition(Block(), 0, white, 5000, 5001);
  EXPECT_NE(lazy, full);
  EXPECT_EQ(Block()->king_tropism[white], 0);
  EXPECT_EQ(Block()->king_tropism[black], 0);
  // Without the piece terms the score is the estimate itself; the exit takes a window that
  // the estimate misses by at least the margin.
  const auto& c = Block()->position.material_counts;
  // Each minor piece and rook adds 4 and each queen 8. Here both sides have two knights, a bishop,
  // two rooks and a queen, so the margin is 125 + 4 * 14 = 181.
  const int margin = 125 + 4 * (c[white][knight] + c[white][bishop] + c[white][rook] + 2 * c[white][queen] +
                                c[black][knight] + c[black][bishop] + c[black][rook] + 2 * c[black][queen]);
  // The exit is taken when the estimate is at least the margin below alpha or above beta. With a
  // margin of 181, alpha at lazy + 181 returns the estimate and lazy + 180 runs the full
  // evaluation; beta mirrors this on the other side.
  struct Window {
    int alpha, beta, expected;
  } windows[] = {
      {lazy - 1, lazy + 1, full},
      {lazy + margin, lazy + margin + 1, lazy},
      {lazy + margin - 1, lazy + margin, full},
      {lazy - margin - 1, lazy - margin, lazy},
      {lazy - margin, lazy - margin + 1, full},
  };
  for (const Window& w : windows) {
    eval_test::SetUp(fen);
    EXPECT_EQ(ScorePosition(Block(), 0, white, w.alpha, w.beta), w.expected) << w.alpha << " " << w.beta;
  }
}

TEST_F(EvaluateTest, StartPositionScoresTheMoveBonus) {
  eval_test::SetUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The position is symmetric, so all that remains is 5 points for the side to move. Both calls
  // return +5 because the score is from that side's view.
  EXPECT_EQ(ScorePosition(Block(), 0, white, -99999, 99999), 5);
  EXPECT_EQ(ScorePosition(Block(), 0, black, -99999, 99999), 5);
  const uint32_t before = Block()->eval_count;
  ScorePosition(Block(), 0, white, -99999, 99999);
  // The counter goes up even though the same position has just been scored.
  EXPECT_EQ(Block()->eval_count, before + 1);
}

// The square count of the terms, by whichever count the build uses, against known sets.
TEST(CountSquaresTest, CountsKnownSets) {
  // The end bits, alone and together, and the full board check that no square is dropped at either
  // end and that the count can reach 64.
  const struct {
    Bitboard set;
    int squares;
  } cases[] = {
      {0, 0},
      {1, 1},
      {uint64_t{1} << 63, 1},
      {0x8000000000000001ull, 2},
      {0xFFull, 8},                   // rank 1
      {0x0101010101010101ull, 8},     // file a
      {0x55AA55AA55AA55AAull, 32},    // the light squares
      {0x00FF00000000FF00ull, 16},    // both pawn ranks
      {0x7FFFFFFFFFFFFFFFull, 63},
      {~uint64_t{0}, 64},
  };
  for (const auto& c : cases) EXPECT_EQ(CountSquares(c.set), c.squares) << std::hex << c.set;
}

}  // namespace
