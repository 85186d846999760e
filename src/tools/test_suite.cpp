/*
 * Runs test suites: for each position it fills the shared list solution_moves, searches once, and
 * counts the result as right or wrong by whether the first move of the main line is in that list.
 * Own-format files set up positions with ordinary commands, and each solution line starts a
 * search; an EPD line carries position and moves together and is turned into a setboard command.
 * Both ways meet in SearchAndJudge and end in WriteSummary. The position must be set before its
 * solution words are read, since moves are parsed against the board.
 */
#include "tools/test_suite.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "book/book_files.h"
#include "driver/command_table.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "epd/glue/command_layer.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "platform/files.h"
#include "search/iterate.h"
#include "search/time.h"
#include "tools/tool_search.h"
#include "search/iterate.h"

namespace {

constexpr int kSuiteLineRoom = 4096;  // a line of 4095 characters and its terminator
constexpr const char* kEqualsLine = "======================================================================";
constexpr int kTitleWordsWidth = 65;   // title words are written until their width passes this
constexpr int kTitlePaddedWidth = 67;  // the title is padded with blanks to this width
constexpr int kIdPaddedWidth = 66;     // an EPD id and its padding
constexpr MoveWord kMoveFields = 0x1FFFFF;  // from, to, piece, captured, promote
constexpr int kDefaultExitCount = 99;

// Running sums of one suite run. Right plus wrong is the number of positions judged; averages and
// rates are worked out only in WriteSummary.
struct SuiteTotals {
  int right = 0;
  int wrong = 0;
  uint64_t nodes = 0;
  float depth_sum = 0;
  uint32_t time = 0;  // centiseconds
};

// The iteration driver ends a search early only inside a test run.
struct ExitCountRestorer {
  // Done in a destructor so that each way out of a suite runner, early returns included, puts the
  // limit back.
  ~ExitCountRestorer() { search_limits.exitcnt_limit = kDefaultExitCount; }
};

// The next line: newline removed, its first carriage return a blank; false at the end.
bool ReadSuiteLine(FILE* file, char* line) {
  // A line longer than the buffer comes back in pieces, each taken as a line of its own by the
  // callers.
  if (!std::fgets(line, kSuiteLineRoom, file)) return false;
  if (char* newline = std::strchr(line, '\n')) *newline = 0;
  if (char* carriage_return = std::strchr(line, '\r')) *carriage_return = ' ';
  return true;
}

// Compared with a fixed set, so the answer does not depend on the locale, and the terminator is
// not white space, which stops the scans at the end of the text.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipWhiteSpace(const char* text) {
  while (IsWhiteSpace(*text)) ++text;
  return text;
}

// Word 0 is "title" itself and is left out. The width is tested before each word, so the last one
// may run past the limit: at width 60 a word of ten letters is still written and makes 71, and
// then no padding follows.
void WriteTitleBanner(int word_count, const char (*words)[kWordRoom]) {
  EmitText(MessageAlways, "%s\n! ", kEqualsLine);
  int width = 0;
  for (int i = 1; i < word_count && width <= kTitleWordsWidth; ++i) {
    EmitText(MessageAlways, "%s ", words[i]);
    width += static_cast<int>(std::strlen(words[i])) + 1;
  }
  if (width < kTitlePaddedWidth) PrintDirect("%*s", kTitlePaddedWidth - width, "");
  EmitText(MessageAlways, "!\n%s\n", kEqualsLine);
}

// The blank after the name and the padding bring a short id to 67 columns, the width of a title:
// an id of 20 characters gets 46 blanks.
void WriteIdBanner(const char* name) {
  EmitText(MessageAlways, "%s\n! %s ", kEqualsLine, name);
  const int padding = kIdPaddedWidth - static_cast<int>(std::strlen(name));
  if (padding > 0) PrintDirect("%*s", padding, "");
  EmitText(MessageAlways, "!\n%s\n", kEqualsLine);
}

