// The toolkit's one state record: the kit position with its current move list, the move
// tree, the play history and the SAN buffer. Main thread only.
#pragma once
#include <cstdint>

#include "epd/tables.h"

// EPDMove flags; bits are only ever added.
constexpr int16_t kMoveIllegal = 1;     // leaves the mover's king attacked
constexpr int16_t kMoveCheck = 2;       // attacks the opponent's king
constexpr int16_t kMoveMate = 4;        // check, and the opponent has no legal reply
constexpr int16_t kMoveStalemate = 8;   // no check, and the opponent has no legal reply
constexpr int16_t kNeedsFromFile = 0x40;
constexpr int16_t kNeedsFromRank = 0x80;

// EPDMove kinds.
constexpr int16_t kNormalMove = 0, kEnPassantMove = 1, kCastleKingSide = 2, kCastleQueenSide = 3;
constexpr int16_t kPromoteKnight = 4, kPromoteBishop = 5, kPromoteRook = 6, kPromoteQueen = 7;

struct EPDMove {
  int16_t flags;
  int16_t from;      // the king's square for castling
  int16_t to;        // g1, c1, g8 or c8 for castling
  int16_t mover;     // KitPieceCode; the pawn for a promotion, the king for castling
  int16_t captured;  // code on the target before the move; 12 for castling and en passant
  int16_t kind;
};

struct KitPosition {
  int16_t board[64];  // KitPieceCode per square, a1 = 0 .. h8 = 63
  int16_t colour;     // side to move
  int16_t castling;   // 1 K, 2 Q, 4 k, 8 q
  int16_t ep;         // -1 for none
  int16_t hmvc;
  int16_t fmvn;
  int16_t white_king;  // -1 when absent
  int16_t black_king;
  int16_t list_count;  // the current move list in the move tree
  EPDMove* list_start;
  EPDMove* list_current;  // the move of the list being played
  int16_t play_depth;     // moves played and not yet taken back
};

// The position's state before a played move, and the move list at that moment.
struct HistoryState {
  int16_t colour, castling, ep, hmvc, fmvn, white_king, black_king;
};
struct HistoryList {
  int16_t list_count;
  EPDMove* list_start;
  EPDMove* list_current;
};

struct MoveTree {
  EPDMove* base;  // kMoveTreeSlots slots
  EPDMove* top;   // end of the list generated last
};

struct PlayHistory {
  HistoryState* state_base;  // kPlayHistoryRecords records each
  HistoryState* state_top;
  HistoryList* list_base;
  HistoryList* list_top;
};

constexpr int kSANBufferBytes = 16;  // at most 15 characters and the NUL
struct SANBuffer {
  char text[kSANBufferBytes];
  int length;
};

struct KitState {
  KitPosition position;
  MoveTree tree;
  PlayHistory history;
  SANBuffer san;
  int16_t material[2][kPieceKinds];  // [colour][kind], EPDCountMaterial's result
};

extern KitState kit;
