/*
 * Builds a book from a PGN file by external sorting. Each legal move within the ply limit becomes
 * one record, full buffers go to disk as runs, and merging the runs brings records of equal key
 * together, so a single pass can filter the moves and write clusters in slot order.
 * RunCreateCommand checks the words, BuildBook owns the files and buffers, and BuildInto runs the
 * phases in order. The book grows under a temporary name until it is complete. Tag state and the
 * FEN hook are shared by the whole program, so only one build may run at a time.
 */
#include "book/build.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board/board.h"
#include "book/book_files.h"
#include "book/book_format.h"
#include "book/choose.h"
#include "book/sort_runs.h"
#include "notation/arguments.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/game_tags.h"
#include "notation/pgn_reader.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "search/records.h"

namespace {

constexpr const char* kCreateUsage = "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n";
constexpr const char* kStandardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kWriteFailed = "ERROR!  write failed, disk probably full.\n";
constexpr int kProgressStep = 100000;      // moves or records per progress dot
constexpr int kProgressLine = 6000000;     // per progress line
// The count has the low 24 bits of a status word; anything larger would carry into the flags.
constexpr int kHighestPlayedCount = 0x00FFFFFF;
constexpr int kFenFieldRoom = 16;

// The name of a path's file, after its folders.
const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

enum GameResult : int { ResultDraw = 0, ResultBlackWon = 1, ResultWhiteWon = 2, ResultNone = 3 };
// Indexed by GameResult, so the order must match the enum. A game without a known result carries
// both win bits and later counts as one win and one loss.
constexpr uint8_t kResultBits[] = {BookDrawnGame, BookBlackWon, BookWhiteWon, BookWhiteWon | BookBlackWon};

// The FEN of the game whose tags are being read: each game starts from its own or from the
// standard position.
struct GameStartTags {
  // Empty means the standard position.
  char fen[kTagRoom] = "";
  bool game_started = false;  // moves were read since the last tag
};
GameStartTags game_start;

// The standard position, set up once per build.
struct StandardStart {
  Position position;
  PlyState state;
};
StandardStart standard_start;

void KeepFenTag(const char* value) {
  // Clearing the flag here keeps a NoteTagLine call for this same tag from erasing the FEN about
  // to be stored.
  if (game_start.game_started) game_start.game_started = false;
  std::snprintf(game_start.fen, sizeof game_start.fen, "%s", value);
}

void NoteTagLine() {
  // Only the first tag line after moves drops the FEN of the game before; further tags of the same
  // game leave it alone.
  if (!game_start.game_started) return;
  game_start.game_started = false;
  game_start.fen[0] = 0;
}

// Sets block to the position of fen; returns its side to move.
Color SetUpFen(SearchBlock* block, const char* fen) {
  // strtok_r writes into the text it splits, so it works on a copy, and fields points into that
  // copy.
  char text[kTagRoom];
  std::snprintf(text, sizeof text, "%s", fen);
  char* fields[kFenFieldRoom];
  int count = 0;
  char* rest = nullptr;
  for (char* word = strtok_r(text, " ", &rest); word && count < kFenFieldRoom; word = strtok_r(nullptr, " ", &rest))
    fields[count++] = word;
  const FenReading reading = ParseFen(count, fields);
  if (reading.field_messages[0]) PrintDirect("%s", reading.field_messages);
  if (reading.position_messages[0]) EmitText(MessageAlways, "%s", reading.position_messages);
  // A FEN that is not sound does not stop the build: the game is played from the standard array
  // with White to move.
  if (reading.sound) {
    SetUpPosition(block, reading);
  } else {
    EmitText(MessageAlways, "Illegal position, using normal initial chess position\n");
    SetUpStandardArray(block);
  }
  block->repetition.repetition_count[black] = block->repetition.repetition_count[white] = 0;
  return reading.sound ? reading.side_to_move : white;
}

// Sets block to the start of the game whose tags were read; returns the side to move.
Color SetUpGameStart(SearchBlock* block) {
  // From here on the next tag line belongs to another game.
  game_start.game_started = true;
  if (game_start.fen[0]) return SetUpFen(block, game_start.fen);
  // Copying the saved position spares parsing the same FEN again for every ordinary game.
  block->position = standard_start.position;
  block->plies.ply_state[0] = standard_start.state;
  block->repetition.repetition_count[black] = block->repetition.repetition_count[white] = 0;
  return white;
}

struct Build {
  const BookBuildRequest* request = nullptr;
  bool start_book_mode = false;
  SortRecord* buffer = nullptr;
  // Records waiting in buffer; stays below run_capacity between moves, so there is room for one
  // more.
  int64_t buffered = 0;
  SortRunDirectory runs;
  BookBuildFigures figures;
  char progress_mark = '.';
};

void ShowProgress(int count, char* mark) {
  // One mark per 100000, and a line end after 60 of them: at 6000000 the line closes with "
  // (6000k)".
  if (count % kProgressStep != 0) return;
  PrintDirect("%c", *mark);
  *mark = '.';
  if (count % kProgressLine == 0) PrintDirect(" (%dk)\n", count / 1000);
  std::fflush(stdout);
}

// The time spent here is summed separately because BuildInto subtracts it from the reading time.
// The buffer counts as empty afterwards even when the write failed.
bool WriteRun(Build& build) {
  const uint32_t started = GetCentiseconds();
  const bool written = WriteSortRun(&build.runs, build.buffer, build.buffered);
  build.figures.sorting_time += GetCentiseconds() - started;
  build.buffered = 0;
  return written;
}

// True for move numbers and results such as "12." or "1/2-1/2", and for the empty token that
// remains when only marks were given.
bool OnlyNumberCharacters(const char* token) { return token[std::strspn(token, "0123456789/-.*")] == 0; }

// TokenTaken also covers tokens that are no move and are passed over; TokenIllegal gives up the
// current game, TokenFailed the whole build.
enum TokenOutcome { TokenTaken, TokenIllegal, TokenFailed };

// One move token of a game at ply; a move within max_ply becomes a record.
TokenOutcome TakeMoveToken(Build& build, SearchBlock* block, int result, int* ply, int* move_number, Color* side) {
  char token[kPgnLineRoom];
  std::snprintf(token, sizeof token, "%s", pgn_item_text);
  uint8_t marks = 0;
  // Marks are cut off before the move is parsed: "e4!?" leaves "e4", with "!?" turned into flags.
  if (char* mark = std::strpbrk(token, "?!")) {
    marks = static_cast<uint8_t>(ParseAnnotationFlags(mark));
    *mark = 0;
  }
  // "$" begins a numeric annotation in PGN and "*" is an unfinished game's result; neither is a
  // move.
  if (std::strpbrk(token, "$*")) return TokenTaken;
  // Past the limit no parsing is tried and the board stands still: with max_ply 20, the 21st move
  // and those after it are merely counted as discarded.
  const int move = *ply < build.request->max_ply ? PgnTokenToMove(block, token, 0, *side) : 0;
  if (move <= 0) {
    if (OnlyNumberCharacters(token)) return TokenTaken;
    if (*ply >= build.request->max_ply) {
      build.figures.discarded_max_ply++;
      return TokenTaken;
    }
    build.figures.errors++;
    EmitText(MessageAlways, "ERROR!  move %d: %s is illegal (line %d)\n", *move_number, token, pgn_line_number);
    DrawBoard(stdout, block->position);
    return TokenIllegal;
  }
  build.figures.moves_parsed++;
  *ply += 1;
  build.figures.deepest_ply = std::max(build.figures.deepest_ply, *ply);
  // Taken before the move is made, since ApplyGameMove changes the key and the entry key needs
  // both values.
  const uint64_t before = block->position.hash_key;
  ApplyGameMove(block, static_cast<MoveWord>(move), *side);
  // The weight shares its byte with the mover flag, so it is held within kWeightBits.
  const uint8_t weight = static_cast<uint8_t>(std::clamp(pgn_play_weight, 0, int{kWeightBits}));
  build.buffer[build.buffered++] = {BookEntryKey(before, block->position.hash_key, *side),
                                    static_cast<uint8_t>(marks | kResultBits[result]),
                                    static_cast<uint8_t>((*side == white ? kMoverWhite : 0) | weight)};
  // Written out as soon as it is full, so the next move always finds a free place.
  if (build.buffered == build.request->run_capacity) {
    if (!WriteRun(build)) return TokenFailed;
    build.progress_mark = 'S';
  }
  ShowProgress(build.figures.moves_parsed, &build.progress_mark);
  *side ^= 1;
  if (*side == white) *move_number += 1;
  return TokenTaken;
}

void ReadResultTag(const char* line, int* result) {
  // A line with none of these texts leaves the result as it was.
  if (std::strstr(line, "1-0")) *result = ResultWhiteWon;
  else if (std::strstr(line, "0-1")) *result = ResultBlackWon;
  else if (std::strstr(line, "1/2-1/2")) *result = ResultDraw;
  else if (std::strchr(line, '*')) *result = ResultNone;
}

// Reads every game of input into records and runs; false when a run fails.
bool ReadGames(Build& build, FILE* input, SearchBlock* block) {
  int result = ResultNone;
  int kind = ReadPgnItem(input, PgnReadPlain);
  // Move tokens ahead of the first tag line are passed over, as a game is taken to begin with its
  // tags.
  for (;;) {
    while (kind == PgnMoveToken) kind = ReadPgnItem(input, PgnReadPlain);
    if (kind == PgnEndOfFile) {
      EmitText(MessageAlways, "end-of-file reached\n");
      return true;
    }
    while (kind == PgnTagLine) {
      NoteTagLine();
      if (std::strstr(pgn_item_text, "Site")) {
        // A line with "Site" counts one more game and clears the result of the game before, so a
        // result tag takes effect only when it comes later.
        build.figures.games++;
        result = ResultNone;
      } else if (std::strstr(pgn_item_text, "esult")) {
        // Leaving out the first letter matches both "Result" and "result".
        ReadResultTag(pgn_item_text, &result);
      }
      kind = ReadPgnItem(input, PgnReadPlain);
    }
    if (kind == PgnEndOfFile) return true;
    Color side = SetUpGameStart(block);
    int ply = 0, move_number = 1;
    bool skipping = false;
    while (kind == PgnMoveToken) {
      // After an illegal move the board no longer follows the game, so its remaining moves are
      // read and dropped until something other than a move comes.
      if (skipping) {
        kind = ReadPgnItem(input, PgnReadPlain);
        continue;
      }
      const TokenOutcome outcome = TakeMoveToken(build, block, result, &ply, &move_number, &side);
      if (outcome == TokenFailed) return false;
      skipping = outcome == TokenIllegal;
      // After an illegal move the rest of its line goes; the item after it counts as usual.
      kind = ReadPgnItem(input, skipping ? PgnSkipRestOfLine : PgnReadPlain);
    }
    if (kind == PgnEndOfFile) {
      if (skipping) EmitText(MessageAlways, "end-of-file reached\n");
      return true;
    }
  }
}

// Writes the book: placeholder index, clusters in slot order, the version word, the index.
struct BookWriter {
  FILE* out = nullptr;
  // Starts behind the index, whose space the placeholder reserves.
  int64_t offset = kBookIndexBytes;  // where the current cluster stands
  uint32_t index[kBookIndexSlots];
  // -1 means no cluster is open, which makes the first CloseCluster do nothing.
  int slot = -1;
  int count = 0;
  // Held back until the cluster is complete, because the count word stands before the entries.
  BookEntry entries[kClusterEntryLimit];
  bool failed = false;
};

bool WriteWord(FILE* out, uint32_t word) {
  uint8_t bytes[kBookWordBytes];
  EncodeLittleEndian32(word, bytes);
  return std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
}

// Called twice: first to reserve the space, then, once every offset is known, to overwrite it from
// the start of the file.
bool WriteIndex(BookWriter& writer) {
  static uint8_t bytes[kBookIndexBytes];
  for (int slot = 0; slot < kBookIndexSlots; ++slot) EncodeLittleEndian32(writer.index[slot], bytes + slot * kBookWordBytes);
  return std::fwrite(bytes, 1, sizeof bytes, writer.out) == sizeof bytes;
}

void FailWrite(BookWriter& writer, const char* message) {
  // Only the first failure is reported; later steps see the flag and write nothing.
  if (!writer.failed) EmitText(MessageAlways, "%s", message);
  writer.failed = true;
}

void CloseCluster(BookWriter& writer) {
  if (writer.slot < 0 || writer.failed) return;
  if (!WriteWord(writer.out, static_cast<uint32_t>(writer.count)) ||
      !WriteBookCluster(writer.out, writer.count, writer.entries))
    return FailWrite(writer, kWriteFailed);
  // Three entries advance the offset by 4 + 48 = 52. A cluster whose moves were all filtered out
  // is still written, as a count of 0, because the index already points at it.
  writer.offset += kBookWordBytes + int64_t{kBookEntryBytes} * writer.count;
}

// A move of key opens: a new slot opens its cluster.
void BeginMove(BookWriter& writer, uint64_t key) {
  const int slot = BookSlotOf(key);
  // Keys arrive in ascending order and the slot is their top bits, so a slot once left does not
  // come back.
  if (slot == writer.slot) return;
  // Must run before the index is set: closing the old cluster moves offset to where the new one
  // begins.
  CloseCluster(writer);
  writer.slot = slot;
  writer.count = 0;
  writer.index[slot] = static_cast<uint32_t>(writer.offset);
}

void AddEntry(BookWriter& writer, const BookEntry& entry) {
  if (writer.failed) return;
  // Tested before storing, as entries has exactly this many places.
  if (writer.count == kClusterEntryLimit)
    return FailWrite(writer, "ERROR.  a position has more than 8000 book moves, book not built.\n");
  // Counts the new entry and the version word too: the first entry of the first cluster gives
  // 131072 + 4 + 16 + 4 = 131096.
  const int64_t end = writer.offset + kBookWordBytes + int64_t{kBookEntryBytes} * (writer.count + 1) + kBookWordBytes;
  if (end >= kBookSizeLimit) return FailWrite(writer, "ERROR.  the book would reach 2 GB, book not built.\n");
  writer.entries[writer.count++] = entry;
}

// One move with every record of its key merged.
struct MergedMove {
  uint64_t key = 0;
  uint32_t status_word = 0;
  int count = 0;
  // Seen from the side that made the move, not from White's.
  int64_t wins = 0, losses = 0;
};

// A draw adds to neither number, a game without a known result to both.
void CountMoverResult(MergedMove& move, const SortRecord& record) {
  const bool white_moved = record.mover_weight & kMoverWhite;
  if (record.status & BookWhiteWon) (white_moved ? move.wins : move.losses)++;
  if (record.status & BookBlackWon) (white_moved ? move.losses : move.wins)++;
}

uint32_t RecordStatus(const Build& build, const SortRecord& record) {
  // Flags move to the top byte, so 0x08 becomes 0x08000000. The main book leaves the low bits
  // empty for the played count that FinishMove adds.
  uint32_t status = uint32_t{record.status} << kStatusFlagShift;
  if (build.start_book_mode) status |= record.mover_weight & kWeightBits;
  return status;
}

// The move before must have gone through FinishMove first, since a new slot closes the cluster its
// entry belongs to.
void OpenMove(Build& build, BookWriter& writer, MergedMove& move, const SortRecord& record) {
  move = MergedMove{record.entry_key, RecordStatus(build, record), 1, 0, 0};
  CountMoverResult(move, record);
  BeginMove(writer, record.entry_key);
}

void FinishMove(Build& build, BookWriter& writer, const MergedMove& move) {
  BookBuildFigures& f = build.figures;
  if (move.count < build.request->min_play) {
    f.discarded_min_play++;
    return;
  }
  // With a fraction of 0.5, 10 losses need at least 5 wins: 4 wins drop the move, 5 keep it. A
  // fraction of 0 drops nothing.
  if (static_cast<double>(move.losses) * build.request->win_lose_fraction > static_cast<double>(move.wins)) {
    f.discarded_win_lose++;
    return;
  }
  uint32_t status = move.status_word;
  if (!build.start_book_mode) status += static_cast<uint32_t>(std::min(move.count, kHighestPlayedCount));
  AddEntry(writer, {move.key, status, 0.0f});
  // A refused entry must not show up in the figures.
  if (writer.failed) return;
  f.entries++;
  f.longest_cluster = std::max(f.longest_cluster, writer.count);
}

// Merges the runs into the book file out; false when the build fails (fatal set when the
// program cannot go on).
bool MergeRunsIntoBook(Build& build, FILE* out, bool* fatal) {
  // Index and entries together take about 259000 bytes, hence the heap.
  BookWriter* writer = new (std::nothrow) BookWriter;
  if (!writer) {
    EmitText(MessageAlways, "Unable to malloc() index block, aborting\n");
    *fatal = true;
    return false;
  }
  writer->out = out;
  std::fill(writer->index, writer->index + kBookIndexSlots, kNoClusterWord);
  if (!WriteIndex(*writer)) FailWrite(*writer, kWriteFailed);

  SortRunMerge* merge = new (std::nothrow) SortRunMerge;
  MergeStatus status = merge ? OpenSortRunMerge(merge, build.runs) : MergeFatal;
  if (!merge) PrintDirect("out of memory.  aborting. \n");
  SortRecord record;
  if (status == MergeRecord) status = FetchMergedRecord(merge, &record);
  MergedMove move;
  if (status == MergeRecord) OpenMove(build, *writer, move, record);
  int merged = 0;
  // A move is finished only when another key or the end arrives. For keys A, A, B the second A
  // raises the count to 2, B finishes A and opens B, and the end finishes B.
  while (status == MergeRecord && !writer->failed) {
    status = FetchMergedRecord(merge, &record);
    // On a failed fetch the pending move is abandoned, as more of its records may still be unread.
    if (status != MergeRecord && status != MergeEnd) break;
    if (++merged % kProgressStep == 0) {
      PrintDirect(".");
      if (merged % kProgressLine == 0) PrintDirect(" (%dk)\n", merged / 1000);
      std::fflush(stdout);
    }
    if (status == MergeRecord && record.entry_key == move.key) {
      move.count++;
      // Flags are united: a move won by White in one game and drawn in another ends with 0x80 |
      // 0x40 = 0xC0.
      move.status_word |= RecordStatus(build, record);
      CountMoverResult(move, record);
      continue;
    }
    FinishMove(build, *writer, move);
    if (status == MergeRecord) OpenMove(build, *writer, move, record);
  }
  if (merge) CloseSortRunMerge(merge);
  delete merge;
  // A loop stopped by a writer failure may still have a record at hand, so both conditions are
  // needed to call the book built.
  const bool merged_all = status == MergeEnd;
  *fatal = status == MergeFatal;
  if (merged_all) {
    // The last cluster has no following slot to close it.
    CloseCluster(*writer);
    // The version word has to follow the last cluster directly, since readers look for it in the
    // final 4 bytes; only then does the stream go back for the index. The flush brings out write
    // errors still held in the buffer.
    if (!writer->failed && (!WriteWord(out, build.request->version_word) || std::fseek(out, 0, SEEK_SET) != 0 ||
                            !WriteIndex(*writer) || std::fflush(out) != 0))
      FailWrite(*writer, kWriteFailed);
  }
  const bool built = merged_all && !writer->failed;
  delete writer;
  return built;
}

void PrintStatistics(const Build& build, uint32_t started) {
  const BookBuildFigures& f = build.figures;
  EmitText(MessageAlways, "\n\nparsed %d moves (%d games).\n", f.moves_parsed, f.games);
  EmitText(MessageAlways, "found %d errors during parsing.\n", f.errors);
  EmitText(MessageAlways, "discarded %d moves (maxply=%d).\n", f.discarded_max_ply, build.request->max_ply);
  EmitText(MessageAlways, "discarded %d moves (minplayed=%d).\n", f.discarded_min_play, build.request->min_play);
  EmitText(MessageAlways, "discarded %d moves (win/lose=%.1f%%).\n", f.discarded_win_lose,
           build.request->win_lose_fraction * 100);
  EmitText(MessageAlways, "book contains %d unique positions.\n", f.entries);
  EmitText(MessageAlways, "deepest book line was %d plies.\n", f.deepest_ply);
  EmitText(MessageAlways, "longest cluster of moves was %d.\n", f.longest_cluster);
  EmitText(MessageAlways, "time used:  %s elapsed.\n", FormatTimeColumn(GetCentiseconds() - started));
}

// Reads, sorts and merges into out; the outcome of the build.
BookBuildOutcome BuildInto(Build& build, FILE* input, FILE* out, SearchBlock* block) {
  const uint32_t started = GetCentiseconds();
  PrintDirect("parsing pgn move file (100k moves/dot)\n");
  ReadPgnItem(nullptr, PgnReadPlain);
  // Tags left from an earlier build must not reach the first game of this one.
  game_start = GameStartTags{};
  SetUpFen(block, kStandardStart);
  // Must precede ReadGames, which copies this for each game without a FEN.
  standard_start = {block->position, block->plies.ply_state[0]};
  const PgnTagHook kept_fen_hook = pgn_tag_hooks.fen;
  pgn_tag_hooks.fen = KeepFenTag;
  bool read = ReadGames(build, input, block);
  // Put back whether or not the reading succeeded.
  pgn_tag_hooks.fen = kept_fen_hook;
  // The last, partly filled buffer becomes a run of its own, usually shorter than the others.
  if (read && build.buffered > 0) read = WriteRun(build);
  build.figures.reading_time = GetCentiseconds() - started - build.figures.sorting_time;
  if (!read) return BookNotBuilt;
  PrintDirect("S  <done>\n");
  if (build.figures.moves_parsed == 0) {
    EmitText(MessageAlways, "ERROR - empty input PGN file\n");
    return BookNotBuilt;
  }
  PrintDirect("merging sorted files (%d) (100k/dot)\n", build.runs.runs);
  const uint32_t merge_started = GetCentiseconds();
  bool fatal = false;
  const bool merged = MergeRunsIntoBook(build, out, &fatal);
  build.figures.merging_time = GetCentiseconds() - merge_started;
  if (!merged) return fatal ? BookBuildFatal : BookNotBuilt;
  build.figures.runs = build.runs.runs;
  PrintStatistics(build, started);
  return BookBuilt;
}

}  // namespace

