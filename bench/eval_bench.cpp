// Scores a fixed list of positions many times, as the quiescence search would: one block,
// the position changing at every call, the pawn-structure cache in use. Prints the rate of
// evaluations per second on its last line.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "driver/game_setup.h"
#include "search/records.h"
#include "driver/state.h"
#include "eval/evaluate.h"
#include "eval/pawn_cache.h"
#include "search/hash.h"

namespace {

// Each entry must fit with its terminator in the 128-byte buffer that main copies it into, since a
// longer one would be cut short there. Adding or removing an entry changes both the checksum and
// the mix being timed, so rates from different lists don't compare.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
    "8/3k4/8/4K3/4P3/8/8/8 w - - 0 1",
    "8/5k2/6pp/p2b4/P1PB4/6P1/5K2/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/8/4k3/3b4/8/4K3/4R3 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

// What one ScorePosition call needs from a set-up game, copied out of the root block so that the
// timed loop does no FEN parsing.
struct Prepared {
  Position position;
  PlyState ply_state;
  Color side;
};

}  // namespace

int main() {
  InitializeBoardTables();
  // The size is passed in bytes, hence the entry count times the size of an entry, widened to 64
  // bits before multiplying.
  ResizePawnCache(uint64_t{kInitialPawnTableEntries} * sizeof(PawnHashEntry));
  SearchBlock* block = RootBlock();

  std::vector<Prepared> prepared;
  for (const char* fen : kPositions) {
    // strtok writes terminators into the text it splits, so it works on a copy and leaves the
    // string literal alone.
    char text[128];
    std::snprintf(text, sizeof text, "%s", fen);
    char* fields[8];
    int count = 0;
    for (char* word = std::strtok(text, " "); word && count < 8; word = std::strtok(nullptr, " ")) fields[count++] = word;
    SetUpGameFromFen(block, count, fields, false);
    // The side is read from the global game state, which the next FEN overwrites, so it has to be
    // saved in the same pass as the position.
    prepared.push_back({block->position, block->plies.ply_state[0], game.side_to_move});
  }

  const int rounds = 200000;
  // The scores are summed and printed, so the compiler can't drop the calls as unused work.
  long long checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; round++) {
    // The positions form the inner loop, so consecutive calls score different ones: 18 positions
    // over 200000 rounds make 3,600,000 evaluations.
    for (const Prepared& p : prepared) {
      block->position = p.position;
      block->plies.ply_state[0] = block->plies.ply_state[1] = p.ply_state;
      checksum += ScorePosition(block, 0, p.side, -99999, 99999);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double evaluations = static_cast<double>(rounds) * static_cast<double>(prepared.size());
  std::printf("positions: %zu  evaluations: %.0f  seconds: %.3f  checksum: %lld\n", prepared.size(), evaluations,
              seconds, checksum);
  std::printf("evaluations per second: %.0f\n", evaluations / seconds);
  return 0;
}
