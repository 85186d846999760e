// Hands the interpreter's words to the commands of the parallel search.
#include "driver/thread_commands.h"

#include "driver/interpreter.h"
#include "search/parallel/parallel.h"

namespace {

const char* const* Words() { return WordPointers(); }

}  // namespace

CommandResult RunMtTableCommand(SearchBlock*) {
  // The number returned has to be a CommandResult value, so that 1 comes out as CommandDone and 2
  // as CommandNotNow; the casts in the handlers below rest on the same agreement. No SearchIsBusy
  // test is made before the call.
  return static_cast<CommandResult>(RunThreadsCommand(input.word_count, Words()));
}
CommandResult RunSmpgroupTableCommand(SearchBlock*) {
  return static_cast<CommandResult>(RunGroupCommand(input.word_count, Words()));
}
CommandResult RunSmpminTableCommand(SearchBlock*) {
  return static_cast<CommandResult>(RunMinimumDepthCommand(input.word_count, Words()));
}
CommandResult RunSmpniceTableCommand(SearchBlock*) {
  return static_cast<CommandResult>(RunNiceCommand(input.word_count, Words()));
}
CommandResult RunSmprootTableCommand(SearchBlock*) {
  return static_cast<CommandResult>(RunRootSplitCommand(input.word_count, Words()));
}
