// The chess vocabulary shared by the whole program.
#pragma once
#include <cstdint>

using Bitboard = uint64_t;
using Square = int;  // 0..63, a1 = 0 .. h8 = 63; 64 = no square
using Color = int;   // black = 0, white = 1
using PieceType = int;
using PieceCode = int8_t;  // +type for White, -type for Black, 0 empty
using MoveWord = uint32_t;

constexpr Color black = 0;
constexpr Color white = 1;

constexpr PieceType none = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6;

enum SquareName : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
  NoSquare
};

inline constexpr int FileOf(Square s) { return s & 7; }
inline constexpr int RankOf(Square s) { return s >> 3; }
inline constexpr Square SquareAt(int rank, int file) { return rank * 8 + file; }

// Move word: from 0-5, to 6-11, piece 12-14, captured 15-17, promote 18-20.
inline constexpr Square MoveFrom(MoveWord m) { return static_cast<Square>(m & 63); }
inline constexpr Square MoveTo(MoveWord m) { return static_cast<Square>((m >> 6) & 63); }
inline constexpr PieceType MovePiece(MoveWord m) { return static_cast<PieceType>((m >> 12) & 7); }
inline constexpr PieceType MoveCaptured(MoveWord m) { return static_cast<PieceType>((m >> 15) & 7); }
inline constexpr PieceType MovePromote(MoveWord m) { return static_cast<PieceType>((m >> 18) & 7); }
// Capture or promotion: bits 15-20 not all zero.
inline constexpr bool IsCaptureOrPromotion(MoveWord m) { return (m & 0x1F8000u) != 0; }
inline constexpr MoveWord MakeMoveWord(Square from, Square to, PieceType piece, PieceType captured = 0,
                                       PieceType promote = 0) {
  return static_cast<MoveWord>(from) | (static_cast<MoveWord>(to) << 6) | (static_cast<MoveWord>(piece) << 12) |
         (static_cast<MoveWord>(captured) << 15) | (static_cast<MoveWord>(promote) << 18);
}

struct Position {
  Bitboard bitboards[2][7];  // [colour][0] all men, [1..6] pawns .. king
  Bitboard rooks_queens;
  Bitboard bishops_queens;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material_evaluation;
  int32_t king_square[2];
  PieceCode board[64];
  int8_t material_counts[2][7];  // [0] weighted pieces, [1] pawns, [2..6] knights .. kings
  uint8_t TotalAllPieces;
};

struct PlyState {
  uint8_t enpassant_target;  // 0 = none
  int8_t castle_status[2];   // >0 rights bits (1 king side, 2 queen side), 0 none, <0 castled at ply -value
  uint8_t rule50_count;  // held at kHighestRule50Count, never wrapping back to 0
};

constexpr uint8_t kHighestRule50Count = UINT8_MAX;

constexpr int kRepetitionListSize = 128;
constexpr int kPlyStates = 67;

// Piece values, White positive.
inline constexpr int32_t material_worth[2][7] = {{0, -100, -325, -325, -500, -970, -40000},
                                                 {0, 100, 325, 325, 500, 970, 40000}};
inline constexpr int32_t piece_weights[7] = {0, 1, 3, 3, 5, 9, 99};

struct CastleSquareSet {
  Square king_home, king_target_king_side, king_target_queen_side;
  Square king_rook_from, king_rook_to, queen_rook_from, queen_rook_to;
  int enpassant_offset;  // from the en-passant target to the pawn that double-stepped
};
inline constexpr CastleSquareSet CastleSquares[2] = {{E8, G8, C8, H8, F8, A8, D8, +8},
                                                     {E1, G1, C1, H1, F1, A1, D1, -8}};

inline constexpr PieceCode CodeOf(Color c, PieceType t) { return static_cast<PieceCode>(c ? t : -t); }
