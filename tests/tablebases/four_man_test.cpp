// Every legal position of kqkr, kbnk and kpkp (en passant included; White's king on the
// squares its symmetries leave) probed from the plain and the compressed fixture files: both
// give one value, the value agrees with the probes of all the position's successors (mate and
// stalemate by the move generator), and the longest mates are the published ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/board_fixture.h"
#include "support/engine_fixture.h"
#include "support/tb_setup.h"
#include "tablebases/probe.h"

namespace {

constexpr int16_t kNoPosition = 32767;  // no score is odd
constexpr int kMen = 4;
constexpr Square kTriangle[10] = {A1, B1, C1, D1, B2, C2, D2, C3, D3, D4};

struct Ending {
  const char* name;
  PieceCode codes[kMen];  // White's king first
  int longest_mate;       // moves, for either side to move; 0 when not checked
};

bool HasPawns(const Ending& e) {
  return std::any_of(e.codes, e.codes + kMen, [](PieceCode c) { return c == 1 || c == -1; });
}

// Positions are numbered by White's king (10 or 32 squares), the other men's squares, the side
// to move and an en-passant flag.
struct Numbering {
  const Ending& ending;
  bool pawns;
  uint64_t count;
  explicit Numbering(const Ending& e) : ending(e), pawns(HasPawns(e)), count((pawns ? 32 : 10) * 64 * 64 * 64 * 2 * (pawns ? 2 : 1)) {}

  // The position of a number: squares, side to move and en-passant target; false when it is
  // no position (men on one square, a pawn on its last rank, no en-passant capture possible).
  bool Decode(uint64_t id, Square* squares, Color* side, int* target) const {
    for (int i = kMen - 1; i >= 1; i--) {
      squares[i] = static_cast<Square>(id % 64);
      id /= 64;
    }
    const int king = static_cast<int>(id % (pawns ? 32 : 10));
    id /= pawns ? 32 : 10;
    squares[0] = pawns ? (king / 4) * 8 + king % 4 : kTriangle[king];
    *side = id % 2 ? black : white;
    const bool ep = id / 2;
    Bitboard occupied = 0;
    for (int i = 0; i < kMen; i++) {
      if (occupied & (Bitboard{1} << squares[i])) return false;
      occupied |= Bitboard{1} << squares[i];
      const bool pawn = ending.codes[i] == 1 || ending.codes[i] == -1;
      if (pawn && (RankOf(squares[i]) == 0 || RankOf(squares[i]) == 7)) return false;
    }
    *target = 0;
    if (!ep) return true;
    // The side not to move's pawn stands on its fourth rank beside a pawn of the mover.
    const int rank = *side == white ? 4 : 3, back = *side == white ? 8 : -8;
    for (int i = 0; i < kMen; i++) {
      if (ending.codes[i] != (*side == white ? -1 : 1) || RankOf(squares[i]) != rank) continue;
      for (int j = 0; j < kMen; j++)
        if (ending.codes[j] == (*side == white ? 1 : -1) && RankOf(squares[j]) == rank &&
            (squares[j] == squares[i] + 1 || squares[j] == squares[i] - 1) &&
            !(occupied & ((Bitboard{1} << (squares[i] + back)) | (Bitboard{1} << (squares[i] + 2 * back)))))
          *target = squares[i] + back;
    }
    return *target != 0;
  }
};

// The score of a move to a position whose side to move has score u.
int MoverScore(int u) { return u < 0 ? -u - 2 : -u; }

struct Census {
  int unprobed = 0, disagreeing = 0, inconsistent = 0;
  int longest = 0;
  std::string first_fault;
  void Note(int& count, const char* what, const Square* squares, Color side) {
    if (count++ == 0 && first_fault.empty())
      first_fault = std::string(what) + " at squares " + std::to_string(squares[0]) + " " + std::to_string(squares[1]) +
                    " " + std::to_string(squares[2]) + " " + std::to_string(squares[3]) + (side == white ? " w" : " b");
  }
};

// The score of the position from the probes of its successors.
int ScoreFromSuccessors(SearchBlock* block, Color side, const Square* squares, Census& census) {
  MoveWord moves[kMaxMovesPerPosition];
  MoveWord* end = CollectQuietMoves(block, 1, side, CollectCaptures(block, 1, side, moves));
  int best = -InfiniteScore;
  bool legal = false;
  for (MoveWord* m = moves; m < end; m++) {
    ApplyMove(block, 1, *m, side);
    if (!IsInCheck(block, side)) {
      legal = true;
      int u = 0;
      if (block->position.TotalAllPieces > 2 && !ProbeTablebaseScore(block, 2, side ^ 1, &u))
        census.Note(census.unprobed, "no probe after a move", squares, side);
      best = std::max(best, MoverScore(u));
    }
    RetractMove(block, 1, *m, side);
  }
  if (!legal) best = IsInCheck(block, side) ? -MateValue : 0;
  return best;
}

// Probes every position; with values given, compares and checks the successors too.
void Survey(const Numbering& numbering, std::vector<int16_t>& values, bool compare, Census& census) {
  SearchBlock* block = CreateSearchBlock();
  for (uint64_t id = 0; id < numbering.count; id++) {
    Square squares[kMen];
    Color side;
    int target;
    if (!numbering.Decode(id, squares, &side, &target)) continue;
    test_support::PlaceMen(block, numbering.ending.codes, squares, kMen, target);
    if (IsInCheck(block, side ^ 1)) continue;
    int score;
    if (!ProbeTablebaseScore(block, 1, side, &score)) {
      census.Note(census.unprobed, "no probe", squares, side);
      continue;
    }
    if (!compare) {
      values[id] = static_cast<int16_t>(score);
      continue;
    }
    if (values[id] != score) census.Note(census.disagreeing, "plain and packed differ", squares, side);
    if (ScoreFromSuccessors(block, side, squares, census) != score)
      census.Note(census.inconsistent, "value and successors disagree", squares, side);
    if (score > 0) census.longest = std::max(census.longest, (MateValue - score) / 2);
  }
  DestroySearchBlock(block);
}

class FourMen : public testing::TestWithParam<Ending> {
 protected:
  void SetUp() override { test_support::PrepareEngineForTest(); }
  void TearDown() override { test_support::ForgetTables(); }
};

TEST_P(FourMen, PlainAndPackedAgreeAndEveryValueFollowsFromItsSuccessors) {
  const std::string plain = test_support::FixtureTables("plain"), packed = test_support::FixtureTables("packed");
  MORVIK_NEED_FIXTURES(plain);
  const Ending& ending = GetParam();
  const Numbering numbering(ending);
  std::vector<int16_t> values(numbering.count, kNoPosition);
  Census census;
  test_support::RegisterTables(plain, uint64_t{128} << 20);
  Survey(numbering, values, false, census);
  test_support::RegisterTables(packed, uint64_t{128} << 20);
  Survey(numbering, values, true, census);
  EXPECT_EQ(census.unprobed, 0) << census.first_fault;
  EXPECT_EQ(census.disagreeing, 0) << census.first_fault;
  EXPECT_EQ(census.inconsistent, 0) << census.first_fault;
  if (ending.longest_mate) {
    EXPECT_EQ(census.longest, ending.longest_mate);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, FourMen,
                         testing::Values(Ending{"kqkr", {6, 5, -6, -4}, 35}, Ending{"kbnk", {6, 3, 2, -6}, 33},
                                         Ending{"kpkp", {6, 1, -6, -1}, 0}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
