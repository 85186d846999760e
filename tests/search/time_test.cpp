/*
 * Checks how thinking time is allotted, when a running search must stop, how clocks are charged
 * and how time texts are read. All times are in centiseconds. State lives in globals such as
 * time_control, move_budget, driver and game, so ResetTimeState runs before a case and the case's
 * setup then changes only what it needs. The stop tests replace read_centiseconds with FakeClock
 * and move time by hand, which makes every decision repeatable.
 */
#include "search/time.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "book/book.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "support/captured_stdout.h"
#include "tools/tools.h"

namespace {

// The time FakeClock hands out; CheckAt is what moves it.
uint32_t fake_now = 0;
uint32_t FakeClock() { return fake_now; }

// Every setting the budget reads, back at its start value.
void ResetTimeState() {
  time_control = TimeControl{};
  move_budget = MoveBudget{};
  search_limits = SearchLimits{};
  driver = DriverFlags{};
  game = GameState{};
  iterate = IterationState{};
  tournament_mode = 0;
  book_search_active = 0;
  annotation_running = 0;
  root_candidate_count = 0;
  time_stop_count = 0;
  // The budget report needs the initial mask: its test compares printed text without setting a
  // mask itself.
  verbosity_mask = kInitialVerbosityMask;
}

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTimeState(); }
  void TearDown() override {
    ResetTimeState();
    // A global function pointer, which TimeCheckTest points at the fake clock; left that way,
    // later code would see time stand still.
    read_centiseconds = GetCentiseconds;
  }
};

// Gives both sides the same clock, so neither is behind on time. Cases that want a different
// opponent clock must set it after this call, which would overwrite it.
void SuddenDeath(int clock, int increment) {
  time_control.sudden_death_mode = 1;
  time_control.own_clock = time_control.opponent_clock = clock;
  time_control.primary_time = time_control.secondary_time = clock;
  time_control.primary_moves = time_control.moves_to_go = 1000;
  time_control.move_increment = increment;
}

