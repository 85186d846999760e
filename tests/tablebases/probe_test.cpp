// The probe: stored bytes to scores, the one long loss of kppkp, positions without a table,
// the en-passant square, and the tablebase line.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/emit.h"
#include "notation/variation.h"
#include "support/board_fixture.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/tb_setup.h"
#include "tablebases/probe.h"

namespace {

using test_support::EntryCount;
using test_support::TempDirectory;

// Table numbers as FetchTableValue takes them, alongside the side (0 or 1) and the entry index.
constexpr int kKqk = 5, kKppkp = 36;

class Probe : public testing::Test {
 protected:
  void SetUp() override { test_support::PrepareEngineForTest(); }
  // The registered tables and the draw values are globals that outlive a test, so both go back to
  // nothing here; otherwise the 7 set in the first test would colour the draws of later ones.
  void TearDown() override {
    test_support::ForgetTables();
    side_draw_value[white] = side_draw_value[black] = 0;
  }
};

// Probes for the given side at ply 1, the ply whose state the tests below edit. Returns 1 when a
// table answers and 0 otherwise.
int ProbeRoot(Color side, int* score) { return ProbeTablebaseScore(RootBlock(), 1, side, score); }

// Each step of the stored byte is worth 2 points. A win v from 1 to 126 scores 32514 + 2v (126
// gives 32766), a loss v from -1 to -126 scores -32516 + 2v (-126 gives -32768). The bytes -128
// and -127 carry each scale one step further, to 32514 and -32516. 0 is a draw, and 127 makes the
// probe find nothing.
TEST_F(Probe, StoredBytesGiveTheirScores) {
  struct Byte {
    Square queen;
    int8_t stored;
    bool found;
    int score;
  };
  const Byte bytes[] = {
      {B1, 126, true, 32766},   {C1, 1, true, 32516},    {D1, -128, true, 32514}, {E1, -127, true, -32516},
      {F1, -1, true, -32518},   {G1, -126, true, -32768}, {C2, 0, true, 7},        {D2, 127, false, 0},
  };
  PrepareTablebaseDirectory();
  ScanTablebasePaths(nullptr);
  const TableIndexing* indexing = FindTableIndexing("kqk");
  ASSERT_NE(indexing, nullptr);
  // Every entry starts as 127, so a probe that reads any byte but the ones written below comes
  // back as not found.
  std::vector<uint8_t> file(EntryCount("kqk", 0), 127);
  for (const Byte& b : bytes) {
    // Slot 15 holds the king and slot 12 the queen. With both kings on the a1-h8 diagonal, squares
    // mirrored in it could share an entry; no two of the queen squares are such mirror images, so
    // no byte overwrites another.
    TablePieceList first{}, second{};
    first.squares[15] = A1;
    first.squares[12] = b.queen;
    second.squares[15] = H8;
    file[indexing->index_white(first, second, 127, 0)] = static_cast<uint8_t>(b.stored);
  }
  TempDirectory dir;
  test_support::WriteBytes(dir / "kqk.nbw", file);
  test_support::RegisterTables(dir.Path());
  // A draw value other than 0 shows that the stored 0 is turned into the side's draw value, not
  // passed on as it is.
  side_draw_value[white] = 7;
  for (const Byte& b : bytes) {
    SCOPED_TRACE(static_cast<int>(b.stored));
    const PieceCode codes[] = {CodeOf(white, king), CodeOf(white, queen), CodeOf(black, king)};
    const Square squares[] = {A1, b.queen, H8};
    test_support::PlaceMen(RootBlock(), codes, squares, 3);
    int score = 0;
    EXPECT_EQ(ProbeRoot(white, &score), b.found ? 1 : 0);
    if (b.found) {
      EXPECT_EQ(score, b.score);
    }
  }
}

TEST_F(Probe, SevenLongLossesOfKppkpAreAnsweredWithoutTheFile) {
  TempDirectory dir;
  test_support::WriteSparseFile(dir / "kppkp.nbb", EntryCount("kppkp", 1));
  test_support::WriteSparseFile(dir / "kppkp.nbw", EntryCount("kppkp", 0));
  test_support::RegisterTables(dir.Path());
  // The files read as 0 at the neighbouring entries, and -32639 does not fit in a signed byte, so
  // the value has to come from the index itself. The neighbour and the same index on side 0 check
  // that the exception reaches no further.
  for (uint64_t index : {71071628u, 67775659u, 59592489u, 56858640u, 56849992u, 56811076u, 56802428u}) {
    EXPECT_EQ(FetchTableValue(kKppkp, 1, index), -32639) << index;
    EXPECT_EQ(FetchTableValue(kKppkp, 1, index + 1), 0) << index + 1;
    EXPECT_EQ(FetchTableValue(kKppkp, 0, index), 0) << "side 0, " << index;
  }
  EXPECT_EQ(ScoreOfTableValue(-32639, white), -MateValue + 2 * 127);
}

TEST_F(Probe, MaterialWithoutARegisteredTableProbesAsNothing) {
  TempDirectory dir;
  test_support::WriteSparseFile(dir / "kqk.nbw", EntryCount("kqk", 0));
  test_support::RegisterTables(dir.Path());
  // A marker value: the failed probes must leave the caller's score alone.
  int score = 12345;
  // Only White's side of kqk is registered. These are the same men with Black to move, a rook in
  // place of the queen, and seven men.
  for (const char* fen : {"7k/8/8/8/8/8/8/KQ6 b - -", "7k/8/8/8/8/8/8/KR6 w - -", "7k/8/8/8/8/8/PPPPP3/K7 w - -"}) {
    SCOPED_TRACE(fen);
    test_support::SetPosition(fen);
    EXPECT_EQ(ProbeRoot(game.side_to_move, &score), 0);
  }
  EXPECT_EQ(score, 12345);
  // The registered side does answer: its entry reads 0, a draw, which scores 0 because the draw
  // value is 0 here.
  test_support::SetPosition("7k/8/8/8/8/8/8/KQ6 w - -");
  EXPECT_EQ(ProbeRoot(white, &score), 1);
  EXPECT_EQ(score, 0);
}

// Probes of the root position with the fixture tables.
class FixtureProbe : public Probe {
 protected:
  void SetUp() override {
    Probe::SetUp();
    packed_ = test_support::FixtureTables("packed");
    // An empty path means there are no fixture tables; nothing is registered then, and each test
    // checks packed_ before it probes.
    if (!packed_.empty()) test_support::RegisterTables(packed_, uint64_t{16} << 20);
  }
  std::string packed_;
};

TEST_F(FixtureProbe, EnPassantSquareCountsOnlyWhereTheCaptureCanBeMade) {
  MORVIK_NEED_FIXTURES(packed_);
  struct Case {
    const char* fen;      // with the pawn that just moved two squares
    int target;
    const char* without;  // the same men with no en-passant square
  };
  const Case cases[] = {
      // No pawn beside the one that moved.
      {"8/8/8/3p4/8/8/k6P/7K w - -", D6, "8/8/8/3p4/8/8/k6P/7K w - -"},
      // The pawn's start square is taken.
      {"8/3k4/8/3pP3/8/8/8/7K w - -", D6, "8/3k4/8/3pP3/8/8/8/7K w - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    int plain = 0, with_target = 0;
    test_support::SetPosition(c.without);
    ASSERT_EQ(ProbeRoot(white, &plain), 1);
    test_support::SetPosition(c.fen);
    // The position text names no en-passant square, so the target is put straight into the ply
    // that ProbeRoot reads. It must follow SetPosition, which sets the root up afresh.
    RootBlock()->ply_state[1].enpassant_target = static_cast<uint8_t>(c.target);
    ASSERT_EQ(ProbeRoot(white, &with_target), 1);
    EXPECT_EQ(with_target, plain);
  }
}

// The line's text without its wrapping.
std::string LineOf(const char* fen) {
  test_support::SetPosition(fen);
  std::string text = test_support::OutputOf([] { ShowTablebaseLine(RootBlock(), game.side_to_move, 1); });
  return text;
}

// Compares bytes, padding included, which works because the saved block is itself a byte copy. Of
// the ply states only entry 0 is compared.
bool SameBlockState(const SearchBlock& a, const SearchBlock& b) {
  return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.ply_state[0], &b.ply_state[0], sizeof(PlyState)) == 0 &&
         a.repetition_count[0] == b.repetition_count[0] && a.repetition_count[1] == b.repetition_count[1] &&
         std::memcmp(a.repetition_keys, b.repetition_keys, sizeof a.repetition_keys) == 0;
}

TEST_F(FixtureProbe, LineOfAQueenEndsInMateAfterItsTableLength) {
  MORVIK_NEED_FIXTURES(packed_);
  verbosity_mask = kInitialVerbosityMask;
  const std::string line = LineOf("8/8/8/5k2/8/8/1Q6/K7 w - -");
  std::string flat = line;
  // A move number may open a wrapped line; with line ends turned to blanks, the searches for " 10.
  // " and " 11. " find it there too.
  for (char& c : flat)
    if (c == '\n') c = ' ';
  EXPECT_EQ(flat.rfind("1. ", 0), 0u) << line;
  EXPECT_NE(flat.find(" 10. "), std::string::npos) << line;
  EXPECT_EQ(flat.find(" 11. "), std::string::npos) << line;
  ASSERT_GE(flat.size(), 2u);
  // The text ends with one character after the last move, so the mate sign is the last but one.
  EXPECT_EQ(flat[flat.size() - 2], '#') << line;
  EXPECT_EQ(flat.find("#!"), std::string::npos);

  verbosity_mask = kInitialVerbosityMask & ~MessageMoveNumbers;
  const std::string bare = LineOf("8/8/8/5k2/8/8/1Q6/K7 w - -");
  EXPECT_EQ(bare.rfind(" Q", 0), 0u) << bare;
  EXPECT_EQ(bare.find("1."), std::string::npos) << bare;
  verbosity_mask = 0;
}

TEST_F(FixtureProbe, LinesLeaveTheBlockAsTheyFoundIt) {
  MORVIK_NEED_FIXTURES(packed_);
  for (const char* fen : {"8/8/8/3pP3/8/8/k7/7K w - d6", "8/8/8/8/8/1k6/8/K1B3N1 w - -", "8/8/3k4/8/8/3K4/r7/7R w - -",
                          "8/8/8/8/8/8/k1K5/8 w - -"}) {
    SCOPED_TRACE(fen);
    test_support::SetPosition(fen);
    // A made-up key and a count of 1 give the repetition history something to lose, so a line that
    // cleared or overwrote it would show.
    RootBlock()->repetition_keys[white][0] = 99;
    RootBlock()->repetition_count[white] = 1;
    static SearchBlock before;
    std::memcpy(static_cast<void*>(&before), RootBlock(), sizeof before);
    const std::string line = test_support::OutputOf([] { ShowTablebaseLine(RootBlock(), game.side_to_move, 1); });
    EXPECT_TRUE(SameBlockState(*RootBlock(), before)) << line;
  }
}

TEST_F(FixtureProbe, LongLineBreaksAtABlankOfColumnsSixtyFourToSeventyNine) {
  MORVIK_NEED_FIXTURES(packed_);
  const int width = text_width;
  verbosity_mask = kInitialVerbosityMask;
  // The same limits hold for both widths: lines break between 64 and 79 characters whatever
  // text_width says.
  for (int w : {40, 80}) {
    text_width = w;
    const std::string line = LineOf("8/8/8/8/8/1k6/8/K1B3N1 w - -");
    std::istringstream lines(line);
    std::vector<std::string> parts;
    for (std::string part; std::getline(lines, part);) parts.push_back(part);
    ASSERT_GT(parts.size(), 2u) << line;
    // The last part is left out, since it ends where the moves end and may be shorter than 64.
    for (size_t i = 0; i + 1 < parts.size(); i++) {
      EXPECT_GE(parts[i].size(), 64u) << parts[i];
      EXPECT_LE(parts[i].size(), 79u) << parts[i];
    }
    EXPECT_NE(parts.back().find("33. "), std::string::npos) << line;
  }
  text_width = width;
  verbosity_mask = 0;
}

}  // namespace
