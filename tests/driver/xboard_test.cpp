// The protocol words as the interpreter runs them: answers, refusals while busy, and the
// game state they change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "driver/protocol.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/movetext.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/hash.h"
#include "search/records.h"
#include "support/captured_stdout.h"
#include "support/command_line.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

using Answer = test_support::CommandAnswer;
using test_support::RunCommandLine;

// One line typed in the given mode, with the result and the exact text it must produce.
struct WordCase {
  const char* line;
  int xboard;
  CommandResult result;
  const char* printed;
};

TEST(ProtocolWords, AnswerByModeAsTheTableSays) {
  test_support::ResetEngineState();
  verbosity_mask = 0xCFF;
  std::snprintf(game.book_reply_text, sizeof game.book_reply_text, "Nf6");
  // The rows share one state and run in order. A word may print and still count as not recognised:
  // "bk" shows the book reply in both modes, but its result is CommandDone only under xboard.
  const WordCase cases[] = {
      {".", 0, CommandNotRecognised, ""},
      {".", 1, CommandDone, "stat01: 0 0 0 0 0\n"},
      {"bk", 0, CommandNotRecognised, "\tNf6\n\n"},
      {"bk", 1, CommandDone, "\tNf6\n\n"},
      {"random", 0, CommandNotRecognised, ""},
      {"beep", 1, CommandDone, ""},
      {"bogus", 0, CommandNotRecognised, ""},
      {"accepted ping", 1, CommandDone, ""},
      {"rejected usermove", 1, CommandDone, ""},  // never offered
      {"rejected setboard", 1, CommandDone, "ERROR.  feature setboard rejected by xboard\n"},
      {"protover 1", 1, CommandDone, ""},
      {"protover", 1, CommandDone, "ERROR, bogus xboard protocol version received.\n"},
      {"?", 0, CommandDone, ""},
      {"easy", 0, CommandDone, "pondering disabled.\n"},
      {"hard", 0, CommandDone, "pondering enabled.\n"},
      {"ponder off", 0, CommandDone, "pondering disabled.\n"},
      {"ponder on", 0, CommandDone, "pondering enabled.\n"},
      {"ponder", 0, CommandDone, "usage:  ponder off|on|<move>\n"},
      {"wild", 0, CommandDone, "usage:  wild <value>\n"},
      {"wild 5", 0, CommandDone, "sorry, only wild7 implemented at present\n"},
      {"variant nocastle", 1, CommandDone, "command=[variant nocastle]\n"},
      {"force", 1, CommandStopSearch, ""},
      {"playother", 1, CommandDone, ""},
      {"go", 1, CommandMoveNow, ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.line);
    search_modes.xboard_mode = c.xboard;
    Answer answer = RunCommandLine(c.line);
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.printed, c.printed);
  }
  // The rows switch modes as they run, and these globals outlive the test.
  search_modes.xboard_mode = 0;
  driver.force_mode = 0;
  search_modes.ponder_enabled = 1;
}

TEST(ProtocolWords, RefuseOrStopWhileASearchRuns) {
  test_support::ResetEngineState();
  // Three outcomes are covered: words refused during a search, words that stop it, and words
  // carried out at once.
  const struct {
    const char* line;
    CommandResult result;
  } cases[] = {
      {"go", CommandNotNow},      {"move", CommandNotNow},   {"white", CommandNotNow},
      {"black", CommandNotNow},   {"undo", CommandNotNow},   {"remove", CommandNotNow},
      {"easy", CommandNotNow},    {"ponder e4", CommandNotNow}, {"variant normal", CommandNotNow},
      {"analyze", CommandNotNow}, {"edit", CommandNotNow},   {"force", CommandStopSearch},
      {"new", CommandStopSearch}, {"hard", CommandDone},     {"post", CommandDone},
  };
  // No search really runs; this flag is enough to make the handlers treat the engine as busy.
  // Pondering starts at 0 so that the effect of "hard" can be seen.
  search_modes.searching_own_move = 1;
  search_modes.ponder_enabled = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunCommandLine(c.line).result, c.result);
  }
  search_modes.searching_own_move = 0;
  // The busy "new" only asks for the new game; nothing else changed.
  EXPECT_EQ(driver.new_game_requested, 1);
  EXPECT_EQ(search_modes.ponder_enabled, 1);  // "hard" ran
  EXPECT_EQ(search_modes.post_enabled, 1);
  // "force" was among the lines too, but while busy it returns CommandStopSearch and leaves the
  // mode unset.
  EXPECT_EQ(driver.force_mode, 0);
  driver.new_game_requested = 0;
  search_modes.post_enabled = 0;
}

