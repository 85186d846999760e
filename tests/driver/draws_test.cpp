// Resignation and draw offers after the engine's searches, the game-end commands, and the
// pass that changes the side to move.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/draws.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

// One scripted run of searches with the state it starts from. The values are fed in one after
// another, so a case can show how the counters build up and where they start again.
struct WeighCase {
  const char* name;
  const char* fen;          // nullptr: the standard start position
  int increment;            // centiseconds
  int opponent_clock;       // centiseconds
  int moves_since_book;
  int engine_white;
  std::vector<int> values;  // one per search, from the engine's point of view
  std::string printed;      // everything the searches' decisions printed (xboard mode)
  int offered;              // engine_offered_draw after the last search
};

std::string RunWeighCase(const WeighCase& c) {
  test_support::ResetEngineState();
  // Must come before side_to_move is set below, because the engine's colour decides the side to
  // move here, not the FEN.
  if (c.fen) game.side_to_move = test_support::SetUpFen(c.fen);
  // Default settings: resign on the fifth lost score in a row, with offers enabled.
  resign_draw = ResignDrawSettings{};
  search_modes.xboard_mode = 1;
  search_modes.ics_mode = 0;
  time_control.move_increment = c.increment;
  time_control.opponent_clock = c.opponent_clock;
  game_progress.engine_moves_since_book = c.moves_since_book;
  game.engine_plays_white = c.engine_white;
  game.side_to_move = c.engine_white ? white : black;
  // Makes 0 the score of a draw for both sides, which the drawn-score cases count from.
  side_draw_value[black] = side_draw_value[white] = 0;
  verbosity_mask = 0xF40;  // as in xboard mode
  // Capturing begins after the setup, so the text holds nothing but what the decisions print.
  test_support::CapturedStdout captured;
  for (int value : c.values) WeighDrawOfferAndResignation(RootBlock(), value);
  search_modes.xboard_mode = 0;
  return captured.Text();
}

// A score counts as lost below -900, so -901 counts and -900 clears the run. A score counts as
// drawn within 1 of the draw value. Either run needs five in a row, and one score outside it means
// starting again.
TEST(WeighDrawOfferAndResignation, CountsRunsOfLostAndDrawnScores) {
  const std::string resign_white = "tellics resign\n0-1 {White resigns}\n";
  const std::string resign_black = "tellics resign\n1-0 {Black resigns}\n";
  const std::string offer = "offer draw\n";
  // Both are mate scores against the engine. The one nearer the end of the range counts as lost,
  // the other clears the run, so a distant mate alone doesn't lead to resigning.
  const int far_mate = -32700, near_mate = -32760;
  // Several cases sit on either side of a limit: 3000 against 2999 on the opponent's clock without
  // an increment, and 4 against 3 moves since the book. With nine drawn scores the fifth makes the
  // offer and the other four are too few for another, so one offer is printed and the flag ends at
  // 0. The cases with bare minor pieces need no run at all, but do need a drawn score.
  const WeighCase cases[] = {
      {"five lost scores with an increment resign on the fifth", nullptr, 300, 100, 10, 1,
       {-901, -950, -2000, -901, -5000}, resign_white, 0},
      {"four are not enough", nullptr, 300, 100, 10, 1, {-901, -901, -901, -901}, "", 0},
      {"-900 in between starts the count again", nullptr, 300, 100, 10, 1,
       {-901, -901, -901, -901, -900, -901, -901, -901, -901}, "", 0},
      {"engine playing Black resigns with Black's text", nullptr, 0, 3000, 10, 0,
       {-901, -901, -901, -901, -901}, resign_black, 0},
      {"no increment and the opponent below 30 seconds: nothing is counted", nullptr, 0, 2999, 10, 1,
       {-901, -901, -901, -901, -901, -901}, "", 0},
      {"a mate found far away resets the count", nullptr, 300, 100, 10, 1,
       {-901, -901, -901, -901, far_mate, -901}, "", 0},
      {"a near mate counts", nullptr, 300, 100, 10, 1, {near_mate, near_mate, -901, near_mate, near_mate}, resign_white,
       0},
      {"five drawn scores offer a draw", nullptr, 300, 100, 4, 1, {0, 1, -1, 0, 1}, offer, 1},
      {"a score two away from the draw breaks the run", nullptr, 300, 100, 4, 1, {0, 0, 0, 0, 2, 0}, "", 0},
      {"drawn scores right after the book are not counted", nullptr, 300, 100, 3, 1, {0, 0, 0, 0, 0, 0}, "", 0},
      {"the count starts again after an offer", nullptr, 300, 100, 4, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, offer, 0},
      {"bishop and knight against two bishops: an offer at once", "4k3/8/8/3bb3/8/8/8/2BNK3 w - -", 0, 0, 0, 1, {0},
       offer, 1},
      {"the same ending at another score: none", "4k3/8/8/3bb3/8/8/8/2BNK3 w - -", 0, 0, 0, 1, {25}, "", 0},
      {"rook against rook: none", "4k2r/8/8/8/8/8/8/R3K3 w - -", 0, 0, 0, 1, {0}, "", 0},
      {"a pawn on the board: none", "4k3/8/8/3bb3/8/8/P7/2BNK3 w - -", 0, 0, 0, 1, {0}, "", 0},
  };
  for (const WeighCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWeighCase(c), c.printed);
    EXPECT_EQ(game.engine_offered_draw, c.offered);
  }
}

