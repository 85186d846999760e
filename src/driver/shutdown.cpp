#include <cstdio>
#include <cstdlib>

#include "driver/command_table.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/parallel/parallel.h"
#include "search/records.h"

CommandResult RunEndCommand(SearchBlock*) {
  // During a search the line waits until the search has ended and every thread has left it.
  if (search_running.load()) return CommandStopSearch;
  // The value of the engine's last move is kept from White's point of view.
  if (!game.engine_plays_white) game.engine_move_value = -game.engine_move_value;
  ExitProgram(0);
}
