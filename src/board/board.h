// Board operations: keys, make and take back, generators, attack tests, set-up, audit.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/tables.h"
#include "board/types.h"
#include "search/records.h"

// ---- random generator and hash keys ----
struct RandomState {
  std::atomic<uint32_t> x[55];
  std::atomic<int> i, j;
  std::atomic<int> unseeded;  // set until the first draw
};
extern RandomState random_state;
extern const uint32_t random_seed_table[55];

uint32_t DrawRandom();
void FillHashKeys();

extern uint64_t piece_square_keys[2][7][64];
extern uint64_t castle_keys[2][2];  // [colour][0 king side, 1 queen side]
extern uint64_t enpassant_keys[65];
extern uint64_t side_keys[2];

// Fills every start-up table of the board in the order the program needs.
void InitializeBoardTables();

// ---- make and take back ----
void ApplyMove(SearchBlock* block, int ply, MoveWord move, Color side);
void RetractMove(SearchBlock* block, int ply, MoveWord move, Color side);
void ApplyGameMove(SearchBlock* block, MoveWord move, Color side);

// ---- move generators (append to list, return the new end) ----
MoveWord* CollectCaptures(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectQuietMoves(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectEvasions(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectCheckingMoves(SearchBlock* block, Color side, MoveWord* list);

// ---- attack, pin and exchange tests ----
constexpr int exchange_values[7] = {0, 100, 300, 300, 500, 900, 9900};
int IsSquareAttacked(const SearchBlock* block, Square square, Color colour);
int IsPinnedToKing(const SearchBlock* block, Color side, Square square);
int IsPinnedOnLine(const SearchBlock* block, Color side, Square square, int line_kind, Color enemy);
int ComputeStaticExchange(const SearchBlock* block, Square from, Square to, Color side);
int VerifyStoredMove(const SearchBlock* block, int ply, Color side, MoveWord move);

inline Bitboard Occupied(const Position& p) { return p.bitboards[black][0] | p.bitboards[white][0]; }
// 1 when side's king is attacked by the other colour.
inline int IsInCheck(const SearchBlock* block, Color side) {
  return IsSquareAttacked(block, block->position.king_square[side], side ^ 1);
}

// ---- position set-up and FEN ----
void LoadStartPosition(SearchBlock* block);
void RebuildPosition(SearchBlock* block);
// 1 when the position was set up; 0 when it was refused and the start position stands instead.
int ParseFen(SearchBlock* block, int field_count, char** fields, int use_saved);
int CheckSetupLegality(SearchBlock* block);
// The position as FEN fields (placement, side, castling, en passant), "setboard"-free.
void FormatPositionText(const SearchBlock* block, Color side, char* text, int room);
// Mirror between rank 1 and rank 8 with colours exchanged ("flip"), and between files a and h ("flop").
void FlipPosition(SearchBlock* block);
void FlopPosition(SearchBlock* block);
// "savepos": no argument (or empty) to standard output, "*" into the game's initial_fen, else into that file.
void SavePosition(SearchBlock* block, const char* argument);
// "setboard" once the line is split: words are the FEN fields without the command word.
// 1 when the position was set up, 0 when it was refused.
int SetBoardFromWords(SearchBlock* block, int count, char** words);
// A set-up position becomes the game's start: move 1, a pass when Black moves first, no
// ponder move or carried line, and the position saved as the start position.
void AdoptSetUpPosition(SearchBlock* block);

// ---- mate test, audit, generator timing ----
int DetectMateOrStalemate(Color side);
void AuditPosition(SearchBlock* block, const char* label, MoveWord move);
void RunGeneratorTiming(SearchBlock* block, Color side);
// "perft": argument is the depth text (nullptr or empty when none was given); depths over 60 are refused.
void RunPerftCommand(SearchBlock* block, const char* argument);