// Uses the ending that brings an immediate offer in the table above, so the switch is the one
// thing that can hold it back.
TEST(WeighDrawOfferAndResignation, OfferIsNotMadeWhenOffersAreOff) {
  test_support::ResetEngineState();
  game.side_to_move = test_support::SetUpFen("4k3/8/8/3bb3/8/8/8/2BNK3 w - -");
  resign_draw = ResignDrawSettings{};
  resign_draw.draw_offers_enabled = 0;
  search_modes.xboard_mode = 1;
  side_draw_value[white] = 0;
  game.side_to_move = white;
  test_support::CapturedStdout captured;
  WeighDrawOfferAndResignation(RootBlock(), 0);
  search_modes.xboard_mode = 0;
  EXPECT_EQ(captured.Text(), "");
  EXPECT_EQ(game.engine_offered_draw, 0);
}

// Runs one line through the interpreter; returns what it printed.
std::string RunLine(const char* line) {
  // The interpreter reads its line from this shared buffer rather than from an argument, so the
  // text is copied there first.
  std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
  test_support::CapturedStdout captured;
  EXPECT_EQ(ExecuteCommand(RootBlock()), CommandDone) << line;
  return captured.Text();
}

// The steps share one game state and run in order: a setting made by one line is what the next
// line starts from.
TEST(GameEndCommands, DrawResignAndResultAnswerAsTheirWordsSay) {
  test_support::ResetEngineState();
  resign_draw = ResignDrawSettings{};
  verbosity_mask = 0xCFF;

  // Without an offer from the engine, "draw" just records the opponent's offer and the result
  // stays open. With one standing, the same word accepts it and ends the game.
  game.engine_offered_draw = 0;
  EXPECT_EQ(RunLine("draw"), "");
  EXPECT_EQ(game.opponent_offered_draw, 1);
  EXPECT_STREQ(game.game_result, "*");
  game.engine_offered_draw = 1;
  EXPECT_EQ(RunLine("draw"), "1/2-1/2 {Draw agreed}\n");
  EXPECT_STREQ(game.game_result, "1/2-1/2");

  EXPECT_EQ(RunLine("draw decline"), "decline draw offers\n");
  EXPECT_EQ(resign_draw.draw_acceptance_enabled, 0);
  EXPECT_EQ(RunLine("draw accept"), "accept draw offers\n");
  EXPECT_EQ(resign_draw.draw_acceptance_enabled, 1);
  EXPECT_EQ(RunLine("draw nooffer"), "do not offer draws\n");
  EXPECT_EQ(resign_draw.draw_offers_enabled, 0);
  EXPECT_EQ(RunLine("draw offer"), "offer draws\n");
  // The option must match as a whole word; "offers" isn't taken for "offer".
  EXPECT_EQ(RunLine("draw offers"), "usage: draw accept|decline|offer|nooffer\n");

  // The threshold is typed as a positive number and applied as a negative score. Giving it alone
  // keeps the repeat count, so "resign 8" still says 3 moves. Zero or a word that isn't a number
  // turns resigning off.
  EXPECT_EQ(RunLine("resign 7 3"), "resign after 3 consecutive moves with score < -7.\n");
  EXPECT_EQ(resign_draw.resign_threshold, 7);
  EXPECT_EQ(resign_draw.resign_repeat, 3);
  EXPECT_EQ(RunLine("resign 8"), "resign after 3 consecutive moves with score < -8.\n");
  EXPECT_EQ(RunLine("resign 0"), "disabled resignations.\n");
  EXPECT_EQ(RunLine("resign x"), "disabled resignations.\n");
  // A bare "resign" is the opponent giving up, so the engine's side wins: 1-0 when it plays White.
  game.engine_plays_white = 1;
  EXPECT_EQ(RunLine("resign"), "result 1-0\n");
  EXPECT_STREQ(game.game_result, "1-0");
  game.engine_plays_white = 0;
  EXPECT_EQ(RunLine("resign"), "result 0-1\n");
  EXPECT_STREQ(game.game_result, "0-1");

  EXPECT_EQ(RunLine("result 1/2-1/2 {Draw by repetition}"), "");
  EXPECT_STREQ(game.game_result, "1/2-1/2");
  EXPECT_EQ(RunLine("result 1-0"), "");
  EXPECT_STREQ(game.game_result, "1-0");
  // An open result doesn't erase one already recorded, and neither does the command without an
  // argument.
  EXPECT_EQ(RunLine("result *"), "");
  EXPECT_STREQ(game.game_result, "1-0");
  EXPECT_EQ(RunLine("result"), "");
  EXPECT_STREQ(game.game_result, "1-0");
}

