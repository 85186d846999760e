// Clocks, time controls, the budget of the move being searched, and the search limits.
// All times are centiseconds.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "search/records.h"

struct TimeControl {
  int32_t own_clock = 180000;
  int32_t opponent_clock = 180000;
  int32_t moves_to_go = 60;  // moves left to the next time control
  int32_t primary_moves = 60, primary_time = 180000;
  int32_t secondary_moves = 30, secondary_time = 90000;
  int32_t move_increment = 0;
  // 0 moves-based periods; 1 the whole game is one period; 2 a moves-based first period
  // followed by sudden death (becomes 1 at the first control).
  int32_t sudden_death_mode = 0;
  int32_t operator_reserve = 0;  // kept back per remaining move
  int32_t surplus_margin = 0;    // below it the engine keeps to its average share
  int32_t usage_percent = 0;     // -50..50, added to each target
  int32_t timebook_percent = 0, timebook_span = 0;
  int32_t fixed_move_time = 0;  // 0 = off
  int32_t flag_enabled = 0;
};

struct MoveBudget {
  int32_t target_time = 100;
  int32_t hard_time_cap = 0;
  uint32_t search_started_at = 0;  // moved by a ponder hit
  uint32_t search_checked_at = 0;
  int32_t obvious_move = 0;
};

struct SearchLimits {
  int32_t depth_limit = 0;
  uint64_t node_limit = 0;
  MoveWord forced_root_move = 0;
  uint64_t noise_nodes = 200000;
  int32_t swindle_enabled = 1;
  int32_t exitcnt_limit = 99;
  int32_t trace_level = 0;
};

extern TimeControl time_control;
extern MoveBudget move_budget;
extern SearchLimits search_limits;
// Time stops of the current search; nonzero means it ended on time.
extern std::atomic<int32_t> time_stop_count;

// The clock the time check reads; GetCentiseconds unless a test sets its own.
using CentisecondSource = uint32_t (*)();
extern CentisecondSource read_centiseconds;

// What a search is for; its time budget depends on it.
constexpr int kSearchForMove = 1;        // the engine's move, pondering, the tools' searches of a played move
constexpr int kSearchForPonderMove = 2;  // the short search for a move to ponder on
constexpr int kSearchForAnnotation = 4;  // an annotation search

// Sets target_time and hard_time_cap for the next search of the given kind.
void AllotMoveTime(int kind);
// The same budget; without announce it stays silent (the adaptive table sizing asks for it).
void ComputeMoveBudget(int kind, bool announce);
// 1 stop, 0 go on. soft_stop is 1 between root moves, 0 inside the tree.
int CheckTimeBudget(SearchBlock* block, int soft_stop);
// opponent 1 charges the opponent's clock, 0 the engine's.
void ChargeClock(int used, int opponent);
// Digits make a number; each ':' multiplies what was read by 60 and starts a new field
// ("1:30" is 90). Other characters are reported and skipped.
int ParseTimeText(const char* text);
