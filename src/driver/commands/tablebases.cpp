// The tablebases: the probe of the root position and the block cache.
#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "search/iterate.h"
#include "tablebases/commands.h"

CommandResult RunTablebaseCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  RunEgtbCommand(block, game.side_to_move, game_progress.current_move_number, paths.tb_dir, word_count, words);
  return CommandDone;
}

CommandResult RunTablebaseCacheCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  RunCacheCommand(word_count, words);
  return CommandDone;
}
