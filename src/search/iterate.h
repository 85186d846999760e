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

// Clock when the engine started and ended thinking about its last move.
extern uint32_t thinking_started_at, thinking_ended_at;

// Nodes left before thread 0 next polls input and the clock.
extern int32_t time_check_countdown;
