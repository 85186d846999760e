#include <cstdio>
#include <cstdlib>

#include "book/book_files.h"
#include "driver/book_commands.h"
#include "driver/command_table.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/parallel/parallel.h"
#include "search/records.h"

void ExitProgram(int status) {
  stop_search = 1;
  // From inside a search a worker may be waiting for this very thread: the process ends at
  // once. Otherwise no worker thread may still run while it ends.
  const bool inside_search = search_running.load() != 0;
  if (!inside_search) EndAllWorkers();
  fflush(stdout);
  CloseLogPair();
  if (inside_search) std::_Exit(status);
  std::exit(status);
}

CommandResult RunEndCommand(SearchBlock*) {
  // During a search the line waits until the search has ended and every thread has left it.
  if (search_running.load()) return CommandStopSearch;
  // The value of the engine's last move is kept from White's point of view.
  if (!game.engine_plays_white) game.engine_move_value = -game.engine_move_value;
  LearnAtGameEnd(game.engine_move_value);
  CloseMainAndStartBook();
  ExitProgram(0);
}
