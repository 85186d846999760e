// The toolkit replays the shared collections as pgn-extract reads them, and pgn-extract reads
// the toolkit's PGN back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "epd/game.h"
#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

// A marker's index in the kit's table is its termination code. A text that matches no marker
// counts as unterminated.
int16_t TerminationOf(const std::string& result) {
  for (int16_t t = 0; t < kTerminationCount; ++t)
    if (result == kit_termination_markers[t]) return t;
  return kGameUnterminated;
}

// Each game is replayed from SAN with the position checked after every move, and is recorded into
// an EPDGame on the way. The formatted games are then joined into one PGN, which pgn-extract turns
// back into positions for a second comparison with the fixture.
TEST(OracleReplay, EveryGameReplaysAndComesBackFromPgnExtract) {
  GameFixture fixture;
  const std::string why = LoadGameFixture(&fixture);
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(fixture.positions.size(), 848u);
  ASSERT_EQ(fixture.moves.size(), fixture.positions.size());

  PrepareKit();
  std::string pgn;
  size_t replayed = 0;
  for (size_t g = 0; g < fixture.positions.size(); ++g) {
    const std::vector<std::string>& positions = fixture.positions[g];
    const std::vector<std::string>& moves = fixture.moves[g];
    // positions[0] stands before the first move and positions[i + 1] after moves[i], so a game of
    // 3 moves has 4 positions.
    ASSERT_EQ(positions.size(), moves.size() + 1) << "game " << g;
    EPDResetPosition();
    // EPDMatchSAN looks a text up among the moves in the current list, so the list has to be built
    // after the reset and again after each executed move.
    EPDBuildMoveList();
    ASSERT_EQ(KitText(), FourFields(positions[0])) << "game " << g;
    EPDGame* game = EPDNewGame();
    for (size_t i = 0; i < moves.size(); ++i) {
      const EPDMove* move = EPDMatchSAN(moves[i].c_str());
      ASSERT_NE(move, nullptr) << "game " << g << " move " << moves[i];
      EXPECT_EQ(Spelled(move), moves[i]) << "game " << g;
      // The move points into the current list, so it is recorded and executed before
      // EPDBuildMoveList makes the list for the next position.
      EPDRecordPlayedMove(game, move);
      EPDExecuteUpdate(move);
      EPDForgetHistory();
      EPDBuildMoveList();
      ASSERT_EQ(KitText(), FourFields(positions[i + 1])) << "game " << g << " after " << moves[i];
      ++replayed;
    }
    EPDSetTermination(game, TerminationOf(fixture.results[g]));
    EPDSetTag(game, EPDTagIndex("Result"), fixture.results[g].c_str());
    EPDSetTag(game, EPDTagIndex("Event"), ("game " + std::to_string(g)).c_str());
    pgn += TakeText(EPDFormatGame(game));
    EPDDropGame(game);
  }
  // Each game has one position more than it has moves, so moves plus games must give the fixture's
  // total.
  EXPECT_EQ(replayed + fixture.positions.size(), fixture.position_count);

  const std::string ours = TempPath("games.pgn"), back = TempPath("back.epd"), errors = TempPath("errors.txt");
  WriteText(ours, pgn);
  // Standard error goes to a file of its own, because a complaint there must fail the test even
  // when the exit status is 0.
  ASSERT_EQ(RunShell(Quoted(PgnExtract()) + " -Wepd -s -o " + Quoted(back) + " " + Quoted(ours) + " 2>" +
                     Quoted(errors)),
            0);
  EXPECT_EQ(ReadText(errors), "") << "pgn-extract complained about the toolkit's PGN";
  std::vector<std::string> expected, got;
  for (const std::vector<std::string>& game : fixture.positions)
    for (const std::string& line : game) expected.push_back(FourFields(line));
  // Blank lines in the output are skipped, and both sides are cut to four fields, so move clocks
  // play no part in the comparison.
  for (const std::string& line : ReadLines(back))
    if (!line.empty()) got.push_back(FourFields(line));
  EXPECT_EQ(got, expected);
  for (const std::string& path : {ours, back, errors}) std::remove(path.c_str());
}

// A quote and a backslash inside a tag value each need a backslash before them in PGN, so a"b\c
// has to stand in the file as a\"b\\c and come out of pgn-extract in that same form.
TEST(OracleReplay, PgnExtractReadsEscapedTagValuesAsWritten) {
  const std::string tool = PgnExtract();
  if (tool.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  PrepareKit();
  EPDGame* game = EPDNewGame();
  EPDSetTag(game, EPDTagIndex("White"), "a\"b\\c");
  EPDSetTag(game, EPDTagIndex("Black"), "plain");
  // No reset or list building comes before this, so PrepareKit itself has to leave the start array
  // with its moves listed.
  const EPDMove* move = EPDMatchSAN("e4");
  ASSERT_NE(move, nullptr);
  EPDRecordPlayedMove(game, move);
  const std::string ours = TempPath("tags.pgn"), back = TempPath("back.pgn"), errors = TempPath("errors.txt");
  WriteText(ours, TakeText(EPDFormatGame(game)));
  EPDDropGame(game);
  ASSERT_EQ(RunShell(Quoted(tool) + " -s -o " + Quoted(back) + " " + Quoted(ours) + " 2>" + Quoted(errors)), 0);
  EXPECT_EQ(ReadText(errors), "");
  const std::string text = ReadText(back);
  EXPECT_NE(text.find("[White \"a\\\"b\\\\c\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("1. e4"), std::string::npos) << text;
  for (const std::string& path : {ours, back, errors}) std::remove(path.c_str());
}

}  // namespace
