// Tablebase speed on the fixture tables that build/tbgen writes: probes per second on a warm
// cache at 1 and 8 threads, block decoding in MB/s, and search speed on four-man positions
// with and without the tables.
//   tb_bench [fixture folder, default build/tb_fixtures] [search depth, default 14]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_position.h"
#include "board/board.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "platform/files.h"
#include "platform/input.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/search.h"
#include "search/time.h"
#include "tablebases/cache.h"
#include "tablebases/packed_file.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// 256 shifted left by 20 is 268,435,456 bytes, computed in 64 bits.
constexpr uint64_t kCacheBytes = uint64_t{256} << 20;
// Five endings of 20,000 positions make 100,000 samples, and 20 rounds over them make 2,000,000
// probes for each printed row.
constexpr int kPositionsPerEnding = 20000;
constexpr int kProbeRounds = 20;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A position with its side to move, kept apart from any search block so that several threads can
// read the same list.
struct Sample {
  Position position;
  Color side;
};

// Random legal positions of the four-man endings of the fixtures.
std::vector<Sample> RandomPositions(SearchBlock* block) {
  // The sign of a code tells the two sides apart. The rows follow the order of the printed
  // heading, kqkr kbnk kpkp krkp kqkp, so 6 is a king, 5 a queen, 4 a rook, 3 a bishop, 2 a knight
  // and 1 a pawn.
  const PieceCode endings[][4] = {{6, 5, -6, -4}, {6, 3, 2, -6}, {6, 1, -6, -1}, {6, 4, -6, -1}, {6, 5, -6, -1}};
  // The fixed seed gives the same samples on each run, which keeps the figures comparable.
  std::mt19937 random(7);
  std::vector<Sample> samples;
  for (const auto& men : endings) {
    // The counter moves on only when a position is accepted, so a rejected draw is simply tried
    // again.
    for (int made = 0; made < kPositionsPerEnding;) {
      // Clears the men of the previous try, whether it was kept or rejected.
      std::memset(block->position.board, 0, sizeof block->position.board);
      bool placed = true;
      for (PieceCode code : men) {
        const Square s = static_cast<Square>(random() % 64);
        // A pawn can't stand on the first or last rank, so a draw that puts one there is rejected.
        const bool pawn_rank = (code == 1 || code == -1) && (RankOf(s) == 0 || RankOf(s) == 7);
        // A man landing on an occupied square would replace the one already there and leave fewer
        // than four, so the whole draw is given up.
        if (block->position.board[s] || pawn_rank) placed = false;
        block->position.board[s] = code;
      }
      if (!placed) continue;
      // The board array is filled by hand; the state is reset and the rest of the position rebuilt
      // from the board before the check test relies on it.
      block->ply_state[0] = PlyState{};
      RebuildPosition(block);
      const Color side = random() % 2 ? white : black;
      // The side that isn't to move may not be in check, as its king could then be taken; such a
      // position is not legal.
      if (IsInCheck(block, side ^ 1)) continue;
      samples.push_back({block->position, side});
      made++;
    }
  }
  return samples;
}

