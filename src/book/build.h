// Book building ("<name> create <pgn> <maxply> [minplay] [win/lose %]"): every move of every
// game up to maxply plies becomes a record; runs of records are sorted and merged into the
// book, which is written beside the output and put in its place only when it is complete.
#pragma once
#include <cstdint>
#include <cstdio>

// Records sorted in memory before a run is written.
constexpr int64_t kSortRunCapacity = 4000000;
// The longest output name, ".bin" included.
constexpr int kBookNameLimit = 127;

struct BookBuildRequest {
  const char* output_name;  // ".bin" already appended
  const char* input_name;
  int max_ply = 0;
  int min_play = 0;
  double win_lose_fraction = 0;  // the win/lose percentage / 100
  uint32_t version_word = 0;  // of the program that builds
  int64_t run_capacity = kSortRunCapacity;
};

// What a build counted, and the centiseconds each stage took.
struct BookBuildFigures {
  int games = 0, moves_parsed = 0, errors = 0;
  int discarded_max_ply = 0, discarded_min_play = 0, discarded_win_lose = 0;
  int entries = 0, deepest_ply = 0, longest_cluster = 0, runs = 0;
  uint32_t reading_time = 0, sorting_time = 0, merging_time = 0;
};

enum BookBuildOutcome : int {
  BookBuilt,     // the new book stands at the output name and is open in book
  BookNotBuilt,  // reported; nothing else changed
  BookBuildFatal,  // reported; the program cannot go on (no memory, a run that cannot be opened)
};

struct BookBuildResult {
  BookBuildOutcome outcome = BookNotBuilt;
  FILE* book = nullptr;  // read and write, when built
  BookBuildFigures figures;
};

// Builds the book; the temporary book and the private run directory are gone whatever the end.
BookBuildResult BuildBook(const BookBuildRequest& request);

// "create" with the command's words: the output name, "create", the PGN file, maxply, and
// optionally minplay and the win/lose percentage; version_text is the program's. A built book
// becomes the main book. The output name may have folders: ".bin" is added unless the file's
// own name holds it, a file named with "book.bin" in it counts games, and a name ending in '/'
// is refused.
BookBuildOutcome RunCreateCommand(int word_count, const char* const* words, const char* version_text);
