// Move words to text (SAN or the long form) and back.
#pragma once
#include "board/types.h"
#include "board/search_block.h"

// 0 short SAN, 1 long form ("output long|short").
extern int long_notation;

// The opponent's replies prepared before pondering starts; an illegal one is stored as 0.
extern MoveWord prepared_moves[];
extern int prepared_move_count;
constexpr int kPreparedMoveRoom = 512;

// A move text holds at most this many characters.
constexpr int kMoveTextLimit = 127;

// The move of side at ply as text: "null", "O-O", "Nf3", "exd6", "e8=Q+", or the long form
// ("Ng1f3", "e7xd8=N") when long notation is on or nothing shorter names it alone. The
// position before the move is the block's; plies 65 and 66 are scratch. The static text
// is overwritten by the next call.
const char* FormatMoveText(SearchBlock* block, MoveWord move, int ply, Color side);

// The one move of side that text names (SAN in its common forms, or coordinates such as
// e2e4 / e7e8q), or 0. The text is cut at its first '!' and first '?'. silent 0 reports a
// failure (class 4095); use_prepared 1 reads against prepared_moves instead of generating.
MoveWord ParseMoveText(SearchBlock* block, char* text, int ply, Color side, int silent, int use_prepared);

// The piece type of the move that text names (read silently, freshly generated), or 0.
int ParseMovePiece(SearchBlock* block, char* text, int ply, Color side);

// The coordinate reader: [a-h][1-8][a-h][1-8] and an optional promotion letter.
MoveWord ParseCoordinateMove(SearchBlock* block, const char* text, int ply, Color side, int silent,
                             int use_prepared);
