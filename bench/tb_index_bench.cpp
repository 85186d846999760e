// Nanoseconds per tablebase position index for table sides of each indexer shape, the
// straight-line indexers against the loop-based test reference, on random legal positions.
// The indexers' figure is the best of five trials of `rounds` passes over the positions.
// Usage: tb_index_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "../tests/support/tb_index_reference.h"
#include "tablebases/index/indexer.h"

namespace ref = test_support::tb_ref;

namespace {

// The table name selects both the reference table and the indexers. Side 0 times index_white and
// any other value index_black, so one table can appear once for each side.
struct Case {
  const char* shape;
  const char* table;
  int side;
  bool passant;  // positions with an en-passant square
};

const Case kCases[] = {
    {"pawnless", "kqkr", 0, false},        {"pawnless", "kbnkbn", 0, false},
    {"pawnless", "krbnkn", 0, false},      {"pawnless", "krbnkn", 1, false},
    {"bare king", "kbnk", 1, false},       {"bare king", "kqqnk", 1, false},
    {"pawn", "kpk", 0, false},             {"pawn", "knpk", 1, false},
    {"pawn", "krpkbn", 0, false},          {"pawn", "kbbnkp", 1, false},
    {"en passant", "kppkp", 0, false},     {"en passant", "kppkp", 0, true},
    {"en passant", "kppkpp", 0, false},    {"en passant", "kppkpp", 0, true},
    {"en passant", "kpppkp", 1, true},     {"swapped twin", "kppkpp", 1, false},
};

constexpr int kPositions = 4096;
constexpr int kTrials = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  BuildIndexSupportTables();
  // The fixed seed gives the same generator sequence in every run, which keeps the figures of
  // different runs comparable.
  std::mt19937_64 rng(2024);
  std::printf("%-13s %-8s %4s %4s %12s %14s\n", "shape", "table", "side", "ep", "ns/index", "reference ns");
  // Sums every index computed in the timed loops and is printed at the end, so the optimizer
  // cannot drop calls whose results would otherwise go unused.
  uint64_t checksum = 0;
  for (const Case& c : kCases) {
    const ref::Table table = ref::TableOf(ref::TableNumber(c.table));
    const TableIndexing* indexing = FindTableIndexing(c.table);
    const PositionIndexer indexer = c.side == 0 ? indexing->index_white : indexing->index_black;
    // Entry i of positions, first and second belongs to the same position. The piece lists are
    // built here, before the clock starts, so their cost stays out of the indexers' figure.
    std::vector<ref::Position> positions;
    std::vector<TablePieceList> first, second;
    for (int i = 0; i < kPositions; i++) {
      positions.push_back(ref::RandomLegalPosition(table.m, c.side, c.passant, rng));
      first.push_back(ref::ListOf(table.m, positions.back(), 0));
      second.push_back(ref::ListOf(table.m, positions.back(), 1));
    }
    double fast = 1e9;
    for (int trial = 0; trial < kTrials; trial++) {
      const auto start = std::chrono::steady_clock::now();
      for (int r = 0; r < rounds; r++)
        for (int i = 0; i < kPositions; i++) checksum += indexer(first[i], second[i], positions[i].enpassant, 0);
      // With 200 rounds a trial makes 200 * 4096 = 819200 calls, so 8.192 ms comes to 10 ns each.
      // The cast comes before the product, which as an int would overflow from 524288 rounds on.
      fast = std::min(fast, Seconds(start) * 1e9 / (static_cast<double>(rounds) * kPositions));
    }
    // The reference gets a single pass and no best-of-five, so its figure is the rougher one.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPositions; i++) checksum += table.Index(c.side, positions[i], 0);
    const double slow = Seconds(start) * 1e9 / kPositions;
    std::printf("%-13s %-8s %4d %4s %12.2f %14.0f\n", c.shape, c.table, c.side, c.passant ? "yes" : "no", fast, slow);
  }
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
  return 0;
}
