// Time to a fixed depth on the benchmark positions at 1, 2, 4 and 8 threads (or the counts
// given as arguments) and the speed-up of each count over one thread.
//   smp_bench [--engines <E>] [-d <plies taken off each depth>] [-m <smpmin percent>]
//             [-g <group size>] [-h <table megabytes>] [threads ...]
// --engines E: a shared machine, as when games are played side by side: at each thread count
// E engines (processes of their own) search the positions at once, and the row gives the
// mean over them (and the slowest total); the counts are 1, 4 and 8 unless given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "bench_position.h"
#include "board/board.h"
#include "driver/game_setup.h"
#include "search/records.h"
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
    search_modes.searching_own_move = 1;
    const uint32_t start = GetCentiseconds();
    RunIterations(game.side_to_move, kSearchForMove, false);
    run.centiseconds[i] = GetCentiseconds() - start;
    search_modes.searching_own_move = 0;
    run.nodes += root->stats.node_count;
    run.splits += split_count;
    run.total += run.centiseconds[i];
  }
  return run;
}

// Each engine's run in a process of its own; all start together once every one exists.
std::vector<Run> SearchAllAtOnce(int engines, int threads, int depth_cut) {
  int go[2], results[2];
  if (pipe(go) != 0 || pipe(results) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(stdout);  // nothing buffered is written again by a child
  std::vector<pid_t> children;
  for (int e = 0; e < engines; e++) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(1);
    }
    if (pid == 0) {
      close(go[1]);
      close(results[0]);
      char byte;
      while (read(go[0], &byte, 1) > 0) {
      }
      const Run run = SearchAll(threads, depth_cut);
      EndAllWorkers();
      const ssize_t written = write(results[1], &run, sizeof run);  // under PIPE_BUF: one piece
      _exit(written == static_cast<ssize_t>(sizeof run) ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(results[1]);
  close(go[1]);  // the start signal: every child's read ends
  std::vector<Run> runs;
  Run run;
  while (static_cast<int>(runs.size()) < engines && read(results[0], &run, sizeof run) == sizeof run)
    runs.push_back(run);
  close(results[0]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  if (static_cast<int>(runs.size()) != engines) {
    std::fprintf(stderr, "an engine did not report\n");
    std::exit(1);
  }
  return runs;
}

// One row: the mean of the runs at a thread count; single is the mean total at the first count.
void PrintRow(int threads, const std::vector<Run>& runs, bool show_slowest, double* single) {
  const double n = static_cast<double>(runs.size());
  double total = 0, nodes = 0, splits = 0, slowest = 0;
  for (const Run& run : runs) {
    total += run.total / 100.0 / n;
    nodes += run.nodes / n;
    splits += run.splits / n;
    if (run.total / 100.0 > slowest) slowest = run.total / 100.0;
  }
  if (*single == 0) *single = total > 0 ? total : 0.01;
  std::printf("%7d", threads);
  for (int i = 0; i < kPositionCount; i++) {
    double seconds = 0;
    for (const Run& run : runs) seconds += run.centiseconds[i] / 100.0 / n;
    std::printf(" %6.2f", seconds);
  }
  std::printf(" %7.2f", total);
  if (show_slowest) std::printf(" %7.2f", slowest);
  std::printf(" %8.2fx %11.0f %11.0f %9.0f\n", *single / (total > 0 ? total : 0.01), nodes,
              total > 0 ? nodes / total : 0.0, splits);
  std::fflush(stdout);
}

// A thread count as given, or 0 when the word is not one.
int ThreadCountOf(const char* word) {
  char* end = nullptr;
  const long n = std::strtol(word, &end, 10);
  return end != word && *end == '\0' && n >= 1 && n <= kMaxThreads ? static_cast<int>(n) : 0;
}

int Usage(const char* word) {
  std::fprintf(stderr,
               "smp_bench: not an option or a thread count from 1 to %d: %s\n"
               "usage: smp_bench [--engines <E>] [-d <plies>] [-m <smpmin percent>] [-g <group size>] "
               "[-h <table megabytes>] [threads ...]\n",
               kMaxThreads, word);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int depth_cut = 0;
  int table_megabytes = 0;
  int engines = 0;
  std::vector<int> counts;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) depth_cut = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-m") == 0 && i + 1 < argc) smpmin_percent = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-h") == 0 && i + 1 < argc) table_megabytes = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "-g") == 0 && i + 1 < argc) smpgroup_limit = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--engines") == 0 && i + 1 < argc) engines = std::atoi(argv[++i]);
    else if (const int n = ThreadCountOf(argv[i])) counts.push_back(n);
    else return Usage(argv[i]);
  }
  if (counts.empty()) counts = engines > 0 ? std::vector<int>{1, 4, 8} : std::vector<int>{1, 2, 4, 8};

  InitializeBoardTables();
  ResetPersonality();
  AllocateHashTables();
  if (table_megabytes > 0) ResizeTranspositionTable(static_cast<size_t>(table_megabytes) << 20);
  RootBlock();
  verbosity_mask = 0;
  time_control.fixed_move_time = 90000;  // the depth alone ends each search
  smpnice_enabled = 0;                   // workers stay between the positions

  DetectNumaNodes();  // its report once, before the table
  if (engines > 0) std::printf("%d engines at once; means over them\n", engines);
  std::printf("threads");
  for (int i = 0; i < kPositionCount; i++) std::printf("   pos%d", i + 1);
  std::printf("   total");
  if (engines > 0) std::printf(" slowest");
  std::printf("  speed-up       nodes     nodes/s    splits\n");
  double single = 0;
  for (int threads : counts) {
    const std::vector<Run> runs =
        engines > 0 ? SearchAllAtOnce(engines, threads, depth_cut) : std::vector<Run>{SearchAll(threads, depth_cut)};
    PrintRow(threads, runs, engines > 0, &single);
  }
  if (engines == 0) EndAllWorkers();
  return 0;
}
