// Iterative deepening: the one entry into a search and its shared state.
#pragma once
#include <cstdint>

#include "search/records.h"

struct IterationState {
  int32_t iteration = 0;
  int32_t window_low = 0, window_high = 0;
  int32_t iteration_value = 0;
  int32_t settled_value = 0;
  int32_t root_side = 1;
  int32_t best_move_iteration = 0;
  int32_t pv_output_on = 0;
  int32_t time_check_interval = 1000000;
  int32_t measured_nps = 1000000;
  int32_t smoothed_nps = 0;
  int32_t next_progress_time = 0;
  int32_t tb_search_men = 0;
  int32_t root_in_tablebase = 0;
  int32_t tb_stop_suppressed = 0;
  uint32_t search_begun_at = 0;
};
extern IterationState iterate;

// The kind of search that runs and the driver's modes that the search and its reports obey.
// The driver (and the tools) set them; a search reads them.
struct SearchModes {
  bool searching_own_move = false;
  bool searching_ponder = false;
  bool searching_for_ponder_move = false;
  bool analysis_mode = false;
  bool ponder_enabled = true;
  bool post_enabled = false;  // thinking lines for an interface
  bool ics_mode = false;      // lines for a chess server begin with '*'
  // A graphical interface reads the lines: mate scores from 100000, a ponder line led by the
  // move it expects.
  bool xboard_mode = false;
};
extern SearchModes search_modes;

// True while a search for the engine's move or a ponder search runs.
inline bool SearchIsBusy() { return search_modes.searching_own_move || search_modes.searching_ponder; }

// What the search knows of the game in progress: the driver keeps it up to date, the search
// reads it for its window, its stop rules, the time allotment and its lines, and sets
// book_move_chosen.
struct GameProgress {
  int current_move_number = 1;
  MoveWord last_game_move = 0;
  int engine_moves_since_book = 0;
  int predicted_moves = 0;
  int recent_search_value = 0;
  int last_mate_value = 0;
  bool opponent_is_computer = false;
  bool book_move_chosen = false;
  // The opponent's move a ponder search expects, as text ("none" when it has none).
  char hint_text[16] = "";
};
extern GameProgress game_progress;

// What the tools tell the search before it runs: an annotation runs its searches; the
// solution moves of a test position, or with avoid_mode the moves it is to avoid.
extern bool annotation_running;
constexpr int kMaxSolutionMoves = 64;
extern MoveWord solution_moves[kMaxSolutionMoves];
extern int solution_count;
extern bool avoid_mode;

// Clock when the engine started and ended thinking about its last move.
extern uint32_t thinking_started_at, thinking_ended_at;

// Nodes left before thread 0 next polls input and the clock.
extern int32_t time_check_countdown;
