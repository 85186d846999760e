// The PGN reader: a game file walked one item at a time (tag line, move token, or a move
// suggested inside a comment or variation), and the move a token names.
#pragma once
#include <cstdio>

#include "board/types.h"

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

// The weight of a "play" comment behind the move token just returned, else 0.
extern int pgn_play_weight;
// Lines read since the last reset (also those read inside a comment).
extern int pgn_line_number;

// The next item of file; its text is left in input.command_line. A null file resets the
// reader (call it before each new file) and returns 0; mode PgnAskLineNumber returns
// pgn_line_number. Tag values go into game_tags and game.game_result as they are read; a FEN
// tag runs "setboard" on the root block and returns nothing.
int ReadPgnItem(FILE* file, int mode);

// The legal move of side at ply that a token names (> 0), 0 when it names none (move
// numbers, results, words), kPgnExitToken for "exit". Reads silently.
int PgnTokenToMove(SearchBlock* block, const char* text, int ply, Color side);
