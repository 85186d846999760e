// Timing of the move generators and of make/take-back ("perf"), and the move-path count ("perft").
#include <cinttypes>
#include <cstdlib>

#include "board/board.h"
#include "driver/state.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "platform/platform.h"
#include "tools/perft.h"

namespace {

constexpr int kTimingLoops = 4000000;

// Starts timing on a fresh processor-clock tick so the first partial tick is not counted.
uint64_t StartOnNextTick() {
  const uint64_t now = GetProcessorMilliseconds();
  uint64_t start = now;
  while (start == now) start = GetProcessorMilliseconds();
  return start;
}

// Takes the start tick from StartOnNextTick, so the elapsed time is in processor milliseconds and
// is divided by 1000 for seconds.
void ReportRate(const char* what, int64_t moves, uint64_t start) {
  const double seconds = static_cast<double>(GetProcessorMilliseconds() - start) / 1000.0;
  PrintDirect("%s %lld moves, time=%.2f seconds\n", what, static_cast<long long>(moves), seconds);
  // A run that ends within the starting tick has zero elapsed time and reports a rate of 0 instead
  // of dividing by zero.
  const double rate = seconds > 0 ? static_cast<double>(moves) / seconds : 0.0;
  PrintDirect("%s %lld moves per second\n", what, static_cast<long long>(rate));
}

}  // namespace

// Writes its moves from the start of the block's move pool, overwriting what was there, and works
// on ply 0.
void RunGeneratorTiming(SearchBlock* block, Color side) {
  MoveWord* const list = block->move_pool;
  MoveWord* end = list;

  uint64_t start = StartOnNextTick();
  for (int i = 0; i < kTimingLoops; i++) {
    end = CollectCaptures(block, 0, side, list);
    // Quiet moves are appended where the captures ended, so list to end spans both kinds.
    end = CollectQuietMoves(block, 0, side, end);
  }
  // The position is the same on every pass, so the last list's length times the pass count gives
  // the total.
  ReportRate("generated", static_cast<int64_t>(end - list) * kTimingLoops, start);

  start = StartOnNextTick();
  // Generation is repeated here, so the difference from the first timing is the cost of making and
  // taking back.
  for (int i = 0; i < kTimingLoops; i++) {
    end = CollectCaptures(block, 0, side, list);
    end = CollectQuietMoves(block, 0, side, end);
    for (MoveWord* move = list; move < end; move++) {
      ApplyMove(block, 0, *move, side);
      // Each move must be undone before the next, because the whole list was generated for the
      // unchanged position.
      RetractMove(block, 0, *move, side);
    }
  }
  ReportRate("generated/made/unmade", static_cast<int64_t>(end - list) * kTimingLoops, start);
}

void RunPerftCommand(SearchBlock* block, const char* argument) {
  const uint64_t start = StartOnNextTick();
  if (!argument || !argument[0]) {
    PrintDirect("usage:  perftest <depth>\n");
    return;
  }
  // Counting starts at ply 1, so the root's rules state is copied there from ply 0.
  block->ply_state[1] = block->ply_state[0];
  // An empty ply 0 list makes the ply 1 list start at the bottom of the pool.
  block->move_list_end[0] = 0;
  int64_t depth = 0;
  if (!ReadBoundedInteger(argument, 1, kMaxPerftDepth, &depth)) {
    EmitText(128, "usage:  perft <maxply>\n");
    return;
  }
  // The counter is a global that outlives the command, so a second run would add to the first
  // without this reset.
  perft_count = 0;
  CountPerftLeaves(block, 1, static_cast<int>(depth), game.side_to_move);
  const double seconds = static_cast<double>(GetProcessorMilliseconds() - start) / 1000.0;
  PrintDirect("total moves=%" PRIu64 "  time=%.2f\n", perft_count, seconds);
}
