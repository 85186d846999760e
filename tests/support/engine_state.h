// Test-only reset of the engine's global records.
#pragma once
#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "search/time.h"

namespace test_support {

// The driver's flags, the game, the search's modes and game progress, the time control, the
// move budget and the search limits at their start values, the default message classes, and
// the standard array as the game's position.
inline void ResetEngineState() {
  InitializeBoardTables();
  driver = DriverFlags{};
  game = GameState{};
  search_modes = SearchModes{};
  game_progress = GameProgress{};
  time_control = TimeControl{};
  move_budget = MoveBudget{};
  search_limits = SearchLimits{};
  verbosity_mask = kInitialVerbosityMask;
  LoadStartPosition(RootBlock());
}

}  // namespace test_support
