// The tablebases: the probe of the root position and the block cache.
#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "tablebases/commands.h"

CommandResult RunTablebaseCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  RunEgtbCommand(block, game.side_to_move, game_progress.current_move_number, paths.tb_dir, word_count, words);
  return CommandDone;
}

CommandResult RunTablebaseCacheCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  // The cache reads K and M only: another letter would give a cache of a few bytes.
  if (word_count > 1 && !IsSizeText(words[1], kKiloMegaLetters)) {
    PrintDirect("usage:  cache <size>[K|M]\n");
    return CommandDone;
  }
  RunCacheCommand(word_count, words);
  return CommandDone;
}