// Empties the list left by the position before and leaves the output line open; the callers add
// the moves and then the newline.
void StartSolutionList() {
  EmitText(MessageAlways, "solution ");
  solution_count = 0;
  avoid_mode = 0;
}

// Appends the move that word names for the side to move; a word that names none is reported
// by the move reader and the board is drawn.
void AddSolutionWord(SearchBlock* block, const char* word) {
  // The parser works on this copy, cut to kMoveTextLimit characters, so the caller's word is not
  // touched.
  char text[kMoveTextLimit + 1];
  std::snprintf(text, sizeof text, "%s", word);
  const MoveWord move = ParseMoveText(block, text, 0, game.side_to_move, 0, 0);
  if (!move) {
    // Nothing is added to the list here, and the callers go on with the next word.
    DrawBoard(stdout, block->position);
    std::fflush(stdout);
    return;
  }
  // Tested after parsing, so only a real move is reported as left out; the list keeps the moves it
  // has.
  if (solution_count >= kMaxSolutionMoves) {
    EmitText(MessageAlways, "ERROR: solution %s left out, a position takes at most %d\n", word, kMaxSolutionMoves);
    return;
  }
  solution_moves[solution_count++] = move;
  EmitText(MessageAlways, "%d. %s%s", solution_count, FormatMoveText(block, move, 0, game.side_to_move),
           avoid_mode ? "? " : "  ");
}

// One ordinary search of the position, judged against the solution list.
void SearchAndJudge(SearchBlock* block, SuiteTotals& totals) {
  SearchPositionForTool(block);
  totals.nodes += block->stats.node_count;
  totals.depth_sum += static_cast<float>(iterate.iteration);
  totals.time += move_budget.search_checked_at - move_budget.search_started_at;

  // The moves of a line are counted from 1. When the line is empty best stays 0, which matches no
  // solution.
  const PrincipalVariation& line = block->lines.variations[0];
  const MoveWord best = line.pathl > 0 ? line.line_moves[1] : 0;
  bool listed = false;
  // Only the fields under kMoveFields are compared, so a difference in higher bits does not make
  // the same move look different.
  for (int i = 0; i < solution_count; ++i)
    listed = listed || (best && (solution_moves[i] & kMoveFields) == (best & kMoveFields));
  // With moves to avoid the sense turns round: the position is right when the move found is not in
  // the list.
  const bool right = avoid_mode ? !listed : listed;
  ++(right ? totals.right : totals.wrong);
  EmitText(MessageAlways, "----------------------> solution %s (%d/%d).\n", right ? "correct" : "incorrect",
           totals.right, totals.right + totals.wrong);
}

void WriteSummary(const SuiteTotals& totals) {
  const int total = totals.right + totals.wrong;
  // No position was judged, and the divisions below need a total above zero.
  if (total == 0) return;
  // Keeps the division for nodes per second away from zero when the searches took less than a
  // centisecond.
  const uint64_t time = totals.time < 1 ? 1 : totals.time;
  EmitText(MessageAlways, "\n\n\ntest results summary:\n\n");
  EmitText(MessageAlways, "total positions searched..........%12d\n", total);
  EmitText(MessageAlways, "number right......................%12d\n", totals.right);
  EmitText(MessageAlways, "number wrong......................%12d\n", totals.wrong);
  // Whole-number division drops the fraction: 2 right of 3 prints 66 and 33, which do not add up
  // to 100.
  EmitText(MessageAlways, "percentage right..................%12d\n", totals.right * 100 / total);
  EmitText(MessageAlways, "percentage wrong..................%12d\n", totals.wrong * 100 / total);
  EmitText(MessageAlways, "total nodes searched..............%12" PRIu64 "\n", totals.nodes);
  EmitText(MessageAlways, "average search depth..............%12.1f\n", totals.depth_sum / static_cast<float>(total));
  // The time is in centiseconds, hence the factor 100: 500000 nodes in 250 centiseconds are 200000
  // per second.
  EmitText(MessageAlways, "nodes per second..................%12" PRIu64 "\n", totals.nodes * 100 / time);
  EmitText(MessageAlways, "total time........................%12s\n", FormatTimeColumn(totals.time));
}

