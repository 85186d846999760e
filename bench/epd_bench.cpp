// EPD toolkit speed: build/bench/epd_bench [--quick] [positions.epd]
// - the kit's path count (leaves/s) beside the engine's perft on the same positions, and,
//   without --quick, one file count past 2^31 (start position, depth 7);
// - one EPDMatchSAN miss in a position whose list raises every variant bound, beside the
//   plain odometer that writes every move under all of the bounds' combinations;
// - a 100,000-character operand through EPDCanonicalizeFile;
// - EPDRepairRecordFile over the positions of the two shared collections (made with
//   pgn-extract unless a file of them is given), in records per second;
// - "epddpgn" of a 300-ply game: the game rebuilt from the engine's game history (a move list
//   built and searched for every slot) and written as PGN.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/state.h"
#include "epd/codec.h"
#include "epd/file_processors.h"
#include "epd/game.h"
#include "epd/glue/bridge.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/record.h"
#include "epd/san.h"
#include "epd/services.h"
#include "epd/tables.h"
#include "notation/logfiles.h"
#include "tools/perft.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void LoadKitPosition(const char* epd) {
  EPDRecord* record = EPDParseText(epd);
  if (!record) {
    std::fprintf(stderr, "not EPD: %s\n", epd);
    std::exit(2);
  }
  EPDForgetHistory();
  EPDLoadPosition(record);
  EPDFreeRecord(record);
  EPDBuildMoveList();
}

uint64_t EnginePaths(const char* epd, int depth) {
  SearchBlock* block = RootBlock();
  std::vector<char> text(epd, epd + std::strlen(epd) + 1);
  std::vector<char*> fields;
  for (char* word = std::strtok(text.data(), " "); word; word = std::strtok(nullptr, " ")) fields.push_back(word);
  ParseFen(block, static_cast<int>(fields.size()), fields.data(), 0);
  block->ply_state[1] = block->ply_state[0];
  block->move_list_end[0] = 0;
  perft_count = 0;
  CountPerftLeaves(block, 1, depth, game.side_to_move);
  return perft_count;
}

void PathCounts() {
  struct Case {
    const char* name;
    const char* epd;
    int depth;
  };
  const Case cases[] = {
      {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6},
      {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5},
  };
  std::printf("| position | depth | leaves | kit s | kit leaves/s | engine s | engine leaves/s |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    LoadKitPosition(c.epd);
    Clock::time_point start = Clock::now();
    const int64_t kit_leaves = EPDCountPaths(c.depth);
    const double kit_seconds = SecondsSince(start);
    start = Clock::now();
    const uint64_t engine_leaves = EnginePaths(c.epd, c.depth);
    const double engine_seconds = SecondsSince(start);
    if (static_cast<uint64_t>(kit_leaves) != engine_leaves) std::printf("MISMATCH: engine %" PRIu64 "\n", engine_leaves);
    std::printf("| %s | %d | %" PRId64 " | %.2f | %.1fM | %.2f | %.1fM |\n", c.name, c.depth, kit_leaves, kit_seconds,
                kit_leaves / kit_seconds / 1e6, engine_seconds, engine_leaves / engine_seconds / 1e6);
  }
}

// Through the file processor, as "epdenum" would: the count and the total pass 2^31.
void PathCountPastThirtyTwoBits() {
  const char* in = "/tmp/epd_bench_depth7.epd";
  const char* out = "/tmp/epd_bench_depth7.out";
  std::ofstream(in) << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"start\";\n";
  int64_t total = 0;
  const Clock::time_point start = Clock::now();
  const int ok = EPDCountPathsInFile(7, in, out, &total);
  const double seconds = SecondsSince(start);
  std::string line;
  std::getline(std::ifstream(out), line);
  std::printf("\nstart position depth 7 through EPDCountPathsInFile: result %d, total %" PRId64
              ", %.1f s, %.1fM leaves/s\n  %s\n",
              ok, total, seconds, total / seconds / 1e6, line.c_str());
  std::remove(in);
  std::remove(out);
}

// Every bound raised: captures, a check, castling, promotions, pawns, a mate, en passant, a
// stalemate, quiet moves, moves without either origin flag.
constexpr const char* kEveryBound = "7k/1PQ4p/7P/3pP3/3N4/8/8/4K2R w K d6";

void SanMiss() {
  LoadKitPosition(kEveryBound);
  int64_t combinations = 1;
  // The bounds as the decoder raises them for this list (all twelve raised).
  const int16_t bounds[kSANChoices] = {5, 2, 3, 5, 4, 2, 4, 2, 2, 2, 3, 3};
  for (int16_t b : bounds) combinations *= b;
  const char* misses[] = {"abcdefgh", "Zz9"};
  std::printf("\nEPDMatchSAN misses, %d moves in the list, %" PRId64 " combinations of the bounds\n", EPDMoveCount(),
              combinations);
  for (const char* text : misses) {
    constexpr int kRuns = 200;
    const Clock::time_point start = Clock::now();
    const EPDMove* found = nullptr;
    for (int i = 0; i < kRuns; ++i) found = EPDMatchSAN(text);
    std::printf("  \"%s\": %.1f us per miss%s\n", text, SecondsSince(start) / kRuns * 1e6, found ? " (matched!)" : "");
  }
  // The plain odometer: every move written under every combination.
  const Clock::time_point start = Clock::now();
  SANVariant variant{};
  int64_t spelled = 0;
  char text[kSANBufferBytes];
  do {
    for (int i = 0; i < EPDMoveCount(); ++i, ++spelled) EPDSpellSANVariant(kit.position.list_start + i, text, &variant);
  } while (!EPDNextSANVariant(&variant, bounds));
  std::printf("  plain odometer: %" PRId64 " moves written, %.3f s per miss\n", spelled, SecondsSince(start));
}