std::string Slot(int slot) {
  char text[11] = "";
  // Each half-move takes ten bytes, nine for the right-aligned move and one for the newline, so
  // slot n starts at byte 10 * n. White's move at move m is in slot 2 * (m - 1) and Black's in the
  // one after.
  std::fseek(game_history_stream, 10L * slot, SEEK_SET);
  // At the end of the file fewer bytes come back, and the string is built from that count.
  size_t got = std::fread(text, 1, 10, game_history_stream);
  return std::string(text, got);
}

// A pass hands the move to the other side and is stored like a move. A second pass straight after
// it undoes the first one, so two in a row restore the side to move and the move number.
TEST(RecordPassMove, WritesThePassAndTakesItBackWhenRepeated) {
  test_support::ResetEngineState();
  // The shared history stream is replaced by a temporary file and put back at the end, so the test
  // writes to no real game history.
  FILE* kept = game_history_stream;
  game_history_stream = std::tmpfile();
  ASSERT_NE(game_history_stream, nullptr);

  // White passes at move 1, which fills slot 0. The move number stays at 1, since it goes up only
  // after Black's turn.
  RecordPassMove();
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 1);
  EXPECT_EQ(Slot(0), "     pass\n");
  RecordPassMove();  // the pass just made is taken back; nothing is written
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(game_progress.current_move_number, 1);
  // Ten bytes are one slot, which shows that the second pass added none.
  std::fseek(game_history_stream, 0, SEEK_END);
  EXPECT_EQ(std::ftell(game_history_stream), 10);

  // After White's move at move 3 (slot 4 holds e4) Black passes into slot 5.
  game_progress.current_move_number = 3;
  // Move 3 with Black to play selects slot 2 * (3 - 1) + 1 = 5. The state is set by hand to match
  // the e4 written into slot 4.
  game.side_to_move = black;
  // The seek also separates the read in Slot from the write that follows, which a stream opened
  // for update requires.
  std::fseek(game_history_stream, 40, SEEK_SET);
  std::fprintf(game_history_stream, "%9s\n", "e4");
  RecordPassMove();
  EXPECT_EQ(Slot(5), "     pass\n");
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(game_progress.current_move_number, 4);
  // Taking back Black's pass has to lower the move number again, from 4 to 3, as well as return
  // the turn to Black.
  RecordPassMove();
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 3);

  std::fclose(game_history_stream);
  game_history_stream = kept;
}

// With Black to move first, White's slot at move 1 has no move. The pass fills it, so Black's
// first move lands in slot 1 and the slot numbers still match the colours.
TEST(RecordPassMove, SetboardWithBlackToMoveLeavesThePassInTheFirstSlot) {
  test_support::ResetEngineState();
  FILE* kept = game_history_stream;
  game_history_stream = std::tmpfile();
  test_support::CommandOutput(RunSetboardCommand, "setboard 4k3/8/8/8/8/8/8/4K2R b K -", nullptr, RootBlock());
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 1);
  EXPECT_EQ(Slot(0), "     pass\n");
  std::fclose(game_history_stream);
  game_history_stream = kept;
}

}  // namespace