// Targets and hard limits worked out by hand from the allocation rules.
TEST_F(TimeTest, AllotMoveTimeTable) {
  TimeControl& tc = time_control;
  // In the first row 180000 over 60 moves gives 3000, and the hard limit is seven times that,
  // 21000. Pondering off cuts the target to 2250 but leaves the limit alone.
  const struct {
    const char* name;
    std::function<void()> setup;
    int kind;
    int target, hard;
  } cases[] = {
      {"60 moves in 30 minutes, pondering", [] {}, 1, 3000, 21000},
      {"pondering off keeps three quarters", [] { driver.ponder_enabled = 0; }, 1, 2250, 21000},
      {"game in 5 + 3, first move out of book", [] { SuddenDeath(30000, 300); }, 1, 1925, 9425},
      {"game in 5 + 3 later on",
       [] {
         // The limit here is the target plus a quarter of the clock, 1604 + 7500 = 9104, which is
         // less than seven targets. Right out of book the target is a fifth larger, 1925.
         SuddenDeath(30000, 300);
         game.engine_moves_since_book = 5;
       },
       1, 1604, 9104},
      {"clock below increment + 250: half the increment",
       [] {
         // 500 is under 300 + 250, so the target is 150. The hard limit is half the clock, 250.
         SuddenDeath(500, 300);
         game.engine_moves_since_book = 5;
       },
       1, 150, 250},
      {"clock below increment + 500: the increment",
       [] {
         // 600 is no longer under 550 but still under 800, so the full increment of 300 is used;
         // half the clock is also 300.
         SuddenDeath(600, 300);
         game.engine_moves_since_book = 5;
       },
       1, 300, 300},
      {"game in 5, pondering", [] { SuddenDeath(30000, 0); }, 1, 1034, 7238},
      {"game in 5, pondering off",
       [] {
         // The figures fit 30000 / 35 = 857 before the cut: seven times that is the limit of 5999,
         // and three quarters of it the target of 642. With pondering the divisor is 29, giving
         // 1034.
         SuddenDeath(30000, 0);
         driver.ponder_enabled = 0;
       },
       1, 642, 5999},
      {"behind on time: opponent has more than twice",
       [] {
         // A sixth of 1034 is 172. The limit stays at 7 * 1034 = 7238, so being behind shortens
         // the target only.
         SuddenDeath(30000, 0);
         time_control.opponent_clock = 100000;
       },
       1, 172, 7238},
      {"tournament mode ignores the opponent's clock",
       [] {
         SuddenDeath(30000, 0);
         time_control.opponent_clock = 100000;
         tournament_mode = 1;
       },
       1, 1034, 7238},
      {"a computer opponent's clock is ignored",
       [] {
         SuddenDeath(30000, 0);
         time_control.opponent_clock = 100000;
         game.opponent_is_computer = 1;
       },
       1, 1034, 7238},
      {"under 30 seconds and behind: a third, then halved",
       [] {
         // 2500 / 29 is 86 and seven times that 602. A third of 86 is 28, and half of it 14, since
         // the opponent has twice the time.
         SuddenDeath(2500, 0);
         time_control.opponent_clock = 5000;
       },
       1, 14, 602},
      {"under 20 seconds and behind: quartered",
       [] {
         // 1500 / 29 is 51, which gives a limit of 357; a quarter of 51 is 12. The opponent's lead
         // is too small here for a further cut.
         SuddenDeath(1500, 0);
         time_control.opponent_clock = 1800;
       },
       1, 12, 357},
      {"under 10 seconds and behind: one centisecond",
       [] {
         // 500 / 29 is 17 and the limit 119, while the target drops to the minimum of 1.
         SuddenDeath(500, 0);
         time_control.opponent_clock = 5000;
       },
       1, 1, 119},
      {"no moves to go is taken as one", [] { time_control.moves_to_go = 0; }, 1, 6000, 42000},
      {"no primary moves is taken as one", [] { time_control.primary_moves = 0; }, 1, 3000, 21000},
      {"operator reserve of a second a move", [] { time_control.operator_reserve = 100; }, 1, 2900, 20300},
      {"a surplus allows twice the average", [] { time_control.own_clock = 240000; }, 1, 4000, 28000},
      {"a surplus below the margin keeps to the average",
       [] {
         // The clock holds 60000 more than the 180000 planned. That is under the margin of 90000,
         // so the target stays at 3000 and does not rise to 240000 / 60 = 4000 as in the row
         // before.
         time_control.own_clock = 240000;
         time_control.surplus_margin = 90000;
       },
       1, 3000, 21000},
      {"usage 20", [] { time_control.usage_percent = 20; }, 1, 3600, 21000},
      {"usage -50", [] { time_control.usage_percent = -50; }, 1, 1500, 21000},
      {"timebook 100 over 10 moves, just out of book",
       [] {
         // Applies with engine_moves_since_book at 0, as left by the reset. Only the target grows;
         // the limit stays at 21000.
         time_control.timebook_percent = 100;
         time_control.timebook_span = 10;
       },
       1, 6300, 21000},
      {"timebook span passed",
       [] {
         time_control.timebook_percent = 100;
         time_control.timebook_span = 10;
         // Ten moves since book equal the span of ten, and the extra time is already gone.
         game.engine_moves_since_book = 10;
       },
       1, 3000, 21000},
      {"fixed time per move", [] { time_control.fixed_move_time = 500; }, 1, 500, 500},
      {"fixed time, search for a ponder move", [] { time_control.fixed_move_time = 500; }, 2, 50, 150},
      {"search for a ponder move", [] {}, 2, 300, 900},
      {"book's restricted search", [] { book_search_active = 1; }, 1, 300, 900},
      {"40 moves in 5 minutes + 5",
       [] {
         // 30000 / 40 is 750, plus the increment 1250, and a fifth more right out of book makes
         // 1500. The limit adds a quarter of the clock: 1500 + 7500 = 9000.
         TimeControl& t = time_control;
         t.own_clock = t.opponent_clock = t.primary_time = t.secondary_time = 30000;
         t.primary_moves = t.secondary_moves = t.moves_to_go = 40;
         t.move_increment = 500;
       },
       1, 1500, 9000},
      {"an uneven average rounds to the nearest centisecond",
       [] {
         // 100000 / 60 is 1666.67, rounded up to 1667; the limit is taken from the rounded value,
         // 7 * 1667 = 11669.
         TimeControl& t = time_control;
         t.own_clock = t.opponent_clock = t.primary_time = 100000;
       },
       1, 1667, 11669},
      {"the second period's average after the first control",
       [] {
         // The average comes from the secondary control, 60000 / 30 = 2000. The 30000 on the clock
         // beyond that is under the margin of 50000, so it is not spent.
         TimeControl& t = time_control;
         game.current_move_number = 61;
         t.own_clock = t.opponent_clock = 90000;
         t.moves_to_go = 30;
         t.secondary_moves = 30;
         t.secondary_time = 60000;
         t.surplus_margin = 50000;
       },
       1, 2000, 14000},
  };
  for (const auto& c : cases) {
    ResetTimeState();
    c.setup();
    {
      // Swallows the budget report. The inner block ends the capture before the checks, so their
      // failure messages are not swallowed with it.
      test_support::CapturedStdout quiet;
      AllotMoveTime(c.kind);
    }
    EXPECT_EQ(move_budget.target_time, c.target) << c.name;
    EXPECT_EQ(move_budget.hard_time_cap, c.hard) << c.name;
  }
  // A target of one centisecond or less switches the usage setting off.
  ResetTimeState();
  SuddenDeath(500, 0);
  tc.opponent_clock = 5000;
  tc.usage_percent = 10;
  {
    test_support::CapturedStdout quiet;
    AllotMoveTime(1);
  }
  EXPECT_EQ(move_budget.target_time, 1);
  EXPECT_EQ(move_budget.hard_time_cap, 119);
  EXPECT_EQ(tc.usage_percent, 0);
}

