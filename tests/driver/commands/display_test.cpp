/*
 * Drives the display, ansi and output commands and checks the global setting, the console text and
 * the log after each. Text sent through EmitText is filtered by message class on its way to the
 * console while the log receives it regardless, so a setting can be right and the console still
 * empty. The settings are globals, so a row in the display table sees what earlier rows left
 * behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/commands/handlers.h"
#include "notation/emit.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "support/captured_stdout.h"
#include "support/console_log.h"

namespace {

using test_support::CommandOutput;

// The display settings at their defaults and a temporary log.
using DisplayCommand = test_support::ConsoleMessageTest;

// Runs "display" with one word and returns what reached the console.
std::string Display(const char* word) {
  // The start value differs from the expected one, so a result that is not stored fails the check.
  CommandResult result = CommandNotRecognised;
  std::string console = CommandOutput(RunDisplayCommand, {"display", word}, &result);
  EXPECT_EQ(result, CommandDone) << word;
  return console;
}

// A typed word selects the first list entry it is a prefix of: "nod" fits nodes but not nonodes,
// "non" fits nonodes, and a bare "n" stops at notime. Reordering the list would change what the
// short words mean.
TEST_F(DisplayCommand, DisplayWordsSwitchTheirClassesInListOrder) {
  const struct {
    const char* typed;
    uint32_t bit;
    bool set;
    const char* message;
  } cases[] = {
      {"n", MessageTime, false, "don't display time for moves played in game.\n"},  // first match: notime
      {"no", MessageTime, false, "don't display time for moves played in game.\n"},
      {"t", MessageTime, true, "display time for moves played in game.\n"},
      {"nod", MessageNodes, true, "display ply-1 node counts after each iteration.\n"},  // not nonodes
      {"non", MessageNodes, false, "don't display ply-1 node counts after each iteration.\n"},
      {"mov", MessageMoveNumbers, true, "display move numbers in variations.\n"},
      {"moves", MessageMoves, true, "display ply-1 moves as they are searched.\n"},
      {"nomoves", MessageMoves, false, "don't display ply-1 moves as they are searched.\n"},
      {"c", MessageChanges, true, "display PV each time it changes.\n"},
      {"nochanges", MessageChanges, false, "don't display PV each time it changes.\n"},
      {"var", MessageVariation, true, "display PV at end of each iteration.\n"},
      {"novariation", MessageVariation, false, "don't display PV at end of each iteration.\n"},
      {"s", MessageStats, true, "display statistics at end of each search.\n"},
      {"nos", MessageStats, false, "don't display statistics at end of each search.\n"},
      {"e", MessageExtStats, true, "display extended statistics at end of each search.\n"},
      {"noe", MessageExtStats, false, "don't display extended statistics at end of each search.\n"},
      {"p", MessagePly1, true, "display ply-1 moves/evaluations.\n"},
      {"noply1", MessagePly1, false, "don't display ply-1 moves/evaluations.\n"},
      {"g", MessageGeneral, true, "display informational messages.\n"},
  };
  // General messages have to stay on through the whole loop, because the confirmations compared
  // here reach the console through that class.
  for (const auto& c : cases) {
    std::string console = Display(c.typed);
    EXPECT_EQ((verbosity_mask & c.bit) != 0, c.set) << c.typed;
    EXPECT_EQ(console, c.message) << c.typed;
  }
  EXPECT_EQ(verbosity_mask & 0xC00u, 0xC00u);  // no word touches the two high bits
}

// The bit is cleared before the confirmation is sent, so the confirmation is itself kept off the
// console but still logged. Switching general on sets the bit first, and its message appears.
TEST_F(DisplayCommand, NoGeneralSilencesItselfButTheLogKeepsEverything) {
  EXPECT_EQ(Display("nogeneral"), "");
  EXPECT_EQ(verbosity_mask & MessageGeneral, 0u);
  std::string console;
  {
    test_support::CapturedStdout capture;
    EmitText(MessageGeneral, "informational\n");
    EmitText(MessageAlways, "Illegal move: %s\n", "e9");
    console = capture.Text();
  }
  EXPECT_EQ(console, "Illegal move: e9\n");
  EXPECT_EQ(Log(), "don't display informational messages.\ninformational\nIllegal move: e9\n");
  EXPECT_EQ(Display("general"), "display informational messages.\n");
}

TEST_F(DisplayCommand, DisplayStarListsTheClassesThatAreOnDirectly) {
  verbosity_mask = kInitialVerbosityMask;  // everything but nodes and ply1
  std::string console = Display("*");
  EXPECT_EQ(console,
            "display time for moves\n"
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n");
  EXPECT_EQ(Log(), "");
  // The two high bits are set as well; they must add no line to the listing and must survive it.
  verbosity_mask = MessageNodes | MessagePly1 | 0xC00;
  EXPECT_EQ(Display("*"), "display ply-1 node counts every iteration.\ndisplay ply-1 moves and evaluations.\n");
  EXPECT_EQ(verbosity_mask, MessageNodes | MessagePly1 | 0xC00);
}

// "timex" is not accepted because the match runs one way: the typed text may be shorter than a
// list word, not longer.
TEST_F(DisplayCommand, DisplayWithAnUnknownWordOrNoWord) {
  EXPECT_EQ(Display("xyz"), "");
  EXPECT_EQ(Display("timex"), "");
  EXPECT_EQ(verbosity_mask, kInitialVerbosityMask);
  EXPECT_EQ(Log(), "");
  // Without a word it draws the board.
  game.display_position = Position{};
  // A single white king on e1 is enough to recognise the drawing by its square.
  game.display_position.board[E1] = CodeOf(white, king);
  EXPECT_NE(CommandOutput(RunDisplayCommand, {"display"}).find("|-K-|"), std::string::npos);
}

// The words must match exactly and in lower case: "ON" leaves 0 and "offx" leaves 1, both without
// a message.
TEST_F(DisplayCommand, AnsiCommand) {
  EXPECT_EQ(CommandOutput(RunAnsiCommand, {"ansi"}), "usage:  ansi on|off\n");
  EXPECT_EQ(ansi_highlight, 1);
  const struct {
    const char* word;
    int before, after;
  } cases[] = {{"off", 1, 0}, {"on", 0, 1}, {"ON", 0, 0}, {"OFF", 1, 1}, {"o", 1, 1}, {"offx", 1, 1}};
  for (const auto& c : cases) {
    ansi_highlight = c.before;
    std::string console = CommandOutput(RunAnsiCommand, {"ansi", c.word});
    EXPECT_EQ(ansi_highlight, c.after) << c.word;
    EXPECT_EQ(console, "") << c.word;
  }
  EXPECT_EQ(Log(), "");
}

// A word that is neither long nor short keeps the notation but still logs the one in force, so
// "LONG" at 1 reports the long format.
TEST_F(DisplayCommand, OutputChoosesTheNotation) {
  const struct {
    int word_count;
    const char* word;
    int before, after;
    const char* log;
  } cases[] = {
      {2, "long", 0, 1, "output moves in long algebraic format\n"},
      {2, "short", 1, 0, "output moves in short algebraic format\n"},
      {2, "lon", 0, 0, "output moves in short algebraic format\n"},
      {2, "LONG", 1, 1, "output moves in long algebraic format\n"},
      {1, "", 1, 1, ""},
  };
  for (const auto& c : cases) {
    long_notation = c.before;
    const std::string console =
        c.word_count == 2 ? CommandOutput(RunOutputCommand, {"output", c.word}) : CommandOutput(RunOutputCommand, {"output"});
    EXPECT_EQ(long_notation, c.after) << c.word;
    // Taking the log for each row keeps one row's line out of the next comparison.
    EXPECT_EQ(log_.Take(), c.log) << c.word;
    if (c.word_count == 1) {
      EXPECT_EQ(console, "usage:  output long|short\n");
    }
  }
  // The last row leaves the global at 1, so it is put back by hand.
  long_notation = 0;
}

}  // namespace
