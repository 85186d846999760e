// Text displays of a board, of two square sets and of a move word's fields.
#pragma once
#include <cstdio>

#include "board/types.h"

// Cells of the diagram, indexed by PieceCode + 6; entry 13 is an empty dark square.
extern const char* const BoardCells[14];

// Diagram of position.board to stream (no mask, no log copy, no flush).
void DrawBoard(FILE* stream, const Position& position);
// Both sets side by side to standard output, rank 8 first, file h leftmost.
void DrawBitboardPair(Bitboard left, Bitboard right);
// The fields of a move word on one line, class 4095.
void DumpMove(const char* label, MoveWord move);
