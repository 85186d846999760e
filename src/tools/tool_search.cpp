/*
 * Runs a search for the tools with nothing kept from earlier ones, and tells from
 * driver.search_input_state, reset before each search, whether waiting input stopped it.
 */
#include "tools/tool_search.h"

#include "driver/state.h"
#include "search/hash.h"
#include "search/records.h"
#include "search/search.h"

namespace {
constexpr int kOwnMoveSearch = 1;
}

void SearchPositionForTool(SearchBlock* block) {
  EmptyHashTables();
  prior_pv.path_iteration = 0;
  block->ply_state[1] = block->ply_state[0];
  driver.searching_own_move = 1;
  driver.search_input_state = InputNone;
  RunIterations(game.side_to_move, kOwnMoveSearch, 0);
  driver.searching_own_move = 0;
}

bool ToolSearchInterrupted() { return driver.search_input_state == InputLineWaiting; }
