// Book building speed: build/bench/book_build <folder> [times] [maxply]
// The folder's capablanca.pgn and london1851.pgn are concatenated times times (100 unless
// given) into a temporary directory and built into a book there (maxply 60 unless given).
// Prints moves per second of reading the games, of sorting and writing the runs, and of the
// merge, the number of runs and the peak resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared_collections.h"
#include "board/board.h"
#include "book/book_format.h"
#include "book/build.h"
#include "notation/emit.h"

namespace {

double PerSecond(int moves, uint32_t centiseconds) { return centiseconds ? 100.0 * moves / centiseconds : 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: book_build <folder of capablanca.pgn and london1851.pgn> [times] [maxply]\n");
    return 2;
  }
  const int times = argc > 2 ? std::atoi(argv[2]) : 100;
  const int max_ply = argc > 3 ? std::atoi(argv[3]) : 60;
  std::string collections;
  if (!ReadSharedCollections(argv[1], &collections)) return 2;
  char pattern[] = "/tmp/morvik_book_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const std::string directory = pattern, input = directory + "/games.pgn", output = directory + "/book.bin";
  {
    std::ofstream file(input, std::ios::binary);
    for (int i = 0; i < times; ++i) file << collections;
  }

  InitializeBoardTables();
  verbosity_mask = 0;
  BookBuildRequest request;
  request.output_name = output.c_str();
  request.input_name = input.c_str();
  request.max_ply = max_ply;
  request.version_word = BookVersionWord("22.8 QX");
  const BookBuildResult result = BuildBook(request);
  const int64_t book_bytes = std::filesystem::exists(output) ? static_cast<int64_t>(std::filesystem::file_size(output)) : 0;
  if (result.book) std::fclose(result.book);
  std::filesystem::remove_all(directory);
  if (result.outcome != BookBuilt) {
    std::fprintf(stderr, "the book was not built\n");
    return 1;
  }
  const BookBuildFigures& f = result.figures;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\n%d games, %d moves parsed (maxply %d), %d entries, book of %lld bytes\n", f.games, f.moves_parsed,
              max_ply, f.entries, static_cast<long long>(book_bytes));
  std::printf("reading games  %7.2f s  %10.0f moves/s\n", f.reading_time / 100.0, PerSecond(f.moves_parsed, f.reading_time));
  std::printf("sorting runs   %7.2f s  %10.0f moves/s\n", f.sorting_time / 100.0, PerSecond(f.moves_parsed, f.sorting_time));
  std::printf("merging        %7.2f s  %10.0f moves/s\n", f.merging_time / 100.0, PerSecond(f.moves_parsed, f.merging_time));
  std::printf("runs %d, peak resident memory %ld MB\n", f.runs, usage.ru_maxrss / 1024);
  return 0;
}