// Every way out closes the input. On success the open book stream passes to the caller in
// result.book; on failure it is closed and the temporary file removed.
BookBuildResult BuildBook(const BookBuildRequest& request) {
  BookBuildResult result;
  FILE* input = OpenFileWithoutWaiting(request.input_name, "r");
  if (!input) {
    PrintDirect("file %s does not exist.\n", request.input_name);
    return result;
  }
  Build build;
  build.request = &request;
  // The file name alone decides: "book.bin" and "mybook.bin" make a main book with played counts,
  // "books.bin" a start book with play weights. Folder names have no say.
  build.start_book_mode = !std::strstr(FileNameOf(request.output_name), "book.bin");
  char temporary[sizeof build.runs.name];
  FILE* out = CreateFileBeside(request.output_name, temporary, sizeof temporary);
  if (!out || !CreateSortRunDirectory(&build.runs, request.output_name)) {
    EmitText(MessageAlways, "ERROR.  unable to create %s, book not built.\n", request.output_name);
    if (out) {
      std::fclose(out);
      std::remove(temporary);
    }
    std::fclose(input);
    return result;
  }
  build.buffer = new (std::nothrow) SortRecord[static_cast<size_t>(request.run_capacity)];
  SearchBlock* block = build.buffer ? CreateSearchBlock() : nullptr;
  // Stands for both allocations, since no block is created without a buffer.
  if (!block) {
    EmitText(MessageAlways, "Unable to malloc() sort buffer, aborting\n");
    result.outcome = BookBuildFatal;
  } else {
    result.outcome = BuildInto(build, input, out, block);
  }
  DestroySearchBlock(block);
  delete[] build.buffer;
  std::fclose(input);
  RemoveSortRunDirectory(&build.runs);
  // Only a finished book takes the output name, so a failed build does not replace a book already
  // there.
  if (result.outcome == BookBuilt && !CommitFileAs(out, temporary, request.output_name)) {
    EmitText(MessageAlways, "%s", kWriteFailed);
    result.outcome = BookNotBuilt;
  }
  result.figures = build.figures;
  if (result.outcome == BookBuilt) {
    result.book = out;
    return result;
  }
  std::fclose(out);
  std::remove(temporary);
  return result;
}