// A line of a test file that is neither title, solution nor end: run as a command unless it
// may not run in a test file.
void RunSuiteCommand(SearchBlock* block, const char* line) {
  if (const char* refused = WordRefusedInTestFile(line)) {
    EmitText(MessageAlways, "ERROR: \"%s\" is not allowed in a test file\n", refused);
    return;
  }
  // ExecuteCommand takes no text of its own; the line reaches it through input.command_line.
  std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
  ExecuteCommand(block);
}

// The words of one line of the own format, kept apart from the interpreter's.
char suite_words[kWordCount][kWordRoom];

// Line already holds the first line of the file, read by RunTestSuite to tell the format, so the
// loop handles it before reading another.
void RunOwnFormatLines(SearchBlock* block, FILE* file, char* line) {
  CloseMainAndStartBook();
  SuiteTotals totals;
  do {
    const int count = SplitLine(line, suite_words, " \t;");
    const char* first = count > 0 ? suite_words[0] : "";
    if (std::strcmp(first, "end") == 0) break;
    if (std::strcmp(first, "title") == 0) {
      WriteTitleBanner(count, suite_words);
    } else if (std::strcmp(first, "solution") == 0) {
      StartSolutionList();
      for (int i = 1; i < count; ++i) {
        char* word = suite_words[i];
        const size_t length = std::strlen(word);
        // A closing mark is cut off before the move is parsed. "Nf3?" turns avoid mode on and
        // "Nf3!" turns it off; a word without a mark leaves it alone. The mode holds for the whole
        // list, so the last mark on the line decides how the search is judged.
        if (length > 0 && (word[length - 1] == '?' || word[length - 1] == '!')) {
          avoid_mode = word[length - 1] == '?';
          word[length - 1] = 0;
        }
        AddSolutionWord(block, word);
      }
      EmitText(MessageAlways, "\n");
      SearchAndJudge(block, totals);
      // Leaves the loop but not the function, so the summary is still written.
      if (ToolSearchInterrupted()) break;
    } else {
      RunSuiteCommand(block, line);
    }
  } while (ReadSuiteLine(file, line));
  WriteSummary(totals);
}

// ---- EPD records ----

bool IsFenBoard(const char* word) {
  int slashes = 0;
  for (const char* c = word; *c; ++c) {
    // A FEN board has eight ranks and so seven slashes. This tests the form only, not that each
    // rank adds up to eight squares.
    if (!std::strchr("pnbrqkPNBRQK12345678/", *c)) return false;
    slashes += *c == '/';
  }
  return slashes == 7;
}

// Copies the next blank-separated word of *text (at most room - 1 characters) and moves past it.
bool TakeWord(const char** text, char* word, int room) {
  const char* start = SkipWhiteSpace(*text);
  const char* end = start;
  while (*end && !IsWhiteSpace(*end)) ++end;
  *text = end;
  // A word too long for the buffer is cut, but *text has already moved past all of it, so its tail
  // does not turn up as the next word.
  const int length = static_cast<int>(end - start) < room - 1 ? static_cast<int>(end - start) : room - 1;
  std::memcpy(word, start, static_cast<size_t>(length));
  word[length] = 0;
  // False when only white space was left; word is then empty.
  return end > start;
}

// The operations of a record, each a NUL-ended piece of operations: its ';' outside quotes cut.
struct EpdOperations {
  // Cut up in place by SplitOperations. The solutions pointer leads into this array, so a copy of
  // the struct would still point into the one it was copied from.
  char text[kSuiteLineRoom];
  const char* solutions = nullptr;  // the operands of the first "bm" (else "am") operation
  bool avoid = false;
  char id[kWordRoom] = "";
};