TEST(ProtocolWords, HintNamesTheExpectedMoveOnlyWhenOneIsKnown) {
  test_support::ResetEngineState();
  // The table is a source of hints as well, so a leftover entry could answer the "nothing known"
  // case.
  EmptyHashTables();
  SearchBlock* root = RootBlock();
  char e4[] = "e4", e5[] = "e5";
  // Read before e4 is played, so that it can later serve as a kept move that is no longer legal.
  const MoveWord white_e4 = ParseMoveText(root, e4, 0, white, 1, 0);
  ApplyGameMove(root, ParseMoveText(root, e4, 0, white, 1, 0), white);
  game.side_to_move = black;
  const MoveWord black_e5 = ParseMoveText(root, e5, 0, black, 1, 0);
  // The state decides which source is used: the kept move when idle, hint_text when pondering. The
  // engine's own search and analysis silence both, so the last row prints nothing although it has
  // a legal kept move, pondering set and a hint text.
  const struct {
    const char* name;
    MoveWord kept;  // the move kept from the last line
    int pondering, own_search, analysis;
    const char* hint_text;
    const char* printed;
  } cases[] = {
      {"nothing known", 0, 0, 0, 0, "", ""},
      {"the kept move", black_e5, 0, 0, 0, "", "Hint: e5\n"},
      {"a kept move no longer legal", white_e4, 0, 0, 0, "", ""},
      {"pondering", 0, 1, 0, 0, "Nf6", "Hint: Nf6\n"},
      {"pondering before a move is chosen", 0, 1, 0, 0, "none", ""},
      {"the engine's own search", black_e5, 0, 1, 0, "Nf6", ""},
      {"an analysis search", black_e5, 1, 0, 1, "Nf6", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.ponder_move = c.kept;
    search_modes.searching_ponder = c.pondering;
    search_modes.searching_own_move = c.own_search;
    search_modes.analysis_mode = c.analysis;
    std::snprintf(game_progress.hint_text, sizeof game_progress.hint_text, "%s", c.hint_text);
    const Answer answer = RunCommandLine("hint");
    EXPECT_EQ(answer.result, CommandDone);
    EXPECT_EQ(answer.printed, c.printed);
  }
  search_modes.searching_ponder = search_modes.searching_own_move = search_modes.analysis_mode = 0;
  // Without a kept move the table's move for the position is the hint.
  game.ponder_move = 0;
  // hint_text still holds "Nf6" from the last row, but with pondering off it is passed over and
  // the stored e5 is the answer.
  StoreTransposition(root, 1, 4, black, BoundExact, 0, black_e5);
  EXPECT_EQ(RunCommandLine("hint").printed, "Hint: e5\n");
  EmptyHashTables();
  test_support::ResetEngineState();
}

TEST(ProtocolWords, PingAnswersAtOnceOnlyWhilePondering) {
  test_support::ResetEngineState();
  verbosity_mask = 0xCFF;
  // An idle engine prints nothing yet; the answer waits in pending_pongs.
  EXPECT_EQ(RunCommandLine("ping 7").printed, "");
  EXPECT_STREQ(driver.pending_pongs, "pong 7\n");
  // Emptied so that the next check shows "ping 8" was answered directly and not queued.
  driver.pending_pongs[0] = 0;
  search_modes.searching_ponder = 1;
  EXPECT_EQ(RunCommandLine("ping 8").printed, "pong 8\n");
  EXPECT_STREQ(driver.pending_pongs, "");
  search_modes.searching_ponder = 0;
  // Every ping is owed its pong, in order, with its text as typed.
  EXPECT_EQ(RunCommandLine("ping").printed, "");
  EXPECT_EQ(RunCommandLine("ping 0").printed, "");
  // This number is too large for a 64-bit integer, so its exact return shows that the text is kept
  // and not a converted value.
  EXPECT_EQ(RunCommandLine("ping 99999999999999999999").printed, "");
  EXPECT_STREQ(driver.pending_pongs, "pong\npong 0\npong 99999999999999999999\n");
  driver.pending_pongs[0] = 0;
}

TEST(ProtocolWords, GoTakesTheNamesOnceAndWhiteOnlyHandsOverTheMove) {
  test_support::ResetEngineState();
  game_tags = GameTags{};
  // "go" must also leave force mode, so it is switched on first.
  driver.force_mode = 1;
  EXPECT_EQ(RunCommandLine("go").result, CommandMoveNow);
  // White is to move, so the engine takes White's name and the opponent becomes "unknown".
  EXPECT_STREQ(game_tags.white, "Morvik 22.8 QX");
  EXPECT_STREQ(game_tags.black, "unknown");
  EXPECT_EQ(driver.force_mode, 0);
  RunCommandLine("go");  // the same side again: no second exchange
  EXPECT_STREQ(game_tags.white, "Morvik 22.8 QX");

  // Stale values are planted here to show that "white" clears force mode, the kept ponder move and
  // the length of the prior line, even though White is already to move.
  driver.force_mode = 1;
  game.ponder_move = 123;
  prior_pv.pathl = 3;
  EXPECT_EQ(RunCommandLine("white").result, CommandDone);
  EXPECT_EQ(driver.force_mode, 0);
  EXPECT_EQ(game.ponder_move, 0u);
  EXPECT_EQ(prior_pv.pathl, 0);
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(game_progress.current_move_number, 1);
  // Here the turn does change hands, but no move was played, so the number stays 1.
  EXPECT_EQ(RunCommandLine("black").result, CommandDone);
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 1);
  game_tags = GameTags{};
}

