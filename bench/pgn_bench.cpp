// PGN reading speed, as book building reads big collections: build/bench/pgn_bench <folder> [MB]
// The folder's capablanca.pgn and london1851.pgn are repeated into a temporary file of about
// MB megabytes (50 unless given), read twice: items only, then every move token turned into a
// move and played, a tag line after moves starting the next game.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "shared_collections.h"
#include "board/board.h"
#include "driver/game_setup.h"
#include "search/iterate.h"
#include "search/records.h"
#include "driver/game_record.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/pgn_reader.h"

namespace {

// Both the size of the temporary file and the printed MB/s use this unit of 2^20 bytes.
constexpr double kMegabyte = 1048576.0;

// The totals of one pass over the file; they all stay zero when it can't be opened.
struct PassFigures {
  uint64_t items = 0;
  uint64_t games = 0;
  uint64_t moves = 0;
  double seconds = 0;
};

// Reads the file once from start to end. With play_moves false only the reader's own work is
// timed; with it true, each move token is also decoded and played on the root block.
PassFigures ReadCollection(const std::string& path, bool play_moves) {
  FILE* file = std::fopen(path.c_str(), "rb");
  PassFigures figures;
  if (!file) return figures;
  SearchBlock* root = RootBlock();
  // Starts true so that the very first tag line opens a game and, when moves are played, sets up
  // the starting position.
  bool moves_seen = true;
  const auto start = std::chrono::steady_clock::now();
  const ScopedPgnTagHooks hooks(GameRecordTagHooks());  // tags as "read" takes them
  ReadPgnItem(nullptr, PgnReadPlain);
  for (int kind; (kind = ReadPgnItem(file, PgnReadPlain)) != PgnEndOfFile;) {
    ++figures.items;
    if (kind == PgnTagLine) {
      // Only the first tag line after moves opens a game. Seven tags in a row thus count as one
      // game, the other six finding moves_seen already false.
      if (moves_seen) {
        ++figures.games;
        game.initial_fen[0] = 0;
        if (play_moves) LoadStartPosition(root);
        moves_seen = false;
      }
      continue;
    }
    if (!play_moves) {
      // Without decoding, any item that isn't a tag line stands for a move, which is enough to
      // find where the next game begins.
      moves_seen = true;
      continue;
    }
    const int move = PgnTokenToMove(root, pgn_item_text, 0, game.side_to_move);
    // Items that give no move are passed over: the side to move and the move count stay as they
    // were.
    if (move <= 0) continue;
    ApplyGameMove(root, static_cast<MoveWord>(move), game.side_to_move);
    // Flipped only after the move is applied, since ApplyGameMove takes the side that is moving;
    // the next token is then decoded for the other side.
    game.side_to_move ^= 1;
    moves_seen = true;
    ++figures.moves;
  }
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(file);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: pgn_bench <folder of capablanca.pgn and london1851.pgn> [MB]\n");
    return 2;
  }
  const double target_mb = argc == 3 ? std::atof(argv[2]) : 50;
  std::string collections;
  if (!ReadSharedCollections(argv[1], &collections)) return 2;
  // mkstemp fills in the X characters in place, so this must be a writable array. The finished
  // name serves both passes and the removal at the end.
  char path[] = "/tmp/morvik_pgn_bench_XXXXXX";
  const int descriptor = mkstemp(path);
  FILE* out = fdopen(descriptor, "wb");
  uint64_t bytes = 0;
  // Only whole copies are written, so the file can pass the target by up to one copy. With
  // collections of 0.8 MB and a target of 50, 62 copies give 49.6 MB and a 63rd brings it to 50.4.
  while (bytes < target_mb * kMegabyte) {
    std::fwrite(collections.data(), 1, collections.size(), out);
    bytes += collections.size();
  }
  // Closing flushes what is still buffered, which must happen before the passes open the file by
  // name.
  std::fclose(out);

  InitializeBoardTables();
  verbosity_mask = 0;
  const double mb = bytes / kMegabyte;
  std::printf("%.1f MB, both collections %" PRIu64 " times\n", mb, bytes / collections.size());
  // Both passes read the same file, so the difference between their times is roughly the cost of
  // decoding and playing the moves.
  for (bool play_moves : {false, true}) {
    const PassFigures f = ReadCollection(path, play_moves);
    std::printf("%-18s %" PRIu64 " games %" PRIu64 " items %" PRIu64 " moves %.2f s %.1f MB/s %.0f games/s\n",
                play_moves ? "items and moves:" : "items only:", f.games, f.items, f.moves, f.seconds,
                mb / f.seconds, f.games / f.seconds);
  }
  std::remove(path);
  return 0;
}