TEST_F(TimeTest, AllotMoveTimeReportsItsBudget) {
  // The time in brackets is the hard limit: 21000 centiseconds print as 3:30. With 480000 on the
  // clock the surplus is 300000, shown as 50:00, and the target stops at twice the average, 6000
  // or 1:00. A search for a ponder move, kind 2, prints nothing.
  const struct {
    std::function<void()> setup;
    int kind;
    const char* text;
  } cases[] = {
      {[] {}, 1, "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"},
      {[] { time_control.usage_percent = 20; }, 1,
       "              time surplus   0.00  time limit 36.00 (+0.00) (3:30)/(20)\n"},
      {[] { move_budget.obvious_move = 1; }, 1,
       "              time surplus   0.00  time limit 30.00 (+0.00) (3:30) [easy move]\n"},
      {[] { time_control.own_clock = 480000; }, 4,
       "              time surplus  50:00  time limit 1:00 (+0.00) (7:00)\n"},
      {[] {
         SuddenDeath(30000, 0);
         time_control.opponent_clock = 100000;
       },
       1,
       "morvik is behind  2.0 on time, reducing by 1/6.\n"
       "              time limit 1.72 (+0.00) (1:12)\n"},
      {[] {}, 2, ""},
  };
  for (const auto& c : cases) {
    ResetTimeState();
    c.setup();
    EXPECT_EQ(test_support::OutputOf([&] { AllotMoveTime(c.kind); }), c.text);
  }
}