TEST(ProtocolWords, ASideInCheckIsNotPassedOver) {
  test_support::ResetEngineState();
  // The knight on f3 attacks e1. Passing the turn would leave Black to move with White's king
  // attacked, which no legal position allows.
  game.side_to_move = test_support::SetUpFen("4k3/8/8/8/8/5n2/8/4K3 w - -");  // the knight checks White's king
  driver.force_mode = 1;
  const Answer refused = RunCommandLine("black");
  EXPECT_EQ(refused.result, CommandDone);
  EXPECT_EQ(refused.printed, "ERROR.  White is in check and cannot pass the move, ignored.\n");
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(driver.force_mode, 1) << "nothing changes";
  // The refusal concerns passing the turn, so naming the side already to move is accepted even in
  // check.
  EXPECT_EQ(RunCommandLine("white").printed, "") << "White is to move already";
  driver.force_mode = 0;
}

TEST(ProtocolWords, PonderReadsTheMoveToPonderOn) {
  test_support::ResetEngineState();
  verbosity_mask = 0xCFF;
  RunCommandLine("ponder e4");
  EXPECT_EQ(MoveFrom(game.ponder_move), E2);
  EXPECT_EQ(MoveTo(game.ponder_move), E4);
  // e5 is not legal for White from the initial position. The failed read also clears the e2-e4
  // kept by the line before, so the old move is not pondered by mistake.
  Answer answer = RunCommandLine("ponder e5");
  EXPECT_EQ(game.ponder_move, 0u);
  EXPECT_EQ(answer.printed, "Illegal move: e5\n");
}

TEST(ProtocolWords, NewWithoutThreadsSaysNothingAboutThem) {
  test_support::ResetEngineState();
  verbosity_mask = 0xCFF;
  // thread_limit decides whether "new" mentions threads: nothing at 0, the message at 1. The
  // earlier limit is put back at the end.
  const int kept = thread_limit;
  thread_limit = 0;
  Answer answer = RunCommandLine("new");
  EXPECT_EQ(answer.result, CommandStopSearch);
  // The text is searched, not compared whole, so other output from "new" does not matter here.
  EXPECT_EQ(answer.printed.find("parallel threads terminated."), std::string::npos) << answer.printed;
  thread_limit = 1;
  answer = RunCommandLine("new");
  EXPECT_NE(answer.printed.find("parallel threads terminated.\n"), std::string::npos) << answer.printed;
  // An idle "new" leaves no request behind, whereas one given during a search sets this to 1.
  EXPECT_EQ(driver.new_game_requested, 0);
  thread_limit = kept;
}

// The text is judged by its shape alone, without a position, so a move that is not legal on the
// board may still pass.
TEST(LooksLikeMove, TellsMoveShapedTextFromOtherWords) {
  for (const char* text : {"e4", "e2e4", "exd5", "Nf3", "Nbd7", "R1a3", "e8=Q+", "e7e8q", "O-O", "O-O-O+", "0-0", "Qxh7#",
                           "Kxe2!?"})
    EXPECT_TRUE(LooksLikeMove(text)) << text;
  // Near misses matter most here: "e" is a file without a rank, "Nz3x" names a file off the board,
  // and "1-0" is a result although it resembles the castling text "0-0".
  for (const char* text : {"foo", "hello", "usermove", "e", "", "a", "bogusword", "Nz3x", "1-0", "accepted", "xboard"})
    EXPECT_FALSE(LooksLikeMove(text)) << text;
}

}  // namespace
