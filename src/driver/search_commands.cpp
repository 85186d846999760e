// The table's handlers for the evaluation, search and time commands: each hands the
// interpreter's words to the working of the command.
#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "eval/personality.h"
#include "eval/score_breakdown.h"
#include "notation/variation.h"
#include "search/hash.h"
#include "search/time.h"
#include "tools/bench.h"

namespace {

// Writable words, for the commands whose functions take char**; the others get the same pointers
// through the read-only ConstWords.
char** Words() { return WordPointers(); }
const char* const* ConstWords() { return WordPointers(); }

// An unchecked cast: the int codes of the command functions must keep the values of CommandResult.
// During a search HandleOneLine acts on the result. CommandDone lets the search run on, while
// CommandStopSearch ends it and leaves the line waiting. A code that matches none of its cases is
// treated like an unknown word or a possible move.
CommandResult ResultOf(int code) { return static_cast<CommandResult>(code); }

// "tt" reads its answers as ordinary input lines.
int ReadCommandLine(char* buffer, int room) { return TakeInputLine(1, buffer, room) == 1; }

}  // namespace

// The four handlers from here to RunScoreTableCommand pass on both the block and the writable
// words.
CommandResult RunPersonalityTableCommand(SearchBlock* block) {
  return ResultOf(RunPersonalityCommand(block, input.word_count, Words()));
}
CommandResult RunSkillTableCommand(SearchBlock* block) {
  return ResultOf(RunSkillCommand(block, input.word_count, Words()));
}
CommandResult RunScaleTableCommand(SearchBlock* block) {
  return ResultOf(RunScaleCommand(block, input.word_count, Words()));
}
CommandResult RunScoreTableCommand(SearchBlock* block) {
  return ResultOf(RunScoreCommand(block, input.word_count, Words()));
}
// The block stays unnamed where a command has no use for it; the parameter remains because the
// handlers share one signature.
CommandResult RunHashTableCommand(SearchBlock*) { return ResultOf(RunHashCommand(input.word_count, ConstWords())); }
CommandResult RunHashpTableCommand(SearchBlock*) {
  return ResultOf(RunPawnHashCommand(input.word_count, ConstWords()));
}
CommandResult RunAdaptiveTableCommand(SearchBlock*) {
  return ResultOf(RunAdaptiveCommand(input.word_count, ConstWords()));
}
CommandResult RunLevelTableCommand(SearchBlock*) { return ResultOf(RunLevelCommand(input.word_count, ConstWords())); }
CommandResult RunTimeTableCommand(SearchBlock*) { return ResultOf(RunTimeCommand(input.word_count, ConstWords())); }
CommandResult RunOtimeTableCommand(SearchBlock*) {
  return ResultOf(RunOpponentTimeCommand(input.word_count, ConstWords()));
}
CommandResult RunTimeleftTableCommand(SearchBlock*) {
  return ResultOf(RunTimeLeftCommand(input.word_count, ConstWords()));
}
CommandResult RunSettcTableCommand(SearchBlock*) {
  return ResultOf(RunSetTimeControlCommand(input.word_count, ConstWords()));
}
CommandResult RunClockTableCommand(SearchBlock*) { return ResultOf(RunClockCommand(input.word_count, ConstWords())); }
CommandResult RunOperatorTableCommand(SearchBlock*) {
  return ResultOf(RunOperatorCommand(input.word_count, ConstWords()));
}
CommandResult RunSurplusTableCommand(SearchBlock*) {
  return ResultOf(RunSurplusCommand(input.word_count, ConstWords()));
}
CommandResult RunUsageTableCommand(SearchBlock*) { return ResultOf(RunUsageCommand(input.word_count, ConstWords())); }
CommandResult RunTimebookTableCommand(SearchBlock*) {
  return ResultOf(RunTimeBookCommand(input.word_count, ConstWords()));
}
CommandResult RunStTableCommand(SearchBlock*) { return ResultOf(RunSearchTimeCommand(input.word_count, ConstWords())); }
CommandResult RunSdTableCommand(SearchBlock*) { return ResultOf(RunSearchDepthCommand(input.word_count, ConstWords())); }
CommandResult RunSnTableCommand(SearchBlock*) { return ResultOf(RunSearchNodesCommand(input.word_count, ConstWords())); }
// Needs the block as well as the words, unlike the time and limit commands around it.
CommandResult RunSearchTableCommand(SearchBlock* block) {
  return ResultOf(RunSearchMoveCommand(block, input.word_count, ConstWords()));
}
CommandResult RunNoiseTableCommand(SearchBlock*) { return ResultOf(RunNoiseCommand(input.word_count, ConstWords())); }
// Not reached by a line typed during a search: HandleOneLine deals with "mn" itself before it
// calls ExecuteCommand.
CommandResult RunMnTableCommand(SearchBlock*) { return ResultOf(RunMoveNumberCommand(input.word_count, ConstWords())); }
// The reader passed here takes further input lines while the command runs, so those lines serve as
// its answers and are not executed as commands. It reports 1 only when TakeInputLine returns 1,
// and 0 for any other outcome.
CommandResult RunTtTableCommand(SearchBlock*) {
  return ResultOf(RunTimeDrillCommand(input.word_count, ConstWords(), ReadCommandLine));
}
CommandResult RunTraceTableCommand(SearchBlock*) { return ResultOf(RunTraceCommand(input.word_count, ConstWords())); }
CommandResult RunDebugTableCommand(SearchBlock* block) {
  return ResultOf(RunDebugCommand(block, input.word_count, ConstWords()));
}
CommandResult RunSwindleTableCommand(SearchBlock*) {
  return ResultOf(RunSwindleCommand(input.word_count, ConstWords()));
}
CommandResult RunFlagTableCommand(SearchBlock*) { return ResultOf(RunFlagCommand(input.word_count, ConstWords())); }
// The function's result is not used, so the interpreter gets CommandDone even when the arguments
// were unusable.
CommandResult RunLinelengthTableCommand(SearchBlock*) {
  RunLineLengthCommand(input.word_count, ConstWords());
  return CommandDone;
}
CommandResult RunBenchTableCommand(SearchBlock* block) {
  // The benchmark must not start inside a running search. During pondering, CommandNotNow makes
  // HandleOneLine stop the search and keep the line waiting; while the engine thinks on its own
  // move, the command is refused with a message.
  if (SearchIsBusy()) return CommandNotNow;
  RunBenchmark();
  // The handler's result comes from this call, made once the benchmark has returned, and not from
  // the benchmark itself.
  return RunLineLeftBySearch(block);
}