// Sets up a calm search that each case disturbs in one or two points: started at 1000 with a
// target of 1000, the score equal to the settled one and above the window's bottom, and two of
// three root moves taken.
class TimeCheckTest : public TimeTest {
 protected:
  void SetUp() override {
    TimeTest::SetUp();
    read_centiseconds = FakeClock;
    block_ = RootBlock();
    block_->node_count = 0;
    move_budget.search_started_at = 1000;
    move_budget.target_time = 1000;
    move_budget.hard_time_cap = 100000;
    time_control.own_clock = 100000;
    // Past the first two iterations, which may run beyond the target.
    iterate.iteration = 6;
    iterate.iteration_value = 50;
    iterate.settled_value = 50;
    iterate.window_low = 10;
    root_candidate_count = 3;
    root_candidates[0].candidate_flags = RootTaken;
    root_candidates[1].candidate_flags = RootTaken;
    root_candidates[2].candidate_flags = 0;
    verbosity_mask = 0;
  }
  // Turns elapsed time into a clock reading by adding the start time of 1000 from SetUp.
  int CheckAt(int elapsed, int soft_stop) {
    fake_now = 1000 + elapsed;
    return CheckTimeBudget(block_, soft_stop);
  }
  SearchBlock* block_ = nullptr;
};

TEST_F(TimeCheckTest, DecisionTable) {
  // soft_stop is 1 for a check between root moves and 0 for one inside the tree. A calm search
  // past its target stops only between moves; past twice the target it stops anywhere.
  const struct {
    const char* name;
    std::function<void()> setup;
    int elapsed, soft_stop, stop;
  } cases[] = {
      {"before the target", [] {}, 500, 1, 0},
      {"past the target, calm, inside the tree", [] {}, 1500, 0, 0},
      {"past the target, calm, between root moves", [] {}, 1500, 1, 1},
      {"past twice the target, calm", [] {}, 2100, 0, 1},
      {"past the hard limit", [] { move_budget.hard_time_cap = 5000; }, 5001, 0, 1},
      {"pondering never stops on time", [] { driver.searching_ponder = 1; }, 200000, 1, 0},
      {"analysis never stops on time", [] { driver.analysis_mode = 1; }, 200000, 1, 0},
      {"the first two iterations finish past the target", [] { iterate.iteration = 2; }, 99000, 1, 0},
      {"the hard limit holds in the first iteration", [] { iterate.iteration = 1; }, 100001, 0, 1},
      {"pondering in the first iteration never stops on time",
       [] {
         // 200000 is beyond the hard limit of 100000, so only pondering keeps this search running.
         iterate.iteration = 1;
         driver.searching_ponder = 1;
       },
       200000, 0, 0},
      {"node limit reached",
       [] {
         // Reaching the limit is enough, 100 of 100, and neither the first iteration nor zero
         // elapsed time delays the stop.
         search_limits.node_limit = 100;
         RootBlock()->node_count = 100;
         iterate.iteration = 1;
       },
       0, 0, 1},
      {"node limit not reached",
       [] {
         search_limits.node_limit = 100;
         RootBlock()->node_count = 99;
       },
       0, 0, 0},
      {"single legal move, iteration 5",
       [] {
         // A forced move needs no more thought, but only from iteration 5 on; the next row shows
         // iteration 4 still running.
         root_candidate_count = 1;
         iterate.iteration = 5;
       },
       0, 0, 1},
      {"single legal move, iteration 4",
       [] {
         root_candidate_count = 1;
         iterate.iteration = 4;
       },
       0, 0, 0},
      {"single legal move in an annotation",
       [] {
         root_candidate_count = 1;
         annotation_running = 1;
       },
       0, 0, 0},
      {"single legal move in the book's search",
       [] {
         root_candidate_count = 1;
         book_search_active = 1;
       },
       0, 0, 0},
      {"single legal move while pondering",
       [] {
         root_candidate_count = 1;
         driver.searching_ponder = 1;
       },
       0, 0, 0},
      {"obvious move at a third of the target", [] { move_budget.obvious_move = 1; }, 333, 0, 1},
      {"obvious move before a third", [] { move_budget.obvious_move = 1; }, 332, 0, 0},
      {"obvious move, target of a second or less",
       [] {
         // A third of 100 has passed at 50, yet with so small a target the early stop for an
         // obvious move does not apply.
         move_budget.obvious_move = 1;
         move_budget.target_time = 100;
       },
       50, 0, 0},
      {"obvious move with a fixed time",
       [] {
         move_budget.obvious_move = 1;
         time_control.fixed_move_time = 1000;
       },
       400, 0, 0},
      {"fixed time reached", [] { time_control.fixed_move_time = 1000; }, 1000, 0, 1},
      {"only the first move taken counts as between moves", [] { root_candidates[1].candidate_flags = 0; },
       1500, 0, 1},
      {"first move still at the bottom of the window, alone",
       [] {
         // The score sits at the window's bottom, but with one move taken this does not count as
         // trouble, so the search stops at 1500. With two moves taken the same score lets it run
         // on.
         root_candidates[1].candidate_flags = 0;
         iterate.iteration_value = iterate.window_low = -100;
       },
       1500, 0, 1},
      {"bottom of the window with two moves taken: trouble",
       [] { iterate.iteration_value = iterate.window_low = -100; }, 1500, 1, 0},
      {"score dropped 30: runs to 2.5 targets", [] { iterate.iteration_value = 20; }, 2400, 1, 0},
      {"score dropped 30, past 2.5 targets: between moves", [] { iterate.iteration_value = 20; }, 2600, 1, 1},
      {"score dropped 30, past 2.5 targets: inside the tree", [] { iterate.iteration_value = 20; }, 2600, 0,
       0},
      {"score dropped 150: runs to 7 targets", [] { iterate.iteration_value = -100; }, 6900, 1, 0},
      {"score dropped 150, past 7 targets", [] { iterate.iteration_value = -100; }, 7001, 1, 1},
      {"score dropped 30, under five seconds left",
       [] {
         // 2000 less the 1600 used leaves 400, under five seconds, so the extra time for a falling
         // score is withdrawn.
         iterate.iteration_value = 20;
         time_control.own_clock = 2000;
       },
       1600, 1, 1},
      {"score dropped 150, under five seconds left",
       [] {
         // The larger drop does not help either: with 400 left the search stops even inside the
         // tree.
         iterate.iteration_value = -100;
         time_control.own_clock = 2000;
       },
       1600, 0, 1},
      {"first move failed low: trouble though the score held",
       [] { root_candidates[0].candidate_flags |= RootFailLow1; }, 2600, 1, 0},
      {"a big advantage losing 40 is no trouble",
       [] {
         // From 440 to 400 the side is still far ahead, so the normal stop past the target holds.
         iterate.iteration_value = 400;
         iterate.settled_value = 440;
       },
       1500, 1, 1},
      {"a big advantage losing 100 is trouble",
       [] {
         // A loss of 100 counts as trouble even at this height, and 1500 is not enough to stop.
         iterate.iteration_value = 600;
         iterate.settled_value = 700;
       },
       1500, 1, 0},
      {"past 2.5 targets with a score above 5.50", [] {
         // Same drop as in the row before, but past 2500 a score still above 550 no longer earns
         // more time.
         iterate.iteration_value = 600;
         iterate.settled_value = 700;
       },
       2600, 1, 1},
  };
  for (const auto& c : cases) {
    // Run again for every row, since a setup changes globals that would otherwise carry over to
    // the next.
    SetUp();
    c.setup();
    EXPECT_EQ(CheckAt(c.elapsed, c.soft_stop), c.stop) << c.name;
  }
}

