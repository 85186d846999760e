// The tools: the benchmark, the timing of the move generators, the move-path count and the
// test suites.
#include <cinttypes>
#include <cstdio>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "platform/platform.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"
#include "tools/bench.h"
#include "tools/eval_symmetry.h"
#include "tools/perft.h"
#include "tools/test_suite.h"

// Bench and test end with RunLineLeftBySearch, whose result becomes the command's own result; the
// timing, counting and evtest commands return CommandDone instead. Like the other tools here, it
// is refused while a search is running.
CommandResult RunBenchCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunBenchmark();
  return RunLineLeftBySearch(block);
}

CommandResult RunPerfCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunGeneratorTiming(block, game.side_to_move);
  return CommandDone;
}

CommandResult RunPerftCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  // The start is read before the argument is checked and is later subtracted from
  // GetProcessorMilliseconds, so both are in milliseconds: a difference of 2350 prints as 2.35.
  const uint64_t start = WaitForProcessorTick();
  // A missing argument and an empty one both lead to the usage line.
  const char* argument = word_count > 1 ? words[1] : nullptr;
  if (!argument || !argument[0]) {
    PrintDirect("usage:  perftest <depth>\n");
    return CommandDone;
  }
  int64_t depth = 0;
  // Depth stays within 1 and kMaxPerftDepth, which is what allows the narrowing to int in the
  // count below.
  if (!ReadBoundedInteger(argument, 1, kMaxPerftDepth, &depth)) {
    EmitText(MessageGeneral, "usage:  perft <maxply>\n");
    return CommandDone;
  }
  const uint64_t paths = CountMovePaths(block, game.side_to_move, static_cast<int>(depth));
  const double seconds = static_cast<double>(GetProcessorMilliseconds() - start) / 1000.0;
  PrintDirect("total moves=%" PRIu64 "  time=%.2f\n", paths, seconds);
  return CommandDone;
}

namespace {

constexpr const char* kTestUsage = "usage:  test <filename> [exitcnt]\n";

// A tool that sets up other positions leaves a kept move and line that do not fit the game.
// Clearing them stops the next hint or search from building on them.
void ForgetKeptLine() {
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
}

}  // namespace

// The words keep '/' (the table's split for the row) and over-long ones are refused.
CommandResult RunTestCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 2) {
    PrintDirect("%s", kTestUsage);
    return CommandDone;
  }
  char file_name[kWordRoom];
  std::snprintf(file_name, sizeof file_name, "%s", words[1]);
  // Without a second argument the present limit is kept. It is written back only after a
  // successful read, so a bad number changes nothing, while a good one stays in force after the
  // suite ends.
  int32_t exit_count = search_limits.exitcnt_limit;
  if (word_count > 2 && !ReadIntegerArgument(words[2], 0, INT32_MAX, kTestUsage, &exit_count)) return CommandDone;
  search_limits.exitcnt_limit = exit_count;
  RunTestSuite(block, file_name);
  ForgetKeptLine();
  return RunLineLeftBySearch(block);
}

CommandResult RunEvtestCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 2) {
    PrintDirect("usage:  evtest <filename>\n");
    return CommandDone;
  }
  char file_name[kWordRoom];
  std::snprintf(file_name, sizeof file_name, "%s", words[1]);
  RunEvalSymmetryTest(block, file_name);
  // Only the kept move and line are dropped here; search_limits is not touched, unlike in the test
  // command.
  ForgetKeptLine();
  return CommandDone;
}
