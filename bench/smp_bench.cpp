// Time to a fixed depth on the benchmark positions at 1, 2, 4 and 8 threads (or the counts
// given as arguments) and the speed-up of each count over one thread.
//   smp_bench [-d <plies taken off each depth>] [-m <smpmin percent>] [-g <group size>]
//             [-h <table megabytes>] [threads ...]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_position.h"
#include "board/board.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "platform/platform.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/search.h"
#include "search/time.h"

namespace {

struct BenchPosition {
  const char* fen;
  int depth;
};

// The positions and depths of the "bench" command.
constexpr BenchPosition kPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 15},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 15},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 18},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 15},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 16},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 15},
};
constexpr int kPositionCount = sizeof kPositions / sizeof kPositions[0];

struct Run {
  uint32_t centiseconds[kPositionCount];
  uint64_t nodes;
  uint32_t total;
  uint64_t splits;
};

Run SearchAll(int threads, int depth_cut) {
  thread_limit = threads;
  Run run{};
  SearchBlock* root = RootBlock();
  for (int i = 0; i < kPositionCount; i++) {
    SetBenchPosition(root, kPositions[i].fen);
    search_limits.depth_limit = kPositions[i].depth - depth_cut;
    driver.searching_own_move = 1;
    const uint32_t start = GetCentiseconds();
    RunIterations(game.side_to_move, 1, 0);
    run.centiseconds[i] = GetCentiseconds() - start;
    driver.searching_own_move = 0;
    run.nodes += root->node_count;
    run.splits += split_count;
    run.total += run.centiseconds[i];
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int depth_cut = 0;
  int table_megabytes = 0;
  std::vector<int> counts;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) depth_cut = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-m") == 0 && i + 1 < argc) smpmin_percent = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-h") == 0 && i + 1 < argc) table_megabytes = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-g") == 0 && i + 1 < argc) smpgroup_limit = std::atoi(argv[++i]);
    else counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty()) counts = {1, 2, 4, 8};

  InitializeBoardTables();
  ResetPersonality();
  AllocateHashTables();
  if (table_megabytes > 0) ResizeTranspositionTable(static_cast<size_t>(table_megabytes) << 20);
  RootBlock();
  verbosity_mask = 0;
  time_control.fixed_move_time = 90000;  // the depth alone ends each search
  smpnice_enabled = 0;                   // workers stay between the positions

  std::printf("threads");
  for (int i = 0; i < kPositionCount; i++) std::printf("   pos%d", i + 1);
  std::printf("   total  speed-up       nodes     nodes/s    splits\n");
  uint32_t single = 0;
  for (int threads : counts) {
    const Run run = SearchAll(threads, depth_cut);
    if (single == 0) single = run.total ? run.total : 1;
    std::printf("%7d", threads);
    for (int i = 0; i < kPositionCount; i++) std::printf(" %6.2f", run.centiseconds[i] / 100.0);
    const double seconds = run.total / 100.0;
    std::printf(" %7.2f %8.2fx %11" PRIu64 " %11.0f %9" PRIu64 "\n", seconds,
                static_cast<double>(single) / (run.total ? run.total : 1), run.nodes,
                seconds > 0 ? static_cast<double>(run.nodes) / seconds : 0.0, run.splits);
    std::fflush(stdout);
  }
  EndAllWorkers();
  return 0;
}
