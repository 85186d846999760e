// The engine's position shown as EPD and as its SAN move list, and positions loaded from files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "support/glue_session.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

class PositionCommands : public GlueSession {};

// The count line and the moves as epddsml writes them: a blank before each move, a new line
// (without the blank) where a move would reach column 80.
std::string MoveListText(const std::string& sorted_moves) {
  std::istringstream words(sorted_moves);
  std::vector<std::string> moves;
  for (std::string move; words >> move;) moves.push_back(move);
  if (moves.empty()) return "No moves are available.\n";
  std::string text = moves.size() == 1 ? "There is 1 move available.\n"
                                       : "There are " + std::to_string(moves.size()) + " moves available.\n";
  size_t column = 0;
  for (const std::string& move : moves) {
    // The blank counts towards the width: at column 75, `Nf3` ends at 79 and stays on the line,
    // while `Nxf3` would reach 80 and wraps.
    if (column + 1 + move.size() < 80) {
      text += " " + move;
      column += 1 + move.size();
    } else {
      text += "\n" + move;
      // A wrapped move has no blank before it, so the new line starts with the move's length
      // alone.
      column = move.size();
    }
  }
  return text + "\n";
}

TEST_F(PositionCommands, EveryWacPositionShowsItsFieldsAndChessJsMoves) {
  REQUIRE_SHARED_DATA();
  const std::string node = ChessJsNode();
  if (node.empty()) GTEST_SKIP() << "chess.js is not installed (npm install in tests/oracle; .ci/install-deps does it)";
  const std::string wac = std::string(MORVIK_DATA_DIR) + "/epd/wac.epd";
  const std::string script = OracleScripts() + "/move_lists.js";
  // The file name carries a key made from the script and the WAC file, so a list made from other
  // inputs is not taken for this one. The callback reports success only when the shell command
  // returns 0.
  const std::string lists = CachedBuildFile("wac-moves-" + ContentKey({script, wac}) + ".txt", [&](const std::string& out) {
    return RunShell(Quoted(node) + " " + Quoted(script) + " " + Quoted(wac) + " >" + Quoted(out)) == 0;
  });
  ASSERT_FALSE(lists.empty()) << "the node script failed";
  const std::vector<std::string> records = ReadLines(wac);
  const std::vector<std::string> expected = ReadLines(lists);
  ASSERT_EQ(records.size(), 299u);
  // Records and move lists are paired by index, so a missing or extra line would compare positions
  // with the wrong moves.
  ASSERT_EQ(expected.size(), records.size());
  size_t wrapped = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string fields = FourFields(records[i]);
    Run("setboard " + fields);
    ASSERT_EQ(Run("epdshow"), fields + "\n") << records[i];
    const std::string list = Run("epddsml");
    ASSERT_EQ(list, MoveListText(expected[i])) << records[i];
    // An unwrapped list has two newlines, one after the count and one after the moves; a third
    // means that the moves took a second line.
    wrapped += std::count(list.begin(), list.end(), '\n') > 2;
  }
  EXPECT_GT(wrapped, 0u);  // some lists need a second line
}

TEST_F(PositionCommands, MovelessAndSingleMovePositions) {
  // The black king is mated here and stalemated in the next position; both print the same text,
  // since only the number of legal moves matters. In the third, the queen on g5 covers g8 and g7
  // but leaves h7 free.
  Run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(Run("epddsml"), "No moves are available.\n");
  Run("setboard 7k/8/6Q1/8/8/8/8/K7 b - -");
  EXPECT_EQ(Run("epddsml"), "No moves are available.\n");
  Run("setboard 7k/8/5K2/6Q1/8/8/8/8 b - -");
  EXPECT_EQ(Run("epddsml"), "There is 1 move available.\n Kh7\n");
}

TEST_F(PositionCommands, EpdlrecLoadsOnlyAWholeLegalRecordOfTheFile) {
  // The comment operand makes this record over 6000 characters long. It must load as one record,
  // and the record after it must still be found as number 5.
  const std::string long_line = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - c0 \"" + std::string(6000, 'x') + "\";";
  const std::string file = TempPath("records.epd");
  WriteText(file, "4k3/8/8/8/8/8/8/R3K3 w Q - hmvc 7; fmvn 30;\n"
                  "8/8/8/8/8/8/8/R3K3 w Q -\n"
                  "not a record\n" +
                      long_line + "\n" + "8/8/8/3k4/8/8/8/3K4 w - -\n");
  const std::string start = Run("epdshow");
  const struct {
    std::string parameters;
    bool loaded;
    std::string shown;
  } cases[] = {
      {"0", false, ""},
      {"-3", false, ""},
      {"6", false, ""},
      {"2", false, ""},  // no black king
      {"3", false, ""},
      {"1", true, "4k3/8/8/8/8/8/8/R3K3 w Q -"},
      {"4", true, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"},
      {"5", true, "8/8/8/3k4/8/8/8/3K4 w - -"},
  };
  // Holds the position last loaded. A refused load must leave it on the board, so the failing rows
  // are checked against the start position.
  std::string shown = start;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(Run("epdlrec " + file + " " + c.parameters), c.loaded ? "" : FaultLine("epdlrec"));
    if (c.loaded) shown = c.shown + "\n";
    EXPECT_EQ(Run("epdshow"), shown);
    if (c.loaded) {
      // The move number restarts at 1 even for the first record, which gives `fmvn 30`.
      EXPECT_EQ(game.current_move_number, 1);
      // A loaded position has to be kept as the game's start; an empty string here goes with the
      // standard starting position.
      EXPECT_NE(game.initial_fen[0], '\0');
    }
  }
  EXPECT_EQ(Run("epdlrec " + file + "-missing 1"), FaultLine("epdlrec"));
  std::remove(file.c_str());
}

TEST_F(PositionCommands, ALoadedPositionStartsTheGameThatPgnShows) {
  const std::string file = TempPath("record.epd");
  WriteText(file, "4k3/8/8/8/8/8/4P3/4K3 b - - fmvn 52;\n");
  Run("epdlrec " + file + " 1");
  EXPECT_EQ(game.current_move_number, 1);
  EXPECT_EQ(game.side_to_move, black);
  const std::string pgn = Run("epddpgn");
  // The FEN tag ends in `0 1` although the record says `fmvn 52`: only the four position fields
  // reach the PGN, and the counters start afresh.
  EXPECT_NE(pgn.find("[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("\n\n*\n\n"), std::string::npos) << pgn;
  std::remove(file.c_str());
}

}  // namespace