BookBuildOutcome RunCreateCommand(int word_count, const char* const* words, const char* version_text) {
  char output[kBookNameLimit + 1];
  const char* name = word_count > 0 ? words[0] : "";
  // Checked before the extension is added, which would turn "books/" into "books/.bin".
  if (word_count >= 4 && !*FileNameOf(name)) {
    EmitText(MessageAlways, "ERROR.  %s names a folder, not a book file; book not built.\n", name);
    return BookNotBuilt;
  }
  // "games" becomes "games.bin". Only the file name is searched, so a folder called "x.bin" does
  // not suppress the extension.
  const char* extension = std::strstr(FileNameOf(name), ".bin") ? "" : ".bin";
  // snprintf returns the length it needed, so reaching the buffer size means the name was cut.
  if (word_count < 4 || std::snprintf(output, sizeof output, "%s%s", name, extension) >= static_cast<int>(sizeof output)) {
    EmitText(MessageAlways, "%s", kCreateUsage);
    return BookNotBuilt;
  }
  BookBuildRequest request;
  request.output_name = output;
  request.input_name = words[2];
  request.version_word = BookVersionWord(version_text);
  if (!ReadIntegerArgumentOrZero(words[3], INT32_MIN, INT32_MAX, kCreateUsage, &request.max_ply) ||
      (word_count > 4 && !ReadIntegerArgumentOrZero(words[4], INT32_MIN, INT32_MAX, kCreateUsage, &request.min_play)))
    return BookNotBuilt;
  // Given in percent: 50 becomes 0.5. Text that is no number gives 0, which switches this filter
  // off.
  if (word_count > 5) request.win_lose_fraction = std::atof(words[5]) / 100;
  const BookBuildResult result = BuildBook(request);
  // The stream stays open and belongs to main_book from here on.
  if (result.outcome == BookBuilt) AdoptBuiltBook(result.book);
  return result.outcome;
}