// Splits the samples among the threads by stride: of 8 threads, number 3 takes samples 3, 11, 19
// and so on. Together they probe each sample once a round, so the total number of probes doesn't
// depend on the thread count.
void MeasureProbes(const std::vector<Sample>& samples, int threads, bool report = true) {
  std::vector<uint64_t> hits(threads, 0);
  auto work = [&](int t) {
    // Each thread overwrites the position of its block at every probe, so it needs a block of its
    // own.
    SearchBlock* block = CreateSearchBlock();
    block->ply_state[1] = PlyState{};
    for (int round = 0; round < kProbeRounds; round++)
      for (size_t i = t; i < samples.size(); i += threads) {
        block->position = samples[i].position;
        int score;
        // Each thread adds to its own slot only, so the counters need no lock; they are summed
        // after the joins.
        hits[t] += ProbeTablebaseScore(block, 1, samples[i].side, &score);
      }
    DestroySearchBlock(block);
  };
  // The measured time also includes starting and joining the threads and creating their blocks, a
  // small share over this many probes.
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++) pool.emplace_back(work, t);
  for (auto& p : pool) p.join();
  const double seconds = SecondsSince(start);
  uint64_t found = 0;
  for (uint64_t h : hits) found += h;
  const double probes = static_cast<double>(samples.size()) * kProbeRounds;
  // The warm-up call ends here: its probes have been made, but no row is printed.
  if (!report) return;
  std::printf("| %d | %.0f | %.2f | %.2fM | %.2fM |\n", threads, probes, seconds, probes / seconds / 1e6,
              probes / seconds / 1e6 / threads);
  if (found != samples.size() * kProbeRounds) std::printf("(%" PRIu64 " probes without an answer)\n", probes > found ? static_cast<uint64_t>(probes) - found : 0);
}

// Adds up all packed files of the folder into one row. Files that can't be opened, or whose header
// isn't accepted, are left out of the totals.
void MeasureDecoding(const std::string& folder) {
  // Every block is unpacked into this one buffer, each overwriting the last, because only the
  // speed matters and the bytes are not looked at afterwards.
  static uint8_t output[kPackedBlockRoom + 64];
  uint64_t bytes = 0, packed_bytes = 0, blocks = 0, stored = 0;
  double seconds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const int fd = OpenFileForReading(entry.path().c_str());
    if (fd < 0) continue;
    PackedFileDecoder* decoder = nullptr;
    if (ReadPackedFileHeader(&decoder, fd, static_cast<uint64_t>(FileLengthOf(fd))) == 0) {
      packed_bytes += static_cast<uint64_t>(FileLengthOf(fd));
      // Load every block first, then time the decoding alone.
      std::vector<BlockUnpacker> loaded(decoder->block_count);
      for (uint32_t b = 0; b < decoder->block_count; b++) {
        PrepareBlockUnpacker(&loaded[b], output);
        LoadPackedBlock(&loaded[b], decoder, fd, b);
        // A block whose output is already complete after loading counts as stored. It still goes
        // through the timed loop, and its bytes count towards the speed.
        stored += loaded[b].output_cursor == loaded[b].expected_size;
      }
      const auto start = Clock::now();
      for (BlockUnpacker& block : loaded) {
        UnpackBlock(&block, decoder, block.expected_size);
        // Counts unpacked bytes, so the printed speed is the rate of output and not of packed
        // input.
        bytes += static_cast<uint64_t>(block.expected_size);
      }
      // Only the unpacking loops are added up; opening files, reading headers and loading blocks
      // stay outside the time.
      seconds += SecondsSince(start);
      blocks += decoder->block_count;
      ReleasePackedDecoder(decoder);
    }
    CloseDescriptor(fd);
  }
  std::printf("| %" PRIu64 " | %" PRIu64 " | %.1f MB | %.1f MB | %.3f | %.0f MB/s |\n", blocks, stored, bytes / 1e6,
              packed_bytes / 1e6, seconds, seconds > 0 ? bytes / seconds / 1e6 : 0.0);
}

struct SearchCase {
  const char* fen;
  const char* ending;
};

