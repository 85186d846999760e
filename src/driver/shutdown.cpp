#include <cstdio>
#include <cstdlib>

#include "driver/command_table.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/parallel/parallel.h"
#include "search/records.h"

void ExitProgram(int status) {
  stop_search = 1;
  // No worker thread may still run while the process ends.
  EndAllWorkers();
  fflush(stdout);
  CloseLogPair();
  std::exit(status);
}

CommandResult RunEndCommand(SearchBlock*) {
  // The value of the engine's last move is kept from White's point of view.
  if (!game.engine_plays_white) game.engine_move_value = -game.engine_move_value;
  ExitProgram(0);
}
