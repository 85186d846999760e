// Test-only reset of the engine's global records.
#pragma once
#include "board/board.h"
#include "book/book.h"
#include "driver/game_setup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"

namespace test_support {

// Every global record of the driver, the game, the search (its modes, game progress, iteration
// state, limits and what the tools and the book tell it), the time control and the move budget
// at its start value, the default message classes, and the standard array as the game's
// position.
inline void ResetEngineState() {
  InitializeBoardTables();
  driver = DriverFlags{};
  game = GameState{};
  search_modes = SearchModes{};
  game_progress = GameProgress{};
  iterate = IterationState{};
  time_control = TimeControl{};
  move_budget = MoveBudget{};
  search_limits = SearchLimits{};
  annotation_running = false;
  solution_count = 0;
  avoid_mode = false;
  book_search_active = 0;
  tournament_mode = 0;
  root_candidate_count = 0;
  time_stop_count = 0;
  verbosity_mask = kInitialVerbosityMask;
  LoadStartPosition(RootBlock());
}

}  // namespace test_support