// Four-man positions end their search once the root's table value stands; five-man positions
// reach the tables after a capture.
void MeasureSearch(int depth, bool tables, int men) {
  // The first four cases have four men and the last three have five.
  const SearchCase cases[] = {{"8/8/r7/8/3k4/8/8/K1Q5 w - -", "kqkr"},
                              {"8/8/8/8/8/1k6/8/K1B3N1 w - -", "kbnk"},
                              {"8/8/4k3/8/8/2K5/1p6/7R w - -", "krkp"},
                              {"8/5k2/8/3p4/8/3P4/8/3K4 w - -", "kpkp"},
                              {"8/8/4k3/8/2r5/3p4/8/K2Q4 w - -", "kqkrp"},
                              {"8/8/8/3k4/8/5p2/8/KBN5 w - -", "kbnkp"},
                              {"8/8/3k4/8/3P4/8/r7/K6R w - -", "krpkr"}};
  SearchBlock* root = RootBlock();
  for (const SearchCase& c : cases) {
    // This also empties the hash tables, so the runs with tablebases gain nothing from the earlier
    // runs without them.
    SetBenchPosition(root, c.fen);
    // Set for each case: a limit of 0 men is below any position's count, which keeps the tables
    // out of the search.
    tb_probe_men = tables ? men : 0;
    search_limits.depth_limit = depth;
    driver.searching_own_move = 1;
    const auto start = Clock::now();
    const int value = RunIterations(game.side_to_move, 1, 0);
    const double seconds = SecondsSince(start);
    driver.searching_own_move = 0;
    std::printf("| %s | %s | %d | %" PRIu64 " | %.2f | %.2fM | %" PRIu64 " | %d |\n", c.ending, tables ? "yes" : "no",
                iterate.iteration, root->node_count, seconds, seconds > 0 ? root->node_count / seconds / 1e6 : 0.0,
                root->tb_hit_count, value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fixtures = argc > 1 ? argv[1] : "build/tb_fixtures";
  const int depth = argc > 2 ? std::atoi(argv[2]) : 14;
  const std::string packed = fixtures + "/packed";
  // One file stands for the whole set: if it is there, the fixtures are taken as written.
  if (!std::filesystem::exists(packed + "/kqkr.nbw.emd")) {
    std::fprintf(stderr, "tb_bench: no fixture tables in %s (run ctest or build/tbgen first)\n", packed.c_str());
    return 1;
  }
  InitializeBoardTables();
  ResetPersonality();
  AllocateHashTables();
  SearchBlock* root = RootBlock();
  verbosity_mask = 0;
  // A long fixed time, so that the depth limit and not the clock ends the searches.
  time_control.fixed_move_time = 90000;

  // The result of the scan is both the probing limit for the measurements below and the limit
  // MeasureSearch sets again for its runs with tables.
  const int men = ScanTablebasePaths(packed.c_str());
  tablebase_settings.tb_cache_area = static_cast<uint8_t*>(std::malloc(kCacheBytes));
  tablebase_settings.tb_cache_bytes = kCacheBytes;
  // The cache is handed over before the tables are marked ready and the first probe is made. Its
  // memory stays in use until the program ends.
  SetTablebaseCache(tablebase_settings.tb_cache_area, kCacheBytes);
  tablebase_settings.tb_ready = 1;
  tb_probe_men = men;

  const std::vector<Sample> samples = RandomPositions(root);
  MeasureProbes(samples, 1, false);  // warms the cache
  std::printf("Probes on a warm cache (%zu random positions of kqkr kbnk kpkp krkp kqkp, %d rounds)\n\n", samples.size(),
              kProbeRounds);
  std::printf("| threads | probes | seconds | probes/s | per thread |\n|---|---|---|---|---|\n");
  // Both rows probe the same samples, so the last column shows how well the rate of one thread
  // holds up when eight run together.
  for (int threads : {1, 8}) MeasureProbes(samples, threads);

  std::printf("\nDecoding every block of %s\n\n", packed.c_str());
  std::printf("| blocks | stored | unpacked | packed files | seconds | speed |\n|---|---|---|---|---|---|\n");
  MeasureDecoding(packed);

  std::printf("\nSearch to depth %d, one thread\n\n", depth);
  std::printf("| ending | tables | depth | nodes | seconds | nodes/s | table hits | value |\n|---|---|---|---|---|---|---|---|\n");
  // The runs without tables come first, all endings in one block of rows, then the same endings
  // with them.
  for (bool tables : {false, true}) MeasureSearch(depth, tables, men);
  return 0;
}
