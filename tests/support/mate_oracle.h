// Test-only oracle for forced mates: plain legal-move minimax, independent of the search.
#pragma once
#include "board/board.h"
#include "search/records.h"

namespace test_support {

inline bool HasLegalMoveAt(SearchBlock* block, int ply, Color side) {
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = CollectQuietMoves(block, ply, side, CollectCaptures(block, ply, side, list));
  for (MoveWord* m = list; m < end; m++) {
    ApplyMove(block, ply, *m, side);
    const bool legal = !IsInCheck(block, side);
    RetractMove(block, ply, *m, side);
    if (legal) return true;
  }
  return false;
}

inline bool ForcesMateWithin(SearchBlock* block, int ply, Color side, int n);

// Does move, a pseudo-legal move of side at ply, force mate within n moves (itself the first)?
inline bool MoveForcesMateWithin(SearchBlock* block, int ply, Color side, MoveWord move, int n) {
  const Color other = side ^ 1;
  ApplyMove(block, ply, move, side);
  bool success = false;
  if (!IsInCheck(block, side)) {
    if (!HasLegalMoveAt(block, ply + 1, other)) {
      success = IsInCheck(block, other);
    } else if (n > 1) {
      success = true;
      MoveWord replies[kMaxMovesPerPosition];
      MoveWord* reply_end = CollectQuietMoves(block, ply + 1, other, CollectCaptures(block, ply + 1, other, replies));
      for (MoveWord* r = replies; r < reply_end && success; r++) {
        ApplyMove(block, ply + 1, *r, other);
        if (!IsInCheck(block, other)) success = ForcesMateWithin(block, ply + 2, side, n - 1);
        RetractMove(block, ply + 1, *r, other);
      }
    }
  }
  RetractMove(block, ply, move, side);
  return success;
}

// Can side force mate within n moves from the block's position at ply?
inline bool ForcesMateWithin(SearchBlock* block, int ply, Color side, int n) {
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = CollectQuietMoves(block, ply, side, CollectCaptures(block, ply, side, list));
  for (MoveWord* m = list; m < end; m++)
    if (MoveForcesMateWithin(block, ply, side, *m, n)) return true;
  return false;
}

}  // namespace test_support
