/*
 * Drives the clock, time-allocation and search-limit commands by passing word lists to their
 * handlers, then compares the printed text with the globals the handlers write, chiefly
 * time_control, search_limits and search_modes. The fixture resets the engine before and after
 * each test, so tests stand alone, while the steps inside one test build on each other and depend
 * on their order. Clocks are stored in hundredths of a second, but the commands read minutes,
 * seconds or hundredths depending on the command, and many of the expected numbers check that
 * conversion. The adaptive test also resizes the hash and pawn tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "board/board.h"
#include "search/records.h"
#include "book/book.h"
#include "driver/commands/handlers.h"
#include "driver/state.h"
#include "eval/pawn_cache.h"
#include "notation/emit.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/time.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

using test_support::CommandOutput;

class TimeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // The tables go back to fixed sizes because AdaptiveSizingFollowsTheLevel makes the level
  // command resize them, and the new sizes would otherwise stay in force for later tests in the
  // same process.
  void TearDown() override {
    Reset();
    ResizeTranspositionTable(kMinimumTableBytes);
    ResizePawnCache(kInitialPawnTableBytes);
  }
  static void Reset() {
    test_support::ResetEngineState();
    // With a nonzero estimate the level command also sizes the tables and prints an "optimal="
    // line, which would break the exact text the other level tests expect.
    adaptive_nps = 0;
  }
};

// Comparing raw bytes covers all fields at once, so a refused command that changed just one of
// them is noticed, and a field added later is covered too. It relies on TimeControl holding plain
// values.
bool SameControl(const TimeControl& a, const TimeControl& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The base time is in minutes and the increment in seconds, both stored in hundredths of a second:
// "5" becomes 5 * 60 * 100 = 30000 and "0.5" becomes 50. Zero moves selects sudden death, stored
// as mode 1 with 1000 moves. Both periods and both clocks start from the same base time.
TEST_F(TimeCommandTest, LevelSetsBothPeriodsAndTheClocks) {
  const struct {
    const char* moves;
    const char* base;
    const char* increment;
    int mode, primary_moves, moves_to_go, time, move_increment;
    const char* text;
  } cases[] = {
      {"40", "5", "0", 0, 40, 40, 30000, 0,
       "40 moves/5 minutes primary time control\n40 moves/5 minutes secondary time control\n"},
      {"0", "5", "3", 1, 1000, 1000, 30000, 300, " game/5 minutes primary time control\nincrement 3 seconds.\n"},
      // The minutes:seconds form that interfaces send.
      {"40", "0:30", "0", 0, 40, 40, 3000, 0,
       "40 moves/0:30 minutes primary time control\n40 moves/0:30 minutes secondary time control\n"},
      {"0", "1:30", "12", 1, 1000, 1000, 9000, 1200,
       " game/1:30 minutes primary time control\nincrement 12 seconds.\n"},
      // A fractional increment.
      {"0", "2", "0.5", 1, 1000, 1000, 12000, 50, " game/2 minutes primary time control\nincrement 0.5 seconds.\n"},
      {"0", "0", "2", 1, 1000, 1000, 0, 200, " game/0 minutes primary time control\nincrement 2 seconds.\n"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh state, so a field the command failed to write can't pass on
    // the value the previous case left there.
    Reset();
    std::string text = CommandOutput(RunLevelCommand, {"level", c.moves, c.base, c.increment});
    // A reference to the global, not a copy, so the checks below read what the command has just
    // stored.
    const TimeControl& tc = time_control;
    SCOPED_TRACE(::testing::Message() << "level " << c.moves << " " << c.base << " " << c.increment);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(tc.sudden_death_mode, c.mode);
    EXPECT_EQ(tc.primary_moves, c.primary_moves);
    EXPECT_EQ(tc.moves_to_go, c.moves_to_go);
    EXPECT_EQ(tc.primary_time, c.time);
    EXPECT_EQ(tc.secondary_time, c.time);
    EXPECT_EQ(tc.own_clock, c.time);
    EXPECT_EQ(tc.opponent_clock, c.time);
    EXPECT_EQ(tc.move_increment, c.move_increment);
    // The second period's move count is checked for repeating controls only; in sudden death the
    // first period lasts for the whole game.
    if (c.mode == 0) {
      EXPECT_EQ(tc.secondary_moves, c.primary_moves);
    }
  }
}

// Covers a missing increment, negative numbers, words that aren't numbers and an unfinished "0:".
// A base of zero is refused when the increment is zero too, since no time would be left to play
// with; the test above shows zero base with an increment of 2 being accepted.
TEST_F(TimeCommandTest, LevelRefusesWhatCannotBeShared) {
  const std::initializer_list<const char*> refused[] = {
      {"level", "40", "5"},      {"level", "40", "0", "0"}, {"level", "-1", "5", "0"},  {"level", "40", "five", "0"},
      {"level", "40", "5", "-1"}, {"level", "40", "0:", "0"}, {"level", "x", "5", "0"},
  };
  for (const auto& words : refused) {
    Reset();
    // The copy is taken after the reset and before the command, so the byte comparison shows that
    // a refusal happens before anything is stored.
    TimeControl before = time_control;
    EXPECT_EQ(CommandOutput(RunLevelCommand, words), "usage:  level <nmoves> <stime> <inc>\n");
    EXPECT_TRUE(SameControl(before, time_control));
  }
}

// Outside xboard mode "time" describes a whole control in minutes, with "sd" in place of a move
// count for sudden death. Mode 0 means two counted periods, 1 sudden death from the start and 2
// sudden death in the second period. The three accepted forms run in sequence, and the refusals
// after them are measured against the control the last one left.
TEST_F(TimeCommandTest, TimeSetsAWholeControlAtTheConsole) {
  CommandResult result = CommandDone;
  EXPECT_EQ(CommandOutput(RunTimeCommand, {"time", "40", "120", "sd", "30", "5"}, &result),
            "40 moves/120 minutes primary time control\ngame/30 minutes secondary time control\n"
            "increment 5 seconds.\n");
  EXPECT_EQ(result, CommandDone);
  const TimeControl& tc = time_control;
  EXPECT_EQ(tc.sudden_death_mode, 2);
  EXPECT_EQ(tc.primary_moves, 40);
  EXPECT_EQ(tc.moves_to_go, 40);
  // 120 minutes are 120 * 6000 = 720000 hundredths, and the 30 minutes of the second period are
  // 180000. The clocks start with the first period's time.
  EXPECT_EQ(tc.primary_time, 720000);
  EXPECT_EQ(tc.secondary_moves, 1000);
  EXPECT_EQ(tc.secondary_time, 180000);
  EXPECT_EQ(tc.move_increment, 500);
  EXPECT_EQ(tc.own_clock, 720000);
  EXPECT_EQ(tc.opponent_clock, 720000);
  // The expected margin is a sixth of the first period's time, here 720000 / 6 = 120000 and for
  // the five-minute game below 30000 / 6 = 5000.
  EXPECT_EQ(tc.surplus_margin, 120000);

  EXPECT_EQ(CommandOutput(RunTimeCommand, {"time", "sd", "5"}), " game/5 minutes primary time control\n");
  EXPECT_EQ(tc.sudden_death_mode, 1);
  EXPECT_EQ(tc.primary_time, 30000);
  EXPECT_EQ(tc.surplus_margin, 5000);

  // With no arguments the command sets its defaults, 60 moves in 30 minutes for both periods,
  // rather than printing a usage line. Both second-period fields must change here, since the
  // earlier control had sudden death in that period.
  EXPECT_EQ(CommandOutput(RunTimeCommand, {"time"}),
            "60 moves/30 minutes primary time control\n60 moves/30 minutes secondary time control\n");
  EXPECT_EQ(tc.sudden_death_mode, 0);
  EXPECT_EQ(tc.secondary_moves, 60);
  EXPECT_EQ(tc.secondary_time, 180000);

  // Zero moves or zero minutes in a period are refused.
  for (std::initializer_list<const char*> words :
       {std::initializer_list<const char*>{"time", "0", "30"}, {"time", "40", "0"}, {"time", "40", "30", "0"},
        {"time", "40", "30", "20", "0"}, {"time", "40", "30", "20", "60", "-2"}}) {
    // The last word list has valid periods and a negative increment, so the increment too has to
    // be checked before the first field is written.
    TimeControl before = time_control;
    EXPECT_EQ(CommandOutput(RunTimeCommand, words),
              "usage:  time [<nmoves>|sd] [<minutes>] [<nmoves>|sd] [<minutes>] [<inc>]\n");
    EXPECT_TRUE(SameControl(before, time_control));
  }

  // A console "time" during a search answers CommandNotNow and leaves the 180000 of the default
  // control in place, as a running search depends on these values.
  search_modes.searching_own_move = 1;
  CommandOutput(RunTimeCommand, {"time", "sd", "1"}, &result);
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(tc.primary_time, 180000);
}

// In xboard mode "time" and "otime" carry one clock each, already in hundredths of a second, so
// the number is stored as it comes. "timeleft" instead takes White's and Black's clocks in
// seconds.
TEST_F(TimeCommandTest, ProtocolClockCommands) {
  search_modes.xboard_mode = 1;
  search_modes.searching_own_move = 1;  // the protocol's "time" runs during a search
  CommandResult result = CommandDone;
  CommandOutput(RunTimeCommand, {"time", "12345"}, &result);
  EXPECT_EQ(result, CommandDone);
  EXPECT_EQ(time_control.own_clock, 12345);

  EXPECT_EQ(CommandOutput(RunOpponentTimeCommand, {"otime"}), "usage:  otime <time(unit=.01 secs))>\n");
  EXPECT_EQ(CommandOutput(RunOpponentTimeCommand, {"otime", "4000"}), "");
  EXPECT_EQ(time_control.opponent_clock, 4000);
  EXPECT_EQ(CommandOutput(RunOpponentTimeCommand, {"otime", "1"}), "");  // no flag without "flag on"
  // Once forfeits are enabled, a nearly empty opponent clock ends the game. The loser is the side
  // the engine doesn't play: with the engine as White, Black has run out of time and the result is
  // 1-0.
  time_control.flag_enabled = 1;
  game.engine_plays_white = 1;
  EXPECT_EQ(CommandOutput(RunOpponentTimeCommand, {"otime", "1"}), "1-0 {Black ran out of time}\n");
  game.engine_plays_white = 0;
  EXPECT_EQ(CommandOutput(RunOpponentTimeCommand, {"otime", "0"}), "0-1 {White ran out of time}\n");

  EXPECT_EQ(CommandOutput(RunTimeLeftCommand, {"timeleft", "100"}), "usage:  timeleft <wtime> <btime>\n");
  // The arguments are ordered by colour and the stored clocks by player, so the same words must
  // swap when the engine changes sides: 100 seconds are 10000 on the engine's clock as White and
  // on the opponent's as Black.
  game.engine_plays_white = 1;
  CommandOutput(RunTimeLeftCommand, {"timeleft", "100", "200"});
  EXPECT_EQ(time_control.own_clock, 10000);
  EXPECT_EQ(time_control.opponent_clock, 20000);
  game.engine_plays_white = 0;
  CommandOutput(RunTimeLeftCommand, {"timeleft", "100", "200"});
  EXPECT_EQ(time_control.own_clock, 20000);
  EXPECT_EQ(time_control.opponent_clock, 10000);
}

// In xboard mode these commands print nothing to the interface but still write to the log stream.
// The log shows minutes and whole seconds from a minute up and hundredths below it: 12345 is
// 123.45 seconds, written 2:03, while 500 is written 5.00.
TEST_F(TimeCommandTest, ProtocolClocksAreNotedInTheLog) {
  search_modes.xboard_mode = 1;
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  // The stream is handed over after the null check, so a failed tmpfile leaves the global as it
  // was.
  console_log_stream = log;
  std::string shown = CommandOutput(RunTimeCommand, {"time", "12345"});
  shown += CommandOutput(RunOpponentTimeCommand, {"otime", "500"});
  game.engine_plays_white = 1;
  shown += CommandOutput(RunTimeLeftCommand, {"timeleft", "61", "7"});
  // Detached before the file is read and closed, so that nothing logged later can reach a closed
  // stream.
  console_log_stream = nullptr;
  EXPECT_EQ(shown, "");
  // A stream opened for update needs a repositioning call between writing and reading, and reading
  // must begin at the first line.
  std::rewind(log);
  char text[512] = {};
  // One byte is held back from the read, so the terminator at the returned length stays inside the
  // array even if the log fills it.
  text[std::fread(text, 1, sizeof text - 1, log)] = 0;
  std::fclose(log);
  EXPECT_STREQ(text,
               "time remaining:   2:03 (Morvik).\n"
               "time remaining:   5.00 (opponent).\n"
               "time remaining:   1:01 (Morvik).\n"
               "time remaining:   7.00 (opponent).\n");
}

// A colon means different units here. For "settc" the time is hours:minutes, so 1:30 is 90 minutes
// or 540000 hundredths, and a bare 45 is 45 minutes. For "operator" it is minutes:seconds, so 1:30
// is 90 seconds or 9000.
TEST_F(TimeCommandTest, SetTimeControlClockAndOperator) {
  EXPECT_EQ(CommandOutput(RunSetTimeControlCommand, {"settc", "30", "10"}), "usage:  settc <moves> <ctime> <otime>\n");
  TimeControl before = time_control;
  EXPECT_EQ(CommandOutput(RunSetTimeControlCommand, {"settc", "0", "10", "10"}),
            "usage:  settc <moves> <ctime> <otime>\n");
  EXPECT_TRUE(SameControl(before, time_control));
  EXPECT_EQ(CommandOutput(RunSetTimeControlCommand, {"settc", "30", "1:30", "45"}),
            "time remaining:  90:00 (Morvik).\ntime remaining:  45:00 (opponent).\n"
            "30 moves to next time control (Morvik)\n");
  EXPECT_EQ(time_control.moves_to_go, 30);
  EXPECT_EQ(time_control.own_clock, 540000);
  EXPECT_EQ(time_control.opponent_clock, 270000);

  EXPECT_EQ(CommandOutput(RunOperatorCommand, {"operator"}), "usage:  operator <seconds>\n");
  EXPECT_EQ(CommandOutput(RunOperatorCommand, {"operator", "1:30"}),
            "reserving 90 seconds per move for operator overhead.\n");
  EXPECT_EQ(time_control.operator_reserve, 9000);

  // A clock at or below the reserve resets the reserve.
  time_control.operator_reserve = 50000;
  // Set so that the clock command reports sudden death instead of the moves left to the next
  // control.
  time_control.sudden_death_mode = 1;
  // The words are minutes, so the engine gets 30000 hundredths. That is less than the reserve of
  // 50000, which would leave no time to think, so the reserve drops to zero while both clocks are
  // still set.
  EXPECT_EQ(CommandOutput(RunClockCommand, {"clock", "5", "30"}),
            "ERROR:  remaining time less than operator time\nERROR:  resetting operator time to 0:00.\n"
            "ERROR:  use \"operator n\" command to correct.\n"
            "time remaining   0:05 (Morvik)    0:30 (opponent).\nSudden-death time control in effect\n");
  EXPECT_EQ(time_control.operator_reserve, 0);
  EXPECT_EQ(time_control.own_clock, 30000);
  EXPECT_EQ(time_control.opponent_clock, 180000);

  search_modes.searching_ponder = 1;
  CommandResult result = CommandDone;
  CommandOutput(RunSetTimeControlCommand, {"settc", "10", "1", "1"}, &result);
  EXPECT_EQ(result, CommandNotNow);
  // Still the 30 moves of the settc that was accepted earlier: pondering blocks the command just
  // as a search for the engine's own move blocks "time".
  EXPECT_EQ(time_control.moves_to_go, 30);
}

// These settings treat bad input in different ways: "usage" limits the value, "timebook" replaces
// it with zero, and "flag" ignores an unknown word.
TEST_F(TimeCommandTest, AllocationSettings) {
  EXPECT_EQ(CommandOutput(RunUsageCommand, {"usage"}), "usage:  usage <percentage>\n");
  const struct {
    const char* typed;
    // Values beyond 50 percent in either direction are cut to 50 with the sign kept, and the
    // message reports the stored value rather than the typed one.
    int stored;
  } usages[] = {{"80", 50}, {"-80", -50}, {"20", 20}, {"-50", -50}};
  for (const auto& u : usages) {
    std::string text = CommandOutput(RunUsageCommand, {"usage", u.typed});
    EXPECT_EQ(time_control.usage_percent, u.stored) << u.typed;
    EXPECT_EQ(text, "time usage up front set to " + std::to_string(u.stored) + " percent increase/(-)decrease.\n");
  }

  EXPECT_EQ(CommandOutput(RunTimeBookCommand, {"timebook", "100"}), "usage:  timebook <percentage> <move span>\n");
  // The two arguments are judged separately. A factor of 600 is stored as 0 while the valid span
  // of 10 is kept; in the next call the factor of 100 is kept and the span of 40 becomes 0.
  EXPECT_EQ(CommandOutput(RunTimeBookCommand, {"timebook", "600", "10"}), "ERROR, factor must be >= 0 and <= 500\n");
  EXPECT_EQ(time_control.timebook_percent, 0);
  EXPECT_EQ(time_control.timebook_span, 10);
  EXPECT_EQ(CommandOutput(RunTimeBookCommand, {"timebook", "100", "40"}), "ERROR, span must be >= 0 and <= 30\n");
  EXPECT_EQ(time_control.timebook_percent, 100);
  EXPECT_EQ(time_control.timebook_span, 0);
  EXPECT_EQ(CommandOutput(RunTimeBookCommand, {"timebook", "-1", "-1"}),
            "ERROR, factor must be >= 0 and <= 500\nERROR, span must be >= 0 and <= 30\n");

  EXPECT_EQ(CommandOutput(RunSurplusCommand, {"surplus", "2"}), "time surplus set to   2:00.\n");
  EXPECT_EQ(time_control.surplus_margin, 12000);
  // Without an argument the margin stays as it is and is printed again, so this must follow the
  // call that set two minutes.
  EXPECT_EQ(CommandOutput(RunSurplusCommand, {"surplus"}), "time surplus set to   2:00.\n");

  EXPECT_EQ(CommandOutput(RunSearchTimeCommand, {"st"}), "usage:  st <time>\n");
  EXPECT_EQ(CommandOutput(RunSearchTimeCommand, {"st", "2.5"}), "search time set to 2.50.\n");
  EXPECT_EQ(time_control.fixed_move_time, 250);

  EXPECT_EQ(CommandOutput(RunFlagCommand, {"flag"}), "usage:  flag on|off\n");
  EXPECT_EQ(CommandOutput(RunFlagCommand, {"flag", "on"}), "end game on time forfeits\n");
  EXPECT_EQ(time_control.flag_enabled, 1);
  // An unknown word changes nothing and prints the current state, which is still "on" from the
  // line before.
  EXPECT_EQ(CommandOutput(RunFlagCommand, {"flag", "maybe"}), "end game on time forfeits\n");
  EXPECT_EQ(CommandOutput(RunFlagCommand, {"flag", "off"}), "ignore time forfeits\n");
  EXPECT_EQ(time_control.flag_enabled, 0);
}

// One handler serves both "sd" and "depth", and it picks the usage text by the word it was called
// with.
TEST_F(TimeCommandTest, SearchLimits) {
  EXPECT_EQ(CommandOutput(RunSearchDepthCommand, {"sd"}), "usage:  sd <depth>\n");
  EXPECT_EQ(CommandOutput(RunSearchDepthCommand, {"depth"}), "usage:  depth <n>\n");
  EXPECT_EQ(CommandOutput(RunSearchDepthCommand, {"sd", "7"}), "search depth set to 7.\n");
  EXPECT_EQ(search_limits.depth_limit, 7);
  EXPECT_EQ(CommandOutput(RunSearchDepthCommand, {"depth", "9"}), "search depth set to 9.\n");
  EXPECT_EQ(search_limits.depth_limit, 9);

  EXPECT_EQ(CommandOutput(RunSearchNodesCommand, {"sn"}), "usage:  sn <nodes>\n");
  // Five billion doesn't fit in 32 bits, so this catches a node count that is parsed or stored in
  // a narrower type. Pondering must be off once a node limit is set.
  EXPECT_EQ(CommandOutput(RunSearchNodesCommand, {"sn", "5000000000"}), "search nodes set to 5000000000.\n");
  EXPECT_EQ(search_limits.node_limit, 5000000000ull);
  EXPECT_EQ(search_modes.ponder_enabled, 0);

  EXPECT_EQ(CommandOutput(RunNoiseCommand, {"noise"}), "usage:  noise <n>\n");
  EXPECT_EQ(CommandOutput(RunNoiseCommand, {"noise", "1000"}), "noise level set to 1000.\n");
  EXPECT_EQ(search_limits.noise_nodes, 1000u);

  EXPECT_EQ(CommandOutput(RunMoveNumberCommand, {"mn"}), "usage:  mn <number>\n");
  EXPECT_EQ(CommandOutput(RunMoveNumberCommand, {"mn", "12"}), "move number set to 12\n");
  EXPECT_EQ(game_progress.current_move_number, 12);

  const char* sorry = "Sorry, but I can't display traces unless compiled with -DTRACE\n";
  // The notice comes first whether or not an argument follows, and the level is stored all the
  // same. The expected text holds for a build without TRACE.
  EXPECT_EQ(CommandOutput(RunTraceCommand, {"trace"}), std::string(sorry) + "usage:  trace <depth>\n");
  EXPECT_EQ(CommandOutput(RunTraceCommand, {"trace", "3"}), std::string(sorry) + "trace=3\n");
  EXPECT_EQ(search_limits.trace_level, 3);

  EXPECT_EQ(CommandOutput(RunSwindleCommand, {"swindle", "off"}), "");
  EXPECT_EQ(search_limits.swindle_enabled, 0);
  EXPECT_EQ(CommandOutput(RunSwindleCommand, {"swindle", "on"}), "");
  EXPECT_EQ(search_limits.swindle_enabled, 1);
  EXPECT_EQ(CommandOutput(RunSwindleCommand, {"swindle", "sometimes"}), "usage:  swindle on|off\n");
  EXPECT_EQ(search_limits.swindle_enabled, 1);
}

// "search" and "debug" read moves of the root position.
SearchBlock* StartPosition() {
  test_support::ResetEngineState();
  return RootBlock();
}

// Returns the handler's result for the callers that need to see a refusal. The printed text isn't
// captured here; tests that check it wrap the call in OutputOf.
int RunSearchMove(const char* text) {
  const char* words[] = {"search", text};
  return RunSearchMoveCommand(RootBlock(), 2, words);
}

// Squares count from a1 = 0 along the ranks, so e2 to e4 is 12 to 28 and g8 to f6 is 62 to 45. An
// illegal move, a missing word or a running search must leave the move that was named before.
TEST_F(TimeCommandTest, SearchNamesTheOnlyRootMove) {
  StartPosition();
  EXPECT_EQ(test_support::OutputOf([] { RunSearchMove("e4"); }), "");
  EXPECT_EQ(search_limits.forced_root_move, MakeMoveWord(12, 28, pawn));
  // A move of the other side is taken too.
  RunSearchMove("Nf6");
  EXPECT_EQ(search_limits.forced_root_move, MakeMoveWord(62, 45, knight));
  EXPECT_EQ(test_support::OutputOf([] { RunSearchMove("Ke2"); }), "illegal move.\n");
  EXPECT_EQ(search_limits.forced_root_move, MakeMoveWord(62, 45, knight));
  const char* bare[] = {"search"};
  EXPECT_EQ(test_support::OutputOf([&] { RunSearchMoveCommand(RootBlock(), 1, bare); }), "usage:  search <move>\n");
  search_modes.searching_own_move = 1;
  EXPECT_EQ(RunSearchMove("d4"), CommandNotNow);
  EXPECT_EQ(search_limits.forced_root_move, MakeMoveWord(62, 45, knight));
}

// The bare kings leave both rook files and the eighth rank open, so the two rook moves to that
// rank are the whole list. Counting newlines shows that nothing else was printed, without fixing
// the order of the moves.
TEST_F(TimeCommandTest, DebugListsTheCheckingMoves) {
  StartPosition();
  game.side_to_move = test_support::SetUpFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  game.side_to_move = white;
  const char* words[] = {"debug"};
  std::string text = test_support::OutputOf([&] { RunDebugCommand(RootBlock(), 1, words); });
  EXPECT_NE(text.find("Ra8+\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Rh8+\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  StartPosition();
  EXPECT_EQ(test_support::OutputOf([&] { RunDebugCommand(RootBlock(), 1, words); }), "");
}

// Scripted answers for the time-allocation drill.
const char* const* drill_answers = nullptr;
// Stands in for the drill's line reader: each call copies the next answer, cut to the room given,
// and returns 1, and the null at the end of the list gives 0. The list must be set before the
// drill starts.
int ScriptedLine(char* buffer, int room) {
  if (!*drill_answers) return 0;
  std::snprintf(buffer, static_cast<size_t>(room), "%s", *drill_answers++);
  return 1;
}

// Starts from the default 60 moves in 30 minutes. Each answer is charged to both clocks, an answer
// of 0 charges the computed target, and a negative one ends the drill without being counted as a
// move.
TEST_F(TimeCommandTest, TimeDrillChargesBothClocksUntilANegativeTime) {
  const char* answers[] = {"100", "0", "-1", nullptr};
  drill_answers = answers;
  std::string text = test_support::OutputOf([&] { RunTimeDrill(ScriptedLine); });
  // 100 used, then the target of the second move (179900 over 59 moves: 3049).
  EXPECT_EQ(time_control.own_clock, 180000 - 100 - 3049);
  EXPECT_EQ(time_control.opponent_clock, 180000 - 100 - 3049);
  EXPECT_EQ(time_control.moves_to_go, 58);
  EXPECT_EQ(game_progress.current_move_number, 3);
  size_t asked = 0;
  // Searching again from at + 1 moves past the prompt just found; from the same position the loop
  // would never end. Three prompts for two played moves, as the third gets the -1.
  for (size_t at = text.find("time used? "); at != std::string::npos; at = text.find("time used? ", at + 1)) asked++;
  EXPECT_EQ(asked, 3u);
  EXPECT_NE(text.find("58 moves to next time control (Morvik)\n"), std::string::npos);
}

TEST_F(TimeCommandTest, AdaptiveSizingFollowsTheLevel) {
  // Too few arguments must leave the estimate at zero, which keeps adaptive sizing off.
  EXPECT_EQ(CommandOutput(RunAdaptiveCommand, {"adaptive", "100K", "1M"}), "usage:  adaptive NPS min max\n");
  EXPECT_EQ(adaptive_nps, 0);
  EXPECT_EQ(CommandOutput(RunAdaptiveCommand, {"adaptive", "100K", "1M", "8M", "64K", "512K"}),
            "adaptive estimated NPS =   100K\nadaptive minimum hsize =     1M\n"
            "adaptive maximum hsize =     8M\nadaptive minimum psize =    64K\n"
            "adaptive maximum psize =   512K\n");
  // The suffix is decimal for the node rate, so 100K is 100000, and binary for the table sizes, so
  // 1M is 2^20 bytes.
  EXPECT_EQ(adaptive_nps, 100000);
  EXPECT_EQ(adaptive_hash_min, size_t{1} << 20);
  EXPECT_EQ(adaptive_pawn_max, size_t{512} << 10);

  // Game in 5: a target of 10.34 seconds, 10 whole seconds at 100000 nodes a second.
  std::string text = CommandOutput(RunLevelCommand, {"level", "0", "5", "0"});
  // Ten seconds at 100000 nodes make a million nodes, and the printed size is twice that. It lies
  // about 13 percent of the way from 1M to 8M; the same share of the way from 64K to 512K gives
  // the pawn table's 125000 bytes.
  EXPECT_NE(text.find("optimal=2000000\n"), std::string::npos) << text;
  EXPECT_EQ(hash_tables.tt_bucket_count, 32768u);  // 2000000 / 48 rounds down to 2^15
  EXPECT_EQ(pawn_table_entries, 2048u);            // about 125000 bytes: 2^11 entries

  // Equal minimum and maximum leave no range to scale: the pawn minimum stands.
  CommandOutput(RunAdaptiveCommand, {"adaptive", "100K", "1M", "1M", "32K", "512K"});
  CommandOutput(RunLevelCommand, {"level", "0", "5", "0"});
  // The hash size is held at 1M: 1048576 / 48 is 21845, which rounds down to 2^14 buckets.
  EXPECT_EQ(hash_tables.tt_bucket_count, 16384u);
  EXPECT_EQ(pawn_table_entries, 1024u);
}

}  // namespace
