// The evaluation symmetry test against scores taken here from mirrored FEN texts.
#include "tools/eval_symmetry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/iterate.h"
#include "search/search.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/eval_setup.h"
#include "support/fen_setup.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

// The loop tests the count before it reads, so a fifth word and the EPD operations behind it stay
// unread. A shorter text gives fewer than four fields, and the callers index up to fields[3]
// unchecked, so a line handed in needs all four.
std::vector<std::string> FieldsOf(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> fields;
  for (std::string word; fields.size() < 4 && words >> word;) fields.push_back(word);
  return fields;
}

// The FEN mirrored between the a- and h-file.
std::string FloppedFen(const std::string& fen) {
  std::vector<std::string> fields = FieldsOf(fen);
  std::string placement, rank;
  // The slash added behind the placement closes the last rank like the others. Reversing single
  // characters is enough because a digit for empty squares is one character: "r1bqkbnr" becomes
  // "rnbkqb1r".
  for (char c : fields[0] + "/") {
    if (c != '/') {
      rank += c;
      continue;
    }
    placement += std::string(rank.rbegin(), rank.rend()) + (placement.size() + rank.size() < 64 ? "/" : "");
    rank.clear();
  }
  placement.pop_back();
  std::string enpassant = fields[3];
  // The file letter is counted from the other edge while the rank stays, so "e6" becomes "d6". A
  // lone "-" has size 1 and passes unchanged.
  if (enpassant.size() == 2) enpassant[0] = static_cast<char>('h' - (enpassant[0] - 'a'));
  // Castling is written as "-" because a flopped king leaves the e-file and the old rights would
  // no longer fit the board.
  return placement + " " + fields[1] + " - " + enpassant;
}

// The score as the test scores each view: fresh pawn lookup, the trojan test, full window.
int ScoreOf(const std::string& fen, Color root_side) {
  FenWords split;
  SplitFenWords(fen.c_str(), split);
  ParseFen(RootBlock(), split.count, split.words, 0);
  // The caller passes the side of the record as read for all four views, so the root side does not
  // follow the side to move of a flipped view.
  iterate.root_side = root_side;
  DetectTrojanPattern(RootBlock());
  RootBlock()->pawn_entry.key = 0;
  return ScorePosition(RootBlock(), 0, game.side_to_move, -99999, 99999);
}

// A White pawn on e4 is worth more than a Black pawn on e5: positions with one are no longer
// symmetric, so that the report has entries.
class EvalSymmetry : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    verbosity_mask = kInitialVerbosityMask;
    ResetPersonality();
    // The bonus must come after ResetPersonality, which puts the pawn tables back. Only White's
    // table is raised, in both phases.
    for (int phase = 0; phase < 2; ++phase) pawn_pst[white][phase][E4] += 40;
  }
  // The pawn table is shared by the whole process, so a bonus left in place would change the
  // scores of later tests.
  void TearDown() override { ResetPersonality(); }
};

TEST_F(EvalSymmetry, ReportsExactlyThePositionsWhoseFourScoresDifferAndKeepsTheGame) {
  REQUIRE_SHARED_DATA();
  game = GameState{};
  SetBoardQuietly("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  // Both texts are taken before ScoreOf overwrites the root board, and serve at the end to show
  // that the report left the game alone.
  const std::string position_before = PositionText(), start_before = game.initial_fen;

  const std::string path = std::string(MORVIK_DATA_DIR) + "/epd/wac.epd";
  std::vector<std::string> expected;
  std::string expected_fens;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    // The blank stays in the line, so the expected "FEN = " text carries it too.
    if (size_t carriage_return = line.find('\r'); carriage_return != std::string::npos) line[carriage_return] = ' ';
    std::vector<std::string> fields = FieldsOf(line);
    // Castling is dropped from the first view as well. Rights kept only here could make its score
    // differ for a reason that has nothing to do with symmetry.
    const std::string as_read = fields[0] + " " + fields[1] + " - " + fields[3];
    const Color side = fields[1] == "w" ? white : black;
    const std::string flop = FloppedFen(as_read);
    const std::string flip = eval_test::MirrorFen(flop + " 0 1");
    // Flop, flip and flop again amount to the plain colour flip of the position as read, so the
    // four views cover both mirrors and their combination.
    const std::string flop_again = FloppedFen(flip);
    const int scores[4] = {ScoreOf(as_read, side), ScoreOf(flop, side), ScoreOf(flip, side), ScoreOf(flop_again, side)};
    if (scores[0] == scores[1] && scores[1] == scores[2] && scores[2] == scores[3]) continue;
    std::smatch id;
    std::regex_search(line, id, std::regex("id (\"[^\"]*\")"));
    std::ostringstream report;
    report << "id=" << id[1] << "  wtm=" << side << "  score=" << scores[0] << "  " << scores[1] << " (flop)  "
           << scores[2] << " (flip)  " << scores[3] << " (flop)";
    expected.push_back(report.str());
    expected_fens += "FEN = " + line + "\n";
  }
  game = GameState{};
  SetBoardQuietly("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  // A move number other than the starting one lets the last check notice a reset.
  game.current_move_number = 3;

  const std::string output = test_support::OutputOf([&] { RunEvalSymmetryTest(RootBlock(), path.c_str()); });
  std::vector<std::string> reported;
  std::string reported_fens;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("id=", 0) == 0) reported.push_back(line);
    if (line.rfind("FEN = ", 0) == 0) reported_fens += line + "\n";
  }
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(reported_fens, expected_fens);
  // Two empty lists would compare equal, so a minimum number of entries is asked for.
  EXPECT_GE(expected.size(), 5u);

  EXPECT_EQ(PositionText(), position_before);
  EXPECT_EQ(game.initial_fen, start_before);
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game.current_move_number, 3);
}

TEST_F(EvalSymmetry, NamesTheIdStopsAtEndAndReportsAMissingFile) {
  char path[] = "/tmp/morvik_evtest_XXXXXX";
  const int descriptor = mkstemp(path);
  const std::string text =
      "\n"
      "4k3/8/8/8/4P3/8/8/4K3 w - - id pos12\n"   // the pawn on e4 scores apart
      "4k3/8/8/4p3/8/8/8/4K3 b - -\n"           // flipped it is the same position
      "end\n"
      "4k3/8/8/8/4P3/8/8/4K3 b - - id after_end\n";
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  const std::string output = test_support::OutputOf([&] { RunEvalSymmetryTest(RootBlock(), path); });
  std::remove(path);
  EXPECT_NE(output.find("FEN = 4k3/8/8/8/4P3/8/8/4K3 w - - id pos12\n"), std::string::npos) << output;
  EXPECT_NE(output.find("+---+"), std::string::npos);
  EXPECT_EQ(test_support::CountOf(output, "\nid=pos12  wtm=1  score="), 1) << output;
  // Traced for the second position: the Black pawn on e5 flops to d5, flips to a White pawn on d4
  // and flops to e4, so only the fourth score gets the 40 points.
  EXPECT_EQ(test_support::CountOf(output, "wtm="), 2) << output;  // the second position shows the pawn on e4 when flipped
  EXPECT_EQ(output.find("after_end"), std::string::npos);
  EXPECT_EQ(output.find("Illegal position"), std::string::npos);  // the blank line is no position

  const std::string missing = test_support::OutputOf([] { RunEvalSymmetryTest(RootBlock(), "/nonexistent/positions"); });
  EXPECT_EQ(missing, "file /nonexistent/positions does not exist.\n");
}

}  // namespace
