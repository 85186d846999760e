/*
 * Searches a fixed list of positions, each to its own depth, and reports the summed nodes, speed
 * and time. RunBenchmark saves the settings it overrides, sets up each position on the root block,
 * searches it and adds up the counters. At the end it restores those settings and resets for a new
 * game, so a game in progress is not kept.
 */
#include "tools/bench.h"

#include <cinttypes>
#include <cstring>

#include "board/board.h"
#include "book/book_files.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "search/time.h"
#include "tools/tool_search.h"

namespace {

struct BenchPosition {
  const char* placement;
  const char* side;
  const char* castling;  // nullptr: no castling field
  int depth;
};

constexpr BenchPosition kBenchPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 15},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 15},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 18},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 15},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 16},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 15},
};

}  // namespace

void RunBenchmark() {
  const int kept_fixed_time = time_control.fixed_move_time;
  const int kept_depth = search_limits.depth_limit;
  const uint32_t kept_mask = verbosity_mask;
  time_control.fixed_move_time = 90000;
  verbosity_mask = MessageTime;
  EmitText(MessageAlways, "Running benchmark. . .\n");
  PrintDirect(".");

  const SetAsideBooks books = SetBooksAside();
  SearchBlock* root = RootBlock();
  uint64_t total_nodes = 0;
  uint32_t total_time = 0;
  for (const BenchPosition& position : kBenchPositions) {
    // ParseFen takes writable words, so the constants are copied first. Without a castling field
    // count stays 2, and the unfilled third buffer is not offered to it.
    char placement[96], side[4], castling[8];
    std::snprintf(placement, sizeof placement, "%s", position.placement);
    std::snprintf(side, sizeof side, "%s", position.side);
    char* fields[3] = {placement, side, castling};
    int count = 2;
    if (position.castling) {
      std::snprintf(castling, sizeof castling, "%s", position.castling);
      count = 3;
    }
    ParseFen(root, count, fields, 0);
    search_limits.depth_limit = position.depth;
    SearchPositionForTool(root);
    // Added before the interruption test, so a search that was cut short still counts in the
    // totals.
    total_nodes += root->node_count;
    total_time += thinking_ended_at - thinking_started_at;
    PrintDirect(".");
    // A line that needs the engine idle ("quit", "new", the end of input) ends the benchmark.
    if (ToolSearchInterrupted()) break;
  }
  PrintDirect("\n");
  // Times are in hundredths of a second: 250 gives 2 whole seconds for the speed but prints as
  // 2.50. A run under one second counts as 1, which avoids dividing by zero.
  uint64_t seconds = total_time / 100;
  if (seconds == 0) seconds = 1;
  EmitText(MessageAlways, "Total nodes: %" PRIu64 "\n", total_nodes);
  EmitText(MessageAlways, "Raw nodes per second: %d\n", static_cast<int>(total_nodes / seconds));
  EmitText(MessageAlways, "Total elapsed time: %.2f\n", total_time / 100.0);

  // An interrupted run arrives here too, so the books and settings come back either way.
  PutBooksBack(books);
  search_limits.exitcnt_limit = 99;
  verbosity_mask = kept_mask;
  time_control.fixed_move_time = kept_fixed_time;
  search_limits.depth_limit = kept_depth;
  ResetForNewGame(0);
}