TEST_F(TimeCheckTest, ProgressLineEveryFifteenSeconds) {
  verbosity_mask = MessageMoves | MessageMoveNumbers;
  block_->node_count = 300000;
  std::snprintf(block_->root_progress_text, sizeof block_->root_progress_text, "3/20");
  std::snprintf(block_->root_move_san, sizeof block_->root_move_san, "Nf3     ");
  iterate.measured_nps = 1500000;
  // Counted from the start of the search, not as a clock reading: 1400 elapsed prints nothing,
  // 1600 does. The next mark is the following multiple of 1500, so it becomes 3000 and not 3100.
  iterate.next_progress_time = 1500;
  iterate.root_side = black;
  game.current_move_number = 12;
  int stops = 0;
  std::string first = test_support::OutputOf([&] { stops += CheckAt(1400, 0); });
  EXPECT_EQ(first, "");
  std::string second = test_support::OutputOf([&] { stops += CheckAt(1600, 0); });
  EXPECT_EQ(second, "                6    16.00   3/20*  12. ... Nf3     (1.5Mnps)             \r");
  EXPECT_EQ(iterate.next_progress_time, 3000);
  EXPECT_EQ(test_support::OutputOf([&] { stops += CheckAt(2000, 0); }), "");  // before the next mark
  // Changes the mark after the move count from * to ?. It also keeps the last check from stopping,
  // as 3100 is past twice the target.
  driver.searching_ponder = 1;
  EXPECT_EQ(test_support::OutputOf([&] { stops += CheckAt(3100, 0); }),
            "                6    31.00   3/20?  12. ... Nf3     (1.5Mnps)             \r");
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(iterate.next_progress_time, 4500);
}