// Walks the text once, ending a piece at each ';' outside quotes. From bm Nf3 Nc3; id "a;b"; it
// takes " Nf3 Nc3" as the solutions and a;b as the id.
void SplitOperations(const char* rest, EpdOperations& ops) {
  std::snprintf(ops.text, sizeof ops.text, "%s", rest);
  const char* best_moves = nullptr;
  const char* avoid_moves = nullptr;
  bool quoted = false;
  char* operation = ops.text;
  for (char* c = ops.text;; ++c) {
    if (*c == '"') quoted = !quoted;
    // The terminator ends a piece even inside quotes, so an unclosed quote takes the rest of the
    // line into one operation.
    if (*c && (*c != ';' || quoted)) continue;
    // Must be noted before the character is overwritten; afterwards a ';' and the end of the text
    // look the same.
    const bool last = *c == 0;
    *c = 0;
    const char* operands = operation;
    char opcode[kWordRoom];
    if (TakeWord(&operands, opcode, sizeof opcode)) {
      // TakeWord has moved operands past the opcode, so what is kept starts at the moves. Later
      // operations of the same name are ignored.
      if (std::strcmp(opcode, "bm") == 0 && !best_moves) best_moves = operands;
      if (std::strcmp(opcode, "am") == 0 && !avoid_moves) avoid_moves = operands;
      if (std::strcmp(opcode, "id") == 0 && !ops.id[0]) {
        const char* name = SkipWhiteSpace(operands);
        // A quoted id may hold blanks and runs to the closing quote, or to the end of the piece
        // without one; an unquoted id is a single word.
        if (*name == '"') {
          const char* close = std::strchr(name + 1, '"');
          const size_t length = close ? static_cast<size_t>(close - name - 1) : std::strlen(name + 1);
          std::snprintf(ops.id, sizeof ops.id, "%.*s", static_cast<int>(length), name + 1);
        } else {
          TakeWord(&name, ops.id, sizeof ops.id);
        }
      }
    }
    if (last) break;
    operation = c + 1;
  }
  // When a record has both operations, "bm" wins and "am" is not used.
  ops.solutions = best_moves ? best_moves : avoid_moves;
  ops.avoid = !best_moves && avoid_moves;
}

