// How a position becomes the game's: the start position, a FEN set-up ("setboard"), and the
// saved start position ("savepos").
#pragma once
#include "board/board.h"

// The saved start position (initial_fen) when there is one, else the standard array; White is
// to move in the standard array.
void LoadStartPosition(SearchBlock* block);
// FEN fields (placement, side, castling, en passant) as the game's position and side to move.
// A text that is refused is reported ("bad string", the faults) and the start position is
// loaded instead; false then. from_saved: the text is initial_fen itself, whose fault empties
// it; otherwise the search memory of the old position (killers, kept line, mate value) goes.
bool SetUpGameFromFen(SearchBlock* block, int field_count, const char* const* fields, bool from_saved);
// "setboard" once the line is split: words are the FEN fields without the command word.
// false when the position was refused (the start position stands instead).
bool SetBoardFromWords(SearchBlock* block, int count, const char* const* words);
// A set-up position becomes the game's start: move 1, a pass when Black moves first, no
// ponder move or carried line, and the position saved as the start position.
void AdoptSetUpPosition(SearchBlock* block);
// "savepos": no argument (or empty) to standard output, "*" into the game's initial_fen, else
// into that file.
void SavePosition(SearchBlock* block, const char* argument);