TEST_F(TimeTest, ChargeClockAndTheTimeControl) {
  TimeControl& tc = time_control;
  tc.own_clock = 10000;
  tc.opponent_clock = 10000;
  tc.moves_to_go = 5;
  tc.move_increment = 200;
  // 10000 - 3000 + 200 = 7200. The second argument picks the side, 0 for the engine and 1 for the
  // opponent, and only the engine's own move lowers moves_to_go.
  ChargeClock(3000, 0);
  EXPECT_EQ(tc.own_clock, 7200);
  EXPECT_EQ(tc.moves_to_go, 4);
  ChargeClock(3000, 1);
  EXPECT_EQ(tc.opponent_clock, 7200);
  EXPECT_EQ(tc.moves_to_go, 4);
  ChargeClock(50000, 0);  // never below zero before the increment
  EXPECT_EQ(tc.own_clock, 200);

  // The engine's last move of the period brings in the secondary control. Both clocks gain 60000,
  // mode 2 turns into 1, and the move count restarts from secondary_moves.
  tc.moves_to_go = 1;
  tc.sudden_death_mode = 2;
  tc.secondary_moves = 1000;
  tc.secondary_time = 60000;
  tc.opponent_clock = 500;
  EXPECT_EQ(test_support::OutputOf([] { ChargeClock(100, 0); }), "time control reached\n");
  EXPECT_EQ(tc.sudden_death_mode, 1);
  EXPECT_EQ(tc.moves_to_go, 1000);
  EXPECT_EQ(tc.own_clock, 100 + 60000 + 200);
  // 500 + 60000: the opponent gets the new period's time but no increment, as it did not move.
  EXPECT_EQ(tc.opponent_clock, 60500);
}

TEST_F(TimeTest, ParseTimeText) {
  // Each colon multiplies what was read so far by 60, so "1:0:30" is (1 * 60 + 0) * 60 + 30 =
  // 3630. An illegal character is reported and skipped, which turns "1x0" into 10 and "-5" into 5.
  // Too large a number stops at INT32_MAX without a complaint, and empty text gives 0.
  const struct {
    const char* text;
    int value;
    bool complains;
  } cases[] = {
      {"30", 30, false}, {"1:30", 90, false}, {"1:0:30", 3630, false}, {"", 0, false},
      {"1x0", 10, true}, {"-5", 5, true},    {"99999999999999", INT32_MAX, false},
  };
  for (const auto& c : cases) {
    int value = 0;
    std::string said = test_support::OutputOf([&] { value = ParseTimeText(c.text); });
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(said == "illegal character in time, please re-enter\n", c.complains) << c.text;
  }
}

}  // namespace
