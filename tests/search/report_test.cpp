/*
 * Drives ShowVariation and PublishSearchInfo with prepared search results and compares what
 * reaches stdout, or the text left in last_pv_text, with exact strings. The Variation fixture
 * turns SAN texts into a PrincipalVariation by making the moves on the root block and taking them
 * back, then captures the printed report. The output depends on engine globals such as
 * verbosity_mask, kibitz_level and search_modes, so these have to be set before the call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "notation/movetext.h"
#include "search/iterate.h"
#include "search/report.h"
#include "search/time.h"
#include "support/engine_fixture.h"
#include "support/captured_stdout.h"

namespace {

using namespace test_support;

class Variation : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    iterate.pv_output_on = 0;
    // Shows up as the leading " 7->" of a printed variation.
    iterate.iteration = 7;
    text_width = 80;
    kibitz_level = 0;
    search_modes.post_enabled = 0;
    game_progress.current_move_number = 1;
    root_candidate_count = 0;
    RootBlock()->stats.node_count = 1;  // past a noise level of 0
  }
  void TearDown() override {
    // Both are globals that outlive the fixture, so a changed value would reach the tests that run
    // next.
    verbosity_mask = 0;
    search_limits.noise_nodes = 200000;
  }

  // A line of SAN moves from the root position for side.
  PrincipalVariation Line(Color side, std::initializer_list<const char*> moves) {
    // Slot 0 stays zero: moves are stored by ply, starting at 1.
    PrincipalVariation line{};
    SearchBlock* block = RootBlock();
    int ply = 1;
    for (const char* text : moves) {
      // ParseMoveText gets a writable buffer, so the literal is copied first.
      std::string copy(text);
      Color mover = (ply & 1) ? side : side ^ 1;
      MoveWord m = ParseMoveText(block, copy.data(), ply, mover, 1, 0);
      EXPECT_NE(m, 0u) << text;
      line.line_moves[ply] = m;
      // The next text is read in the position after this move, so the move has to be on the board
      // by then.
      ApplyMove(block, ply, m, mover);
      ply++;
    }
    // The loop leaves ply one past the last move: three moves end with ply 4 and a length of 3.
    line.pathl = static_cast<uint8_t>(ply - 1);
    // Moves come off in reverse order, which brings the block back to the root position for the
    // report that follows.
    for (int p = ply - 1; p >= 1; p--) RetractMove(block, p, line.line_moves[p], (p & 1) ? side : side ^ 1);
    return line;
  }

  // Fixes the elapsed time at 1234, printed as 12.34. The line goes in by pointer, so a caller can
  // read its length after the report.
  std::string Show(SearchReportKind kind, Color side, int value, PrincipalVariation& line) {
    return test_support::OutputOf([&] { ShowVariation(RootBlock(), kind, side, 1234, value, &line); });
  }
};

TEST_F(Variation, QuietBeforeTheNoiseLevelButTextKept) {
  Color side = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  PrincipalVariation line = Line(side, {"e4", "e5", "Nf3"});
  verbosity_mask = MessageVariation;
  search_limits.noise_nodes = 1000000;
  RootBlock()->stats.node_count = 10;
  EXPECT_EQ(Show(ReportIteration, side, 25, line), "");
  EXPECT_STREQ(last_pv_text, " e4 e5 Nf3");
  search_limits.noise_nodes = 0;
  // The same call with the limit at 0 prints: 1234 centiseconds and a score of 25 come out as
  // 12.34 and 0.25.
  std::string shown = Show(ReportIteration, side, 25, line);
  EXPECT_NE(shown.find(" 7->  12.34   0.25   e4 e5 Nf3\n"), std::string::npos) << shown;
}

TEST_F(Variation, MoveNumbersWithBlackToMove) {
  Color side = SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  // Black moves first, so move 12 opens with "12. ..." and the number rises to 13 at White's Nf3;
  // the Nf6 after it gets none.
  game_progress.current_move_number = 12;
  PrincipalVariation line = Line(side, {"Nc6", "Nf3", "Nf6"});
  verbosity_mask = MessageVariation | MessageMoveNumbers;
  search_limits.noise_nodes = 0;
  Show(ReportIteration, side, 0, line);
  EXPECT_STREQ(last_pv_text, " 12. ... Nc6 13. Nf3 Nf6");
}

TEST_F(Variation, LongLinesWrapAtTheWidthWithAnIndent) {
  Color side = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  PrincipalVariation line =
      Line(side, {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8", "Nh3", "Nh6", "Ng1", "Ng8"});
  verbosity_mask = MessageVariation;
  search_limits.noise_nodes = 0;
  std::string shown = Show(ReportIteration, side, 0, line);
  // The text (without its first blank) breaks at the first blank at or after its 34th character.
  std::string text = std::string(last_pv_text).substr(1);
  // Each move takes three letters and a blank, so blanks stand at 3, 7, 11 and so on. The first
  // one from 34 on is at 35, which leaves nine moves on the first row and three on the second.
  size_t cut = text.find(' ', 34);
  ASSERT_NE(cut, std::string::npos);
  EXPECT_NE(shown.find(text.substr(0, cut) + "\n" + std::string(36, ' ') + text.substr(cut + 1) + "\n"),
            std::string::npos)
      << shown;
}

TEST_F(Variation, LineEndingInATableHitIsExtendedUntilItRepeats) {
  Color side = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  PrincipalVariation full = Line(side, {"Nf3", "Nf6", "Ng1", "Ng8"});
  SearchBlock* block = RootBlock();
  // The table holds the whole cycle; the line itself stops after its first move.
  for (int ply = 1; ply <= 4; ply++) {
    Color mover = (ply & 1) ? side : side ^ 1;
    // Stored before the move is made, so the entry belongs to the position the move is played
    // from; a lookup there then yields this move.
    StoreTransposition(block, ply, 1, mover, BoundExact, 0, full.line_moves[ply]);
    ApplyMove(block, ply, full.line_moves[ply], mover);
  }
  for (int ply = 4; ply >= 1; ply--) RetractMove(block, ply, full.line_moves[ply], (ply & 1) ? side : side ^ 1);
  PrincipalVariation line = full;
  // The copied moves after Nf3 are still in line_moves, but a length of 1 puts them outside the
  // line.
  line.pathl = 1;
  line.path_origin = 1;
  verbosity_mask = MessageVariation;
  search_limits.noise_nodes = 0;
  Show(ReportIteration, side, 0, line);
  // After Ng8 the first move Nf3 would repeat: the extension stops there.
  EXPECT_STREQ(last_pv_text, " Nf3 Nf6 Ng1 Ng8 <HT>");
  // The extension is written back into the caller's line, whose length grows from 1 to 4.
  EXPECT_EQ(line.pathl, 4);
}

TEST_F(Variation, ReportsToTheInterfaceAndTheServer) {
  // Rows pair one output channel with a report kind. The kibitz rate is nodes per second from
  // centiseconds: 5001 * 100 / 1234 gives 405. At level 5 the limit is exclusive, so 5000 nodes
  // print nothing and 5001 do.
  struct Case {
    const char* name;
    int kibitz;
    bool post;
    SearchReportKind kind;
    uint64_t nodes;
    const char* text;
    const char* expected;
  } cases[] = {
      {"thinking line", 0, true, ReportIteration, 8000, " e4 e5", "\t 9     25    1234   8000  e4 e5\n"},
      {"book text shows its list", 0, true, ReportPlainText, 10, "book moves (e4, d4)", "\t 9     25    1234     10  (e4, d4)\n"},
      {"kibitz level 5 is quiet for small searches", 5, false, ReportIteration, 5000, " e4", ""},
      {"kibitz level 5 after 5000 nodes", 5, false, ReportIteration, 5001, " e4", "kibitz d9-> 405/s 12.34 +0.25  e4 \n"},
      {"plain text at level 4 regardless of nodes", 4, false, ReportPlainText, 1, "hello", "kibitz hello\n"},
  };
  for (const Case& c : cases) {
    // Both switches are set for every row, so none inherits an output turned on by the row before.
    kibitz_level = c.kibitz;
    search_modes.post_enabled = c.post;
    EXPECT_EQ(test_support::OutputOf([&] { PublishSearchInfo(c.kind, white, 9, 1234, 25, c.nodes, 0, c.text); }),
              c.expected)
        << c.name;
  }
  // The thinking line's score is the engine's own view, also when it plays Black.
  search_modes.post_enabled = 1;
  EXPECT_EQ(test_support::OutputOf([] { PublishSearchInfo(ReportIteration, black, 9, 1234, 25, 8000, 0, " e5"); }),
            "\t 9     25    1234   8000  e5\n");
  kibitz_level = 0;
  search_modes.post_enabled = 0;
}

// The score field of a thinking line, and the line after the node count.
std::pair<int, std::string> ThinkingFields(const std::string& printed) {
  int depth = 0, score = 0, time = 0, used = 0;
  unsigned long long nodes = 0;
  // %n is not counted in the result of sscanf, so 4 means all numbers were read. Otherwise the
  // whole text is returned, which makes it visible in the failed comparison.
  if (std::sscanf(printed.c_str(), "%d %d %d %llu%n", &depth, &score, &time, &nodes, &used) < 4) return {0, printed};
  return {score, printed.substr(static_cast<size_t>(used))};
}

TEST_F(Variation, InterfaceThinkingLinesCountMatesFromOneHundredThousand) {
  // With d as the distance from MateValue, a win shows 100000 plus half of d, so MateValue - 4
  // gives 100002. A loss uses half of d - 1, so -(MateValue - 5) gives -100002. MateThreshold
  // itself and InfiniteScore pass through unchanged.
  const struct {
    int value, xboard_score;
  } cases[] = {
      {MateValue - 2, 100001},         {MateValue - 4, 100002},   {MateThreshold + 1, 100150},
      {MateThreshold, MateThreshold},  {-(MateValue - 1), -100000}, {-(MateValue - 3), -100001},
      {-(MateValue - 5), -100002},     {-(MateThreshold + 1), -100149}, {-MateThreshold, -MateThreshold},
      {25, 25},                        {InfiniteScore, InfiniteScore},
  };
  search_modes.post_enabled = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (int xboard : {1, 0}) {
      search_modes.xboard_mode = xboard;
      testing::internal::CaptureStdout();
      PublishSearchInfo(ReportIteration, white, 9, 1234, c.value, 8000, 0, " e4 e5");
      const auto [score, line] = ThinkingFields(testing::internal::GetCapturedStdout());
      // The console keeps the engine's own numbers.
      EXPECT_EQ(score, xboard ? c.xboard_score : c.value) << xboard;
      EXPECT_EQ(line, "  e4 e5\n");
    }
  }
  // Kibitz lines keep the engine's own mate text in xboard mode too.
  search_modes.xboard_mode = 1;
  search_modes.post_enabled = 0;
  kibitz_level = 5;
  testing::internal::CaptureStdout();
  // 8000 nodes in 12.34 seconds make 648 per second, and four half-moves from MateValue read as
  // Mat02.
  PublishSearchInfo(ReportIteration, white, 9, 1234, MateValue - 4, 8000, 0, " e4");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "kibitz d9-> 648/s 12.34 Mat02  e4 \n");
  kibitz_level = 0;
  search_modes.xboard_mode = 0;
}

TEST_F(Variation, PonderingLinesToAnInterfaceStartWithTheExpectedMove) {
  // The ponder search starts after the opponent's expected move, so that move is put in front with
  // its own number. For Black to move at 2, White's Nc3 is also move 2 and replaces the "..."; for
  // White to move at 2, Black's e5 belongs to move 1 and needs "1. ...".
  const struct {
    const char* name;
    int xboard, analysis, numbers;
    Color side;  // the engine's, to move at the root of the ponder search
    int move_number;
    const char* expected_move;
    const char* text;
    const char* shown;
  } cases[] = {
      {"White's move expected", 1, 0, 1, black, 2, "Nc3", " 2. ... Nf6 3. Nf3", "  2. Nc3 Nf6 3. Nf3\n"},
      {"White's move, fail-high text", 1, 0, 1, black, 2, "Nc3", " 2. ... Nf6!!", "  2. Nc3 Nf6!!\n"},
      {"Black's move expected", 1, 0, 1, white, 2, "e5", " 2. Nf3 Nc6", "  1. ... e5 2. Nf3 Nc6\n"},
      {"without move numbers", 1, 0, 0, white, 2, "e5", " Nf3 Nc6", "  e5 Nf3 Nc6\n"},
      {"none expected", 1, 0, 1, white, 2, "none", " 2. Nf3", "  2. Nf3\n"},
      {"analysis", 1, 1, 1, white, 2, "e5", " 2. Nf3", "  2. Nf3\n"},
      {"console", 0, 0, 1, white, 2, "e5", " 2. Nf3", "  2. Nf3\n"},
  };
  search_modes.post_enabled = 1;
  search_modes.searching_ponder = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    search_modes.xboard_mode = c.xboard;
    search_modes.analysis_mode = c.analysis;
    verbosity_mask = c.numbers ? MessageMoveNumbers : 0;
    game_progress.current_move_number = c.move_number;
    std::snprintf(game_progress.hint_text, sizeof game_progress.hint_text, "%s", c.expected_move);
    testing::internal::CaptureStdout();
    PublishSearchInfo(ReportIteration, c.side, 9, 1234, 25, 8000, 0, c.text);
    EXPECT_EQ(ThinkingFields(testing::internal::GetCapturedStdout()).second, c.shown);
  }
  // The fixture's own SetUp and TearDown bodies do not touch the ponder, analysis and xboard
  // switches or the hint, so they are cleared here.
  search_modes.searching_ponder = 0;
  search_modes.analysis_mode = 0;
  search_modes.xboard_mode = 0;
  search_modes.post_enabled = 0;
  game_progress.hint_text[0] = 0;
}

}  // namespace
