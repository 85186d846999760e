// The tools: the benchmark, the timing of the move generators and the move-path count.
#include <cinttypes>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "platform/platform.h"
#include "search/iterate.h"
#include "tools/bench.h"
#include "tools/perft.h"

CommandResult RunBenchCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunBenchmark();
  // The line that ended it early runs now, as if it had just been read.
  if (driver.search_input_state != InputLineWaiting) return CommandDone;
  driver.search_input_state = InputNone;
  return ExecuteCommand(block);
}

CommandResult RunPerfCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunGeneratorTiming(block, game.side_to_move);
  return CommandDone;
}

CommandResult RunPerftCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  const uint64_t start = WaitForProcessorTick();
  const char* argument = word_count > 1 ? words[1] : nullptr;
  if (!argument || !argument[0]) {
    PrintDirect("usage:  perftest <depth>\n");
    return CommandDone;
  }
  int64_t depth = 0;
  if (!ReadBoundedInteger(argument, 1, kMaxPerftDepth, &depth)) {
    EmitText(MessageGeneral, "usage:  perft <maxply>\n");
    return CommandDone;
  }
  const uint64_t paths = CountMovePaths(block, game.side_to_move, static_cast<int>(depth));
  const double seconds = static_cast<double>(GetProcessorMilliseconds() - start) / 1000.0;
  PrintDirect("total moves=%" PRIu64 "  time=%.2f\n", paths, seconds);
  return CommandDone;
}