void LongOperand() {
  const char* in = "/tmp/epd_bench_long.epd";
  const char* out = "/tmp/epd_bench_long.out";
  const std::string line =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - c0 \"" + std::string(100000, 'x') + "\";";
  std::ofstream(in) << line << "\n";
  const Clock::time_point start = Clock::now();
  const int ok = EPDCanonicalizeFile(in, out);
  const double seconds = SecondsSince(start);
  std::string back;
  std::getline(std::ifstream(out), back);
  std::printf("\n100,000-character operand through EPDCanonicalizeFile: result %d, %s, %.2f ms\n", ok,
              back == line ? "unchanged" : "CHANGED", seconds * 1e3);
  std::remove(in);
  std::remove(out);
}

// The collections' positions, one a line; made with pgn-extract when no file is given.
std::string CollectionPositions(const char* given) {
  if (given) return given;
  const std::string data = "../shared/data/pgn/";
  const std::string raw = "/tmp/epd_bench_games.epd", positions = "/tmp/epd_bench_positions.epd";
  const std::string command = "pgn-extract -Wepd -s -o " + raw + " " + data + "london1851.pgn " + data +
                              "capablanca.pgn 2>/dev/null || /usr/games/pgn-extract -Wepd -s -o " + raw + " " + data +
                              "london1851.pgn " + data + "capablanca.pgn";
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream lines(raw);
  std::ofstream kept(positions);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) kept << line << "\n";
  std::remove(raw.c_str());
  return positions;
}

void RepairCollections(const char* given) {
  const std::string positions = CollectionPositions(given);
  if (positions.empty()) {
    std::printf("\nno collection positions (run from the checkout, with pgn-extract installed)\n");
    return;
  }
  int64_t records = 0;
  {
    std::ifstream lines(positions);
    for (std::string line; std::getline(lines, line);) ++records;
  }
  const char* out = "/tmp/epd_bench_repaired.epd";
  const Clock::time_point start = Clock::now();
  const int ok = EPDRepairRecordFile(positions.c_str(), out);
  const double seconds = SecondsSince(start);
  std::printf("\nEPDRepairRecordFile over %" PRId64 " positions: result %d, %.2f s, %.0f records/s\n", records, ok,
              seconds, records / seconds);
  std::remove(out);
  if (!given) std::remove(positions.c_str());
}

// A game of plies half-moves in the engine's game history, the kit choosing its moves by a
// fixed rule; false when every try ended in mate or stalemate first.
bool WriteLongGame(int plies) {
  for (int seed = 1; seed < 100; ++seed) {
    EPDResetPosition();
    std::rewind(game_history_stream);
    int ply = 0;
    for (; ply < plies; ++ply) {
      EPDBuildMoveList();
      if (EPDMoveCount() == 0) break;
      const EPDMove* move = kit.position.list_start + (ply * 7 + seed) % EPDMoveCount();
      char san[kSANBufferBytes];
      EPDSpellSAN(move, san);
      std::fprintf(game_history_stream, "%9s\n", san);
      EPDExecuteUpdate(move);
      EPDForgetHistory();
    }
    if (ply == plies) {
      std::fflush(game_history_stream);
      game.current_move_number = plies / 2 + 1;
      game.side_to_move = plies % 2 ? black : white;
      return true;
    }
  }
  return false;
}

void GameFromHistory() {
  constexpr int kPlies = 300, kRuns = 20;
  game_history_stream = std::tmpfile();
  current_epd_game = EPDNewGame();
  if (!game_history_stream || !WriteLongGame(kPlies)) {
    std::printf("\nno %d-ply game could be written\n", kPlies);
    return;
  }
  size_t length = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    char* text = RebuildGameFromHistory();
    length = text ? std::strlen(text) : 0;
    EPDFreeIfSet(text);
  }
  const double seconds = SecondsSince(start) / kRuns;
  std::printf("\nepddpgn of a %d-ply game (%zu characters of PGN): %.2f ms, %.1f us per ply\n", kPlies, length,
              seconds * 1e3, seconds / kPlies * 1e6);
  std::fclose(game_history_stream);
  game_history_stream = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  const char* positions = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else positions = argv[i];
  }
  InitializeBoardTables();
  EPDSetUpTables();
  PathCounts();
  if (!quick) PathCountPastThirtyTwoBits();
  SanMiss();
  LongOperand();
  RepairCollections(positions);
  GameFromHistory();
  return 0;
}
