/*
 * Turns the clocks and the time control into a budget for one search and tells the running search
 * when to stop. ComputeMoveBudget has to run first: it leaves target_time, the normal goal, and
 * hard_time_cap in move_budget. CheckTimeBudget compares them with the elapsed time and lets the
 * search pass its target when the value has dropped. ChargeClock books the time used, and the next
 * budget starts from the clocks it leaves in time_control.
 */
#include "search/time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "book/book.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "platform/platform.h"
#include "search/iterate.h"
#include "search/parallel/locks.h"
#include "tools/tools.h"

TimeControl time_control;
MoveBudget move_budget;
SearchLimits search_limits;
std::atomic<int32_t> time_stop_count{0};
CentisecondSource read_centiseconds = GetCentiseconds;

namespace {

int32_t ToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

uint32_t ShownTime(int64_t t) { return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX)); }

// The clocks of the engine compared with the opponent's: the first factor the opponent's
// clock exceeds divides the target.
struct BehindStep {
  double factor;
  int divisor;
};
// Sorted by falling factor because the search for a step ends at the first match. With 1000 on the
// engine's clock and 5000 on the opponent's, 4 is the first factor exceeded, and the target is
// divided by 12.
constexpr BehindStep behind_steps[] = {{32, 96}, {16, 48}, {8, 24}, {4, 12}, {2, 6}, {1.5, 3}};

}  // namespace

void AllotMoveTime(int kind) { ComputeMoveBudget(kind, 1); }

void ComputeMoveBudget(int kind, int announce) {
  const TimeControl& tc = time_control;
  const int64_t own = tc.own_clock;
  const int64_t increment = tc.move_increment;
  // No period may count zero moves: a division by it would have no meaning.
  const int64_t moves_to_go = std::max(tc.moves_to_go, 1);
  const int64_t reserve = static_cast<int64_t>(tc.operator_reserve) * moves_to_go;
  const bool pondering = driver.ponder_enabled != 0;
  int64_t surplus = 0;
  int64_t h;

  // Sudden death takes a fraction of the clock plus the increment: 60000 left, an increment of
  // 100, no reserve and no pondering give 60000 / 28 + 100 = 2242. When the clock is nearly down
  // to the increment, the increment or half of it has to do: here 400 left gives 100, and 300 left
  // gives 50.
  if (tc.sudden_death_mode == 1) {
    if (increment > 0) {
      if (own < increment + 500)
        h = own >= increment + 250 ? increment : increment / 2;
      else
        h = (own - reserve) / (pondering ? 23 : 28) + increment;
    } else {
      h = own / (pondering ? 29 : 35);
    }
  } else {
    const int64_t primary_moves = std::max(tc.primary_moves, 1);
    const int64_t secondary_moves = std::max(tc.secondary_moves, 1);
    double average = game.current_move_number <= tc.primary_moves
                         ? static_cast<double>(tc.primary_time - reserve) / static_cast<double>(primary_moves)
                         : static_cast<double>(tc.secondary_time - reserve) / static_cast<double>(secondary_moves);
    // The spare time is what the clock holds beyond the average for the moves to go. In the first
    // period of the default control, with 40 moves to go and 150000 left, the average is 3000, the
    // spare 30000 and even_share 3750. A surplus below surplus_margin holds the share at 3000;
    // otherwise 3750 stands, being under twice the average.
    double spare = static_cast<double>(own) - static_cast<double>(moves_to_go) * average - static_cast<double>(reserve);
    surplus = spare > 0 ? static_cast<int64_t>(spare) : 0;
    double even_share = static_cast<double>(moves_to_go * increment - reserve + own) / static_cast<double>(moves_to_go);
    double share = surplus < tc.surplus_margin ? std::min(even_share, average) : std::min(even_share, 2 * average);
    h = std::llround(share);
  }
  if (increment > 200 && game.engine_moves_since_book < 2) h = std::llround(1.2 * static_cast<double>(h));
  if (h <= 0) h = 5;

  // The cap is set before the percentages and the cut to three quarters, so they change the target
  // and not the cap. In sudden death the surplus is 0.
  int64_t hard = std::min({own / 2, 7 * h, surplus / 2 + (own - reserve) / 4 + h});
  if (tc.usage_percent != 0)
    h = std::llround(static_cast<double>(h) * (1.0 + static_cast<double>(tc.usage_percent) / 100.0));
  if (!pondering) h = 3 * h / 4;

  int64_t bonus = 0;
  const int64_t percent = tc.timebook_percent, span = tc.timebook_span;
  const int64_t since_book = game.engine_moves_since_book;
  if (percent != 0 && since_book < span) {
    // The extra time after the book shrinks from move to move: with h 1000, percent 50 and span 10
    // it is 550 at since_book 0 and 100 at since_book 9. The test against span also keeps a span
    // of 0 out of the division.
    bonus = h * (percent + (span - since_book) * percent) / span / 100;
    h += bonus;
  }

  int64_t target = h;
  if (tournament_mode != 1 && !game.opponent_is_computer) {
    for (const BehindStep& step : behind_steps) {
      if (static_cast<double>(tc.opponent_clock) > static_cast<double>(own) * step.factor) {
        target = h / step.divisor;
        if (announce)
          EmitText(MessageGeneral, "morvik is behind %4.1f on time, reducing by 1/%d.\n", step.factor, step.divisor);
        break;
      }
    }
    if (increment == 0 && own < tc.opponent_clock && own < 3000) {
      if (own >= 2000)
        target /= 2;
      else if (own >= 1000)
        target /= 4;
      else
        target = 1;
    }
  }
  // A fixed time replaces both limits, yet the next step still cuts it: fixed at 1000, the search
  // for a ponder move gets a target of 100 and a cap of 300.
  if (tc.fixed_move_time) target = hard = tc.fixed_move_time;
  if (kind == 2 || book_search_active) {
    target /= 10;
    hard = 3 * target;
  }
  if (tc.sudden_death_mode == 0 && !tc.fixed_move_time)
    target = std::min<int64_t>(target, 3 * static_cast<int64_t>(tc.primary_time) / std::max(tc.primary_moves, 1));

  move_budget.target_time = ToInt32(target);
  move_budget.hard_time_cap = ToInt32(hard);

  if (kind != 2 && announce) {
    char line[256];
    int n = 0;
    if (tc.sudden_death_mode == 0)
      n += std::snprintf(line + n, sizeof line - n, "              time surplus %s  ",
                         FormatTimeColumn(ShownTime(surplus)));
    else
      n += std::snprintf(line + n, sizeof line - n, "              ");
    n += std::snprintf(line + n, sizeof line - n, "time limit %s", FormatTimeCompact(ShownTime(target)));
    n += std::snprintf(line + n, sizeof line - n, " (+%s)", FormatTimeCompact(ShownTime(bonus)));
    n += std::snprintf(line + n, sizeof line - n, " (%s)", FormatTimeCompact(ShownTime(hard)));
    if (tc.usage_percent != 0) n += std::snprintf(line + n, sizeof line - n, "/(%d)", tc.usage_percent);
    if (move_budget.obvious_move) n += std::snprintf(line + n, sizeof line - n, " [easy move]");
    std::snprintf(line + n, sizeof line - n, "\n");
    EmitText(MessageGeneral, "%s", line);
  }
  if (move_budget.target_time <= 1) {
    move_budget.target_time = 1;
    time_control.usage_percent = 0;
  }
}

