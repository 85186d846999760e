#include "tools/tool_search.h"

#include "driver/state.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/search.h"
#include "search/time.h"

void SearchPositionForTool(SearchBlock* block) {
  EmptyHashTables();
  prior_pv.path_iteration = 0;
  block->plies.ply_state[1] = block->plies.ply_state[0];
  search_modes.searching_own_move = 1;
  driver.search_input_state = InputNone;
  RunIterations(game.side_to_move, kSearchForMove, false);
  search_modes.searching_own_move = 0;
}

bool ToolSearchInterrupted() { return driver.search_input_state == InputLineWaiting; }
