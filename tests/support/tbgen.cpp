// tbgen: solves the named tables and writes each side plain (<dir>/plain) and compressed
// (<dir>/packed), then a stamp naming the tables; a directory whose stamp names the same
// tables is left as it is.
//   tbgen <dir> <table>...
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "support/tb_fixture_generator.h"
#include "support/tb_packed_writer.h"
#include "tablebases/directory.h"

namespace {

// Turns the table names on the command line into fixture files that the tablebase tests read. A
// stamp listing the names decides whether any work is needed: it is deleted before the first write
// and written after the last, so an interrupted run leaves none and the tests that ask for
// fixtures skip. In between, one generator solves the tables in the order given, and its result
// bytes go out both raw and packed.
constexpr int kDefaultThreads = 8;

// One name per line in the given order, so "kqk krk" and "krk kqk" give different stamps and a
// reordered list is solved again.
std::string StampText(const std::vector<std::string>& tables) {
  std::string text;
  for (const std::string& t : tables) text += t + "\n";
  return text;
}

// A missing file reads as "", which cannot equal a stamp text because main requires at least one
// table name.
std::string ReadWhole(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment value is not capped at kDefaultThreads; text that is no number counts as 0 and
// becomes 1. Otherwise 16 cores give 8 threads, and an unknown core count, reported as 0, gives 1.
int ThreadCount() {
  if (const char* text = std::getenv("MORVIK_TBGEN_THREADS")) return std::max(1, std::atoi(text));
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(kDefaultThreads, cores));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tbgen <dir> <table>...\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<std::string> tables(argv + 2, argv + argc);
  const std::string stamp = dir + "/complete";
  if (ReadWhole(stamp) == StampText(tables)) {
    std::printf("tbgen: %s is up to date\n", dir.c_str());
    return 0;
  }
  for (const std::string& sub : {dir, dir + "/plain", dir + "/packed"}) mkdir(sub.c_str(), 0755);
  std::remove(stamp.c_str());

  InitializeBoardTables();
  PrepareTablebaseDirectory();
  BuildIndexSupportTables();
  test_support::TableGenerator generator(ThreadCount());
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& name : tables) {
    const int k = FindTableByName(name.c_str());
    if (!k) {
      std::fprintf(stderr, "tbgen: %s is no table\n", name.c_str());
      return 2;
    }
    const test_support::SolvedTable& solved = generator.Solve(name);
    int longest[2] = {0, 0};
    for (uint64_t state = 0; state < solved.states; state++) {
      const int8_t v = solved.values[state];
      if (v == test_support::kPlyIllegal || v <= 0) continue;
      // States lie in runs of values_per_side whose side to move alternates: with runs of 100,
      // state 250 is in run 2, so side 0.
      const int stm = static_cast<int>(state / solved.values_per_side % 2);
      // Plies become moves, rounded up: 5 plies are 3 moves.
      longest[stm] = std::max(longest[stm], (v + 1) / 2);
    }
    const bool symmetric = tablebase_directory[k].table_flags & SymmetricMaterial;
    for (int side = 0; side < (symmetric ? 1 : 2); side++) {
      const std::vector<int8_t> bytes = generator.SideBytes(name, side);
      const std::string file = name + (side == 0 ? ".nbw" : ".nbb");
      // Negative values keep their bit pattern: -1 is stored as 255.
      const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
      const std::vector<uint8_t> packed = test_support::PackTableBytes(raw);
      if (!test_support::WriteFileBytes(dir + "/plain/" + file, raw.data(), raw.size()) ||
          !test_support::WriteFileBytes(dir + "/packed/" + file + ".emd", packed.data(), packed.size())) {
        std::fprintf(stderr, "tbgen: cannot write %s\n", file.c_str());
        return 1;
      }
    }
    std::printf("tbgen: %-6s longest mates %d / %d moves\n", name.c_str(), longest[0], longest[1]);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("tbgen: %zu tables in %.1f s\n", tables.size(), seconds);
  std::ofstream(stamp) << StampText(tables);
  return 0;
}
