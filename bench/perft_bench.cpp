// Move-path counting speed: build/bench/perft_bench "<FEN>" <depth>
// Last line: <leaves> leaves <seconds> s <leaves-per-second> leaves/s
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "driver/game_setup.h"
#include "search/records.h"
#include "driver/state.h"
#include "tools/perft.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: perft_bench \"<FEN>\" <depth>\n");
    return 2;
  }
  const int depth = std::atoi(argv[2]);
  // atoi gives 0 for a word that isn't a number, so such a depth is turned away here too.
  if (depth < 1 || depth > kMaxPerftDepth) {
    std::fprintf(stderr, "depth must be 1..%d\n", kMaxPerftDepth);
    return 2;
  }
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  // A writable copy including the terminator, because strtok cuts the text in place. The fields
  // point into it, so it must outlive the set-up call.
  std::vector<char> text(argv[1], argv[1] + std::strlen(argv[1]) + 1);
  std::vector<char*> fields;
  for (char* word = std::strtok(text.data(), " \t"); word; word = std::strtok(nullptr, " \t")) fields.push_back(word);
  SetUpGameFromFen(block, static_cast<int>(fields.size()), fields.data(), false);

  // The FEN is set up at ply 0 but the count starts at ply 1, which therefore needs the same
  // state.
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->moves.move_list_end[0] = 0;
  // The counter is a global that the count leaves its result in, so it is cleared before the clock
  // starts.
  perft_count = 0;
  const auto start = std::chrono::steady_clock::now();
  CountPerftLeaves(block, 1, depth, game.side_to_move);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRIu64 " leaves %.3f s %.0f leaves/s\n", perft_count, seconds,
              seconds > 0 ? perft_count / seconds : 0.0);
  return 0;
}
