// What the libFuzzer targets share: the board set up once, FEN text split into fields, the
// legal moves of a position, and a failure that names the input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "search/records.h"

namespace fuzz_target {

inline SearchBlock* Board() {
  static SearchBlock* root = [] {
    InitializeBoardTables();
    SearchBlock* block = RootBlock();
    LoadStartPosition(block);
    return block;
  }();
  return root;
}

[[noreturn]] inline void Fail(const char* what, const char* fen, const char* move_text = nullptr) {
  std::fprintf(stderr, "\n%s\nFEN: \"%s\"\n", what, fen);
  if (move_text) std::fprintf(stderr, "move text: \"%s\"\n", move_text);
  std::abort();
}

// The fuzzer's bytes as text in room; false when they do not fit.
template <size_t Room>
bool TakeInput(const uint8_t* data, size_t size, char (&room)[Room]) {
  if (size >= Room) return false;
  std::memcpy(room, data, size);
  room[size] = 0;
  return true;
}

inline bool OneKingEach(const Position& p) {
  return CountBits(p.bitboards[white][king]) == 1 && CountBits(p.bitboards[black][king]) == 1;
}

// The FEN fields of text, split as the interpreter splits a "setboard" line, set up.
inline void SetUp(SearchBlock* block, const char* text) {
  static char words[kWordCount][kWordRoom];
  static const char* fields[kWordCount];
  const int count = SplitLine(text, words, " \t;=");
  for (int i = 0; i < count; i++) fields[i] = words[i];
  SetUpGameFromFen(block, count, fields, false);
}

// The legal moves of side in the root position into list (room for kMaxMovesPerPosition);
// their number. They are found at ply 1, from the root's state, as perft finds them.
inline int LegalMoves(SearchBlock* block, Color side, MoveWord* list) {
  block->plies.ply_state[1] = block->plies.ply_state[0];
  MoveWord* pool = block->moves.move_pool;
  MoveWord* end = IsInCheck(block, side) ? CollectEvasions(block, 1, side, pool)
                                         : CollectQuietMoves(block, 1, side, CollectCaptures(block, 1, side, pool));
  int count = 0;
  for (MoveWord* m = pool; m < end && count < kMaxMovesPerPosition; m++) {
    ApplyMove(block, 1, *m, side);
    if (!IsInCheck(block, side)) list[count++] = *m;
    RetractMove(block, 1, *m, side);
  }
  return count;
}

inline bool SamePosition(const Position& a, const Position& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 &&
         std::memcmp(a.bitboards, b.bitboards, sizeof a.bitboards) == 0 && a.hash_key == b.hash_key &&
         a.pawn_hash_key == b.pawn_hash_key && a.material_evaluation == b.material_evaluation;
}

}  // namespace fuzz_target
