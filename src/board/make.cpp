#include "board/board.h"
#include "board/make_move.h"

void ApplyMove(SearchBlock* block, int ply, MoveWord move, Color side) { ApplyMoveInline(block, ply, move, side); }

void RetractMove(SearchBlock* block, int ply, MoveWord move, Color side) { RetractMoveInline(block, ply, move, side); }

// Keeps the repetition lists short enough that a search path always fits behind them.
// Keys older than this lie beyond the 50-move rule.
static void TrimRepetitionList(SearchBlock* block, Color c) {
  constexpr int kKeep = kRepetitionListSize - 64;
  int count = block->repetition.repetition_count[c];
  if (count <= kKeep) return;
  int drop = count - kKeep;
  for (int i = 0; i < kKeep; i++) block->repetition.repetition_keys[c][i] = block->repetition.repetition_keys[c][i + drop];
  block->repetition.repetition_count[c] = kKeep;
}

void ApplyGameMove(SearchBlock* block, MoveWord move, Color side) {
  ApplyMove(block, 0, move, side);
  PlyState& after = block->plies.ply_state[1];
  if (after.rule50_count == 0) block->repetition.repetition_count[black] = block->repetition.repetition_count[white] = 0;
  for (int c = 0; c < 2; c++)
    if (after.castle_status[c] <= 0) after.castle_status[c] = 0;
  block->plies.ply_state[0] = after;
  TrimRepetitionList(block, side);
}