// The suite file, or nullptr after the message.
FILE* OpenSuiteFile(const char* file_name) {
  FILE* file = OpenFileWithoutWaiting(file_name, "rb");
  if (!file) {
    PrintDirect("file %s does not exist.\n", file_name);
    return nullptr;
  }
  if (RefuseCommandFile(fileno(file), file_name)) {
    // Closed here because the caller gets nullptr and has nothing left to close.
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

bool PrepareEpdTestPosition(SearchBlock* block, const char* line) {
  if (!*SkipWhiteSpace(line)) return false;
  const char* rest = line;
  char fields[4][kWordRoom];
  int field_count = 0;
  while (field_count < 4 && TakeWord(&rest, fields[field_count], kWordRoom)) ++field_count;
  if (field_count < 4 || !IsFenBoard(fields[0])) {
    EmitText(MessageAlways, "Error position is no FEN board, input string follows\n%s\n", line);
    return false;
  }
  static EpdOperations ops;
  // The record is static, so the id of the line before would otherwise remain: SplitOperations
  // takes an id only while the field is empty.
  ops = EpdOperations{};
  SplitOperations(rest, ops);
  if (!ops.solutions) {
    EmitText(MessageAlways, "Error am/bm field missing, input string follows\n%s\n", line);
    return false;
  }
  if (ops.id[0]) WriteIdBanner(ops.id);
  // Only the four position fields go into the command. It has to run before the solution words are
  // read, as they are parsed on the new board.
  std::snprintf(input.command_line, sizeof input.command_line, "setboard %s %s %s %s", fields[0], fields[1],
                fields[2], fields[3]);
  ExecuteCommand(block);

  StartSolutionList();
  // Must follow StartSolutionList, which sets avoid_mode to 0.
  avoid_mode = ops.avoid;
  // A lone "+" belongs to the move before it ("Qd1 +").
  char move[kWordRoom + 1] = "";
  char word[kWordRoom];
  // Each word waits in move until the next is seen, as that may be its "+"; the last one is added
  // after the loop. "Qd1 + Qe2" gives "Qd1+" and then "Qe2".
  for (const char* operands = ops.solutions; TakeWord(&operands, word, sizeof word);) {
    if (std::strcmp(word, "+") == 0 && move[0]) {
      const size_t length = std::strlen(move);
      // The buffer has one place more than a word needs, so the first "+" fits behind even the
      // longest word; the two bytes copied include the terminator.
      if (length < sizeof move - 1) std::memcpy(move + length, "+", 2);
      continue;
    }
    if (move[0]) AddSolutionWord(block, move);
    std::snprintf(move, sizeof move, "%s", word);
  }
  if (move[0]) AddSolutionWord(block, move);
  EmitText(MessageAlways, "\n");
  return true;
}

// The result may point into the static words array, so it holds only until the next call.
const char* WordRefusedInTestFile(const char* line) {
  static char words[kWordCount][kWordRoom];
  // Commands that run a shell or a suite, write files, or change the files read or written
  // (the folders, and the book files, their learned values and how they are used).
  static const char* const kRefusedCommands[] = {
      "input",    "log",       "savegame", "speech",  "test",   "evtest", "bench", "annotate", "annotateh",
      "annotatet", "create",   "bookpath", "logpath", "tbpath", "book",   "bookw", "learn",  "mode"};
  if (line[0] == '!') return "!";
  int slashes = 0;
  // Seven slashes mean the line holds a FEN board, which must stay one word. In other lines '/'
  // separates words just as '=' does.
  for (const char* c = line; *c; ++c) slashes += *c == '/';
  const int count = SplitLine(line, words, slashes >= 7 ? " \t;=" : " \t;=/");
  if (count == 0 || words[0][0] == '#') return nullptr;
  if (MatchGlueCommand(line)) return words[0];
  // Refused as the second word whatever the first one is, before the command is looked up.
  if (count > 1 && std::strcmp(words[1], "create") == 0) return "create";
  // The tests below compare the word of the row found, not the word typed. A line that finds no
  // row is not refused here.
  const CommandRow* row = FindCommandRow(count, words, line);
  if (!row) return nullptr;
  for (const char* refused : kRefusedCommands)
    if (std::strcmp(row->word, refused) == 0) return row->word;
  // "savepos" alone or with "*" is let through; with another argument it is refused.
  if (std::strcmp(row->word, "savepos") == 0 && count > 1 && std::strcmp(words[1], "*") != 0) return row->word;
  if (std::strcmp(row->word, "personality") == 0 && count > 1 && std::strcmp(words[1], "save") == 0)
    return "personality save";
  return nullptr;
}

void RunTestSuite(SearchBlock* block, const char* file_name) {
  ExitCountRestorer restore_exit_count;
  FILE* file = OpenSuiteFile(file_name);
  if (!file) return;
  EmitText(MessageAlways, "\n");
  static char line[kSuiteLineRoom];
  // The EPD runner opens the file anew, so the line read here is not lost: it is read again as the
  // first record. An empty file takes this way too.
  if (!ReadSuiteLine(file, line) || !std::strstr(line, "title")) {
    std::fclose(file);
    RunEpdTestSuite(block, file_name);
    return;
  }
  RunOwnFormatLines(block, file, line);
  std::fclose(file);
}

void RunEpdTestSuite(SearchBlock* block, const char* file_name) {
  ExitCountRestorer restore_exit_count;
  FILE* file = OpenSuiteFile(file_name);
  if (!file) return;
  CloseMainAndStartBook();
  SuiteTotals totals;
  static char line[kSuiteLineRoom];
  // A line that is no test record is neither searched nor counted, and the run goes on with the
  // next.
  while (!ToolSearchInterrupted() && ReadSuiteLine(file, line))
    if (PrepareEpdTestPosition(block, line)) SearchAndJudge(block, totals);
  std::fclose(file);
  WriteSummary(totals);
}
