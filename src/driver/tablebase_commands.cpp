// The table's handlers for the tablebase commands: the root position and the "tbpath" setting
// go to the workings in tablebases/.
#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "driver/paths.h"
#include "tablebases/commands.h"

CommandResult RunEgtbTableCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  RunEgtbCommand(block, game.side_to_move, game.current_move_number, paths.tb_dir, input.word_count, WordPointers());
  return CommandDone;
}

CommandResult RunCacheTableCommand(SearchBlock*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunCacheCommand(input.word_count, WordPointers());
  return CommandDone;
}
