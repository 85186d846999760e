#include <gtest/gtest.h>

#include <string>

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
    iterate.iteration = 7;
    text_width = 80;
    kibitz_level = 0;
    search_modes.post_enabled = 0;
    game_progress.current_move_number = 1;
    root_candidate_count = 0;
    RootBlock()->stats.node_count = 1;  // past a noise level of 0
  }
  void TearDown() override {
    verbosity_mask = 0;
    search_limits.noise_nodes = 200000;
  }

  // A line of SAN moves from the root position for side.
  PrincipalVariation Line(Color side, std::initializer_list<const char*> moves) {
    PrincipalVariation line{};
    SearchBlock* block = RootBlock();
    int ply = 1;
    for (const char* text : moves) {
      std::string copy(text);
      Color mover = (ply & 1) ? side : side ^ 1;
      MoveWord m = ParseMoveText(block, copy.data(), ply, mover, 1, 0);
      EXPECT_NE(m, 0u) << text;
      line.line_moves[ply] = m;
      ApplyMove(block, ply, m, mover);
      ply++;
    }
    line.pathl = static_cast<uint8_t>(ply - 1);
    for (int p = ply - 1; p >= 1; p--) RetractMove(block, p, line.line_moves[p], (p & 1) ? side : side ^ 1);
    return line;
  }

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
  std::string shown = Show(ReportIteration, side, 25, line);
  EXPECT_NE(shown.find(" 7->  12.34   0.25   e4 e5 Nf3\n"), std::string::npos) << shown;
}

TEST_F(Variation, MoveNumbersWithBlackToMove) {
  Color side = SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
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
    StoreTransposition(block, ply, 1, mover, BoundExact, 0, full.line_moves[ply]);
    ApplyMove(block, ply, full.line_moves[ply], mover);
  }
  for (int ply = 4; ply >= 1; ply--) RetractMove(block, ply, full.line_moves[ply], (ply & 1) ? side : side ^ 1);
  PrincipalVariation line = full;
  line.pathl = 1;
  line.path_origin = 1;
  verbosity_mask = MessageVariation;
  search_limits.noise_nodes = 0;
  Show(ReportIteration, side, 0, line);
  // After Ng8 the first move Nf3 would repeat: the extension stops there.
  EXPECT_STREQ(last_pv_text, " Nf3 Nf6 Ng1 Ng8 <HT>");
  EXPECT_EQ(line.pathl, 4);
}

TEST_F(Variation, ReportsToTheInterfaceAndTheServer) {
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

}  // namespace