int CheckTimeBudget(SearchBlock* block, int soft_stop) {
  // The unsigned difference stays right when the centisecond counter wraps around.
  const int32_t elapsed = static_cast<int32_t>(read_centiseconds() - move_budget.search_started_at);
  if (search_limits.node_limit && block->node_count >= search_limits.node_limit) return 1;
  if (root_candidate_count == 1 && !annotation_running && !book_search_active && !driver.searching_ponder &&
      iterate.iteration >= 5)
    return 1;
  int taken = 0;
  for (int i = 0; i < root_candidate_count; i++)
    if (root_candidates[i].candidate_flags & RootTaken) taken++;
  // While only the first move of the iteration is under way no finished work of this
  // iteration would be lost: the check counts as one between root moves.
  if (taken == 1) soft_stop = 1;
  // The first iterations run to their end, within the hard cap: a large extension can make
  // even the first one last for ever.
  const bool clock_runs = !driver.searching_ponder && !driver.analysis_mode;
  if (iterate.iteration < 3) return clock_runs && elapsed > move_budget.hard_time_cap ? 1 : 0;

  if (block->node_count > search_limits.noise_nodes && (verbosity_mask & MessageMoves) &&
      elapsed > iterate.next_progress_time) {
    char line[192];
    int n = std::snprintf(line, sizeof line, "               %2i   %s%7s%s  ", iterate.iteration,
                          FormatTimeColumn(ShownTime(elapsed)), block->root_progress_text,
                          driver.searching_ponder ? "?" : "*");
    if ((verbosity_mask & MessageMoveNumbers) && (verbosity_mask & MessageMoves)) {
      n += std::snprintf(line + n, sizeof line - n, "%d. ", game.current_move_number);
      if (iterate.root_side == black) n += std::snprintf(line + n, sizeof line - n, "... ");
    }
    std::snprintf(line + n, sizeof line - n, "%s(%snps)             \r", block->root_move_san,
                  FormatCount(static_cast<uint32_t>(std::max(iterate.measured_nps, 0))));
    AcquireSpinLock(output_lock);
    PrintDirect("%s", line);
    ReleaseSpinLock(output_lock);
    // Rounds up to the next multiple of 1500: after a line at 3200 the next is due past 4500.
    iterate.next_progress_time = (elapsed / 1500) * 1500 + 1500;
  }

  if (!clock_runs) return 0;
  const int64_t e = elapsed;
  const int64_t target = move_budget.target_time;
  const int64_t fixed = time_control.fixed_move_time;
  if (e > move_budget.hard_time_cap) return 1;
  if (move_budget.obvious_move && !fixed && target > 100 && e >= target / 3) return 1;
  if (e < target) return 0;
  if (fixed) return 1;

  const int v = iterate.iteration_value;
  const int s = iterate.settled_value;
  const uint32_t fail_low =
      root_candidate_count > 0 ? root_candidates[0].candidate_flags & (RootFailLow1 | RootFailLow2 | RootFailLow3) : 0;
  if (v == iterate.window_low && !fail_low && taken == 1) return 1;
  // Calm is a value at most 24 below settled_value without a fail low, or at most 50 below it
  // while still above 350. Such a search ends at the next boundary between root moves, or inside
  // the tree once twice the target has passed.
  const bool calm = (v >= s - 24 && !fail_low) || (v > 350 && v >= s - 50);
  if (calm) return e > 2 * target ? 1 : soft_stop;
  const int64_t own = time_control.own_clock;
  // After a drop the search may run on while more than 500 would stay on the clock. With a target
  // of 1000 and a settled value of 20, a value of -30 without a fail low goes on to 2500 and then
  // stops between root moves, while -60 goes on to 7000. The hard cap tested above can end either
  // sooner.
  if (2 * e < 5 * target && e + 500 < own) return 0;
  if ((v >= s - 67 && !fail_low) || v > 550) return soft_stop;
  if (e < 7 * target && e + 500 < own) return 0;
  return 1;
}

