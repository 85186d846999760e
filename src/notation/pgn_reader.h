// The PGN reader: a game file walked one item at a time (tag line, move token, or a move
// suggested inside a comment or variation), and the move a token names.
#pragma once
#include <cstdio>

#include "board/types.h"
#include "notation/game_tags.h"

struct SearchBlock;

enum PgnItem : int {
  PgnEndOfFile = -1,  // also inside a comment or variation
  PgnMoveToken = 0,   // a move-like word of the move text, its move number removed
  PgnTagLine = 1,     // a tag line, whole
  PgnSuggestion = 2,  // mode 1 only: the first move-like word of a skipped comment or variation
};

enum PgnReadMode : int {
  PgnReadPlain = 0,
  PgnReadSuggestions = 1,
  PgnSkipRestOfLine = -1,  // drop the unread rest of the line, then read as PgnReadPlain
  PgnAskLineNumber = -2,   // read nothing, return pgn_line_number
};

constexpr int kPgnLineRoom = 4096;          // a line piece of 4095 characters and its terminator
constexpr int kPgnSuggestionLimit = 64;     // characters of a suggestion kept
constexpr int kPgnRegionLineLimit = 100;    // lines a comment or variation may span
constexpr int kPgnExitToken = -1;           // what PgnTokenToMove answers for "exit"

// The weight of a "play" comment right behind the move token just returned, else 0.
extern int pgn_play_weight;
// Lines read since the last reset (also those read inside a comment).
extern int pgn_line_number;
// The text of the item ReadPgnItem returned last.
extern char pgn_item_text[kPgnLineRoom];

// Where the tags of a game file go: the named tags' values into tags, the values of the FEN and
// Result tags to their hooks (a Result value as one of "1-0", "0-1", "1/2-1/2", "*"). Each
// reading puts its own in place and the previous ones back at its end; what is null lets the
// tag pass without effect, so a reading that sets nothing changes nothing.
using PgnTagHook = void (*)(const char* value);
struct PgnTagHooks {
  GameTags* tags = nullptr;
  PgnTagHook fen = nullptr;
  PgnTagHook result = nullptr;
};
extern PgnTagHooks pgn_tag_hooks;

// pgn_tag_hooks set to hooks while it lives.
class ScopedPgnTagHooks {
 public:
  explicit ScopedPgnTagHooks(const PgnTagHooks& hooks) : kept_(pgn_tag_hooks) { pgn_tag_hooks = hooks; }
  ~ScopedPgnTagHooks() { pgn_tag_hooks = kept_; }
  ScopedPgnTagHooks(const ScopedPgnTagHooks&) = delete;
  ScopedPgnTagHooks& operator=(const ScopedPgnTagHooks&) = delete;

 private:
  PgnTagHooks kept_;
};

// The next item of file; its text is left in pgn_item_text. A null file resets the reader
// (call it before each new file) and returns 0; mode PgnAskLineNumber returns
// pgn_line_number. Tag values go where pgn_tag_hooks says as they are read; a FEN tag yields no
// item. "{", "(", "$" and ";" begin a new word wherever they stand; a ";" comment runs to the
// end of its line, and a line that begins with "%" is passed over, outside brace comments.
int ReadPgnItem(FILE* file, int mode);

// The legal move of side at ply that a token names (> 0), 0 when it names none (move
// numbers, results, words), kPgnExitToken for "exit". Reads silently.
int PgnTokenToMove(SearchBlock* block, const char* text, int ply, Color side);
