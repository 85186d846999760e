// Timing of the move generators and of make/take-back ("perf").
#include <cinttypes>

#include "board/board.h"
#include "notation/emit.h"
#include "platform/platform.h"

namespace {

constexpr int kTimingLoops = 4000000;

void ReportRate(const char* what, int64_t moves, uint64_t start) {
  const double seconds = static_cast<double>(GetProcessorMilliseconds() - start) / 1000.0;
  PrintDirect("%s %lld moves, time=%.2f seconds\n", what, static_cast<long long>(moves), seconds);
  const double rate = seconds > 0 ? static_cast<double>(moves) / seconds : 0.0;
  PrintDirect("%s %lld moves per second\n", what, static_cast<long long>(rate));
}

}  // namespace

void RunGeneratorTiming(SearchBlock* block, Color side) {
  MoveWord* const list = block->moves.move_pool;
  MoveWord* end = list;

  uint64_t start = WaitForProcessorTick();
  for (int i = 0; i < kTimingLoops; i++) {
    end = CollectCaptures(block, 0, side, list);
    end = CollectQuietMoves(block, 0, side, end);
  }
  ReportRate("generated", static_cast<int64_t>(end - list) * kTimingLoops, start);

  start = WaitForProcessorTick();
  for (int i = 0; i < kTimingLoops; i++) {
    end = CollectCaptures(block, 0, side, list);
    end = CollectQuietMoves(block, 0, side, end);
    for (MoveWord* move = list; move < end; move++) {
      ApplyMove(block, 0, *move, side);
      RetractMove(block, 0, *move, side);
    }
  }
  ReportRate("generated/made/unmade", static_cast<int64_t>(end - list) * kTimingLoops, start);
}