void ChargeClock(int used, int opponent) {
  TimeControl& tc = time_control;
  if (opponent) {
    tc.opponent_clock -= std::min(used, tc.opponent_clock);
    tc.opponent_clock = ToInt32(static_cast<int64_t>(tc.opponent_clock) + tc.move_increment);
    return;
  }
  tc.own_clock -= std::min(used, tc.own_clock);
  // Periods are counted by the engine's moves, and both clocks get the new time here. With the
  // default control, 3000 left and 1000 used on the last move, the engine has 2000 + 90000 = 92000
  // for 30 moves. Mode 2 becomes 1 so that the next budget uses the sudden-death formula.
  if (tc.moves_to_go == 1) {
    if (tc.sudden_death_mode == 2) tc.sudden_death_mode = 1;
    tc.moves_to_go = tc.secondary_moves;
    tc.own_clock = ToInt32(static_cast<int64_t>(tc.own_clock) + tc.secondary_time);
    tc.opponent_clock = ToInt32(static_cast<int64_t>(tc.opponent_clock) + tc.secondary_time);
    EmitText(MessageAlways, "time control reached\n");
  } else {
    tc.moves_to_go -= 1;
  }
  tc.own_clock = ToInt32(static_cast<int64_t>(tc.own_clock) + tc.move_increment);
}

int ParseTimeText(const char* text) {
  int64_t total = 0, field = 0;
  for (const char* p = text; *p; p++) {
    if (*p >= '0' && *p <= '9') {
      field = std::min<int64_t>(field * 10 + (*p - '0'), INT32_MAX);
    } else if (*p == ':') {
      // "1:30:00" brings the total to 60, then 5400. The cap at each step keeps long input from
      // overflowing the 64-bit sums.
      total = std::min<int64_t>((total + field) * 60, INT32_MAX);
      field = 0;
    } else {
      // The field is not reset by a bad character, so "1x2" is read as 12.
      EmitText(MessageAlways, "illegal character in time, please re-enter\n");
    }
  }
  return ToInt32(total + field);
}
