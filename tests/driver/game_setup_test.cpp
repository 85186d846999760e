/*
 * Exercises the ways a position gets set up and saved: setboard, a bare FEN line, savepos, flip,
 * flop and a direct LoadStartPosition. The engine state is global, so the fixture resets it before
 * each test, and the checks read it back as text from PositionText or straight from the state
 * structs. Much of the file follows game.initial_fen, the saved start position: an accepted
 * setboard writes it, and a refused one falls back to it. When that text is itself bad, the
 * standard array takes over.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/commands/handlers.h"
#include "driver/game_setup.h"
#include "driver/state.h"
#include "search/iterate.h"
#include "search/records.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

using test_support::CommandOutput;
using test_support::OutputOf;
using test_support::PositionText;

const char kStartText[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// What a refused set-up prints after its own messages.
std::string Refused(const std::string& messages, const std::string& placement) {
  // The quoted part differs by route: setboard reports only the placement field, while
  // LoadStartPosition reports the whole saved text, so callers pass whichever applies.
  return messages + "bad string = \"" + placement + "\"\nIllegal position, using normal initial chess position\n";
}

// "setboard" with the fields of fen; what it printed.
std::string SetBoard(const std::string& fen) {
  return CommandOutput(RunSetboardCommand, "setboard " + fen, nullptr, RootBlock());
}

class GameSetup : public testing::Test {
 protected:
  void SetUp() override { test_support::ResetEngineState(); }
};

TEST_F(GameSetup, RefusedTextsFallBackToTheStartPosition) {
  // The third text is refused for its side to move: the rook on e1 looks up the open e-file at the
  // king on e8 while White is on move, so Black would have left its king in check.
  const struct {
    const char* fen;
    std::string output;
  } cases[] = {
      {"8/8/8/8/8/8/8/8 w - -",
       Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8")},
      {"4k3", Refused("side to move is bad\nillegal position, no white king\n", "4k3")},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -", Refused("ERROR side not on move is in check!\n", "4k3/8/8/8/8/8/8/4R1K1")},
  };
  for (const auto& c : cases) {
    // A refused set-up loads and saves a start position, so each case gets a fresh state and does
    // not depend on what the case before it saved.
    test_support::ResetEngineState();
    EXPECT_EQ(SetBoard(c.fen), c.output) << c.fen;
    EXPECT_EQ(PositionText(), kStartText) << c.fen;
  }
}

TEST_F(GameSetup, SetBoardKeepsThePositionAsStartAndResetsTheGame) {
  // Non-zero marks, so that a field the set-up forgets to reset still shows its mark in the checks
  // below. The move number goes back to 1, the others to 0.
  game_progress.current_move_number = 17;
  game.ponder_move = 1234;
  game.game_ended = 1;
  game_progress.last_mate_value = 5;
  game_progress.engine_moves_since_book = 9;
  prior_pv.pathl = 7;
  prior_pv.path_iteration = 3;
  RootBlock()->lines.killer_moves[3][1] = 99;
  RootBlock()->repetition.repetition_keys[white][2] = 42;
  RootBlock()->repetition.repetition_count[white] = 4;
  EXPECT_EQ(SetBoard("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), "");
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 1);
  EXPECT_EQ(game.ponder_move, 0u);
  EXPECT_EQ(game.game_ended, 0);
  EXPECT_EQ(game_progress.last_mate_value, 0);
  EXPECT_EQ(game_progress.engine_moves_since_book, 0);
  EXPECT_EQ(prior_pv.pathl, 0);
  EXPECT_EQ(prior_pv.path_iteration, 0);
  EXPECT_EQ(RootBlock()->lines.killer_moves[3][1], 0u);
  EXPECT_EQ(RootBlock()->repetition.repetition_keys[white][2], 0u);
  EXPECT_EQ(RootBlock()->repetition.repetition_count[white], 0);
  EXPECT_STREQ(game.initial_fen, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");

  // The saved text is the start position from now on.
  SetBoard("4k3/8/8/8/8/8/8/4K3 w - -");
  // The saved text is not the typed one: without castling rights that field comes out empty, which
  // leaves two blanks after the side to move. With rights, as in the text above, both forms agree.
  EXPECT_STREQ(game.initial_fen, "4k3/8/8/8/8/8/8/4K3 w  - -");
  LoadStartPosition(RootBlock());
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K3 w  - -");

  // A refused set-up falls back to the saved start position, which is saved again.
  EXPECT_EQ(SetBoard("8/8/8/8/8/8/8/8 b - -"),
            Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8"));
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K3 w  - -");
  EXPECT_STREQ(game.initial_fen, "4k3/8/8/8/8/8/8/4K3 w  - -");
}

TEST_F(GameSetup, ABareFenLineIsASetboard) {
  EXPECT_EQ(CommandOutput(RunBareFenLine, "4k3/8/8/8/8/8/8/4K2R w K -", nullptr, RootBlock()), "");
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K2R w K -");
  // While this flag is set the line must be answered with CommandNotNow and the board left alone.
  // The text sent differs from the position on the board, and result starts as CommandDone, so an
  // accepted line would fail both checks.
  search_modes.searching_ponder = true;
  CommandResult result = CommandDone;
  CommandOutput(RunBareFenLine, kStartText, &result, RootBlock());
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K2R w K -");
}

TEST_F(GameSetup, BadSavedStartPositionFallsBackToTheStandardArray) {
  // Written straight into the buffer, because setboard would refuse this text and never save it.
  std::snprintf(game.initial_fen, sizeof(game.initial_fen), "%s", "8/8/8/8/8/8/8/8 w - -");
  EXPECT_EQ(OutputOf([] { LoadStartPosition(RootBlock()); }),
            Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8 w - -"));
  EXPECT_EQ(PositionText(), kStartText);
  // Loading drops the bad saved text instead of saving the standard array in its place.
  EXPECT_STREQ(game.initial_fen, "");

  // A bad FEN on top of a bad saved text ends in the standard array too.
  std::snprintf(game.initial_fen, sizeof(game.initial_fen), "%s", "4k3/8/8/8/8/8/8/4K3 w KQ -");
  SetBoard("8/8 w");
  EXPECT_EQ(PositionText(), kStartText);
  // Unlike the direct load above, which leaves the text empty, setboard saves the position it ends
  // up with, here the standard array.
  EXPECT_STREQ(game.initial_fen, kStartText);
}

TEST_F(GameSetup, SaveposWritesSetboardLines) {
  // Without a file name the position goes to the output. The file form below carries an extra exit
  // line.
  EXPECT_EQ(CommandOutput(RunSaveposCommand, {"savepos"}, nullptr, RootBlock()),
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nFEN save complete.\n");

  // Black's pawn on d5 has White's pawn on e5 beside it, so the en passant square d6 is a real
  // capture and has to survive the saving.
  SetBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  const std::string path = testing::TempDir() + "savepos_test.txt";
  EXPECT_EQ(CommandOutput(RunSaveposCommand, {"savepos", path.c_str()}, nullptr, RootBlock()), "FEN save complete.\n");
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), "setboard 4k3/8/8/3pP3/8/8/8/4K3 w  - d6\nexit\n");
  std::remove(path.c_str());

  EXPECT_EQ(CommandOutput(RunSaveposCommand, {"savepos", "/no/such/folder/pos.txt"}, nullptr, RootBlock()),
            "unable to open /no/such/folder/pos.txt for write.\n");
}

TEST_F(GameSetup, FlipHandsTheMoveToTheOtherSide) {
  // Flip mirrors the ranks and swaps the colours: White's pawn on e5 becomes Black's on e4,
  // Black's on d5 becomes White's on d4, and d6 turns into d3. The rights swap owners too, so Kq
  // becomes Qk.
  SetBoard("r3k2r/pp3ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6");
  CommandOutput(RunFlipCommand, {"flip"}, nullptr, RootBlock());
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(PositionText(), "r3k2r/ppp2ppp/8/8/3Pp3/8/PP3PPP/R3K2R b Qk d3");
  CommandOutput(RunFlopCommand, {"flop"}, nullptr, RootBlock());
  // Flop must leave the move where it is: Black got it from the flip and keeps it.
  EXPECT_EQ(game.side_to_move, black);
}

}  // namespace
