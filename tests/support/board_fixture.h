// Test-only from-scratch rebuild of a position, to compare incremental state against.
#pragma once
#include <cstring>

#include "board/board.h"
#include "search/records.h"

namespace test_support {

// Every derived Position field recomputed from board[] and ply_state[ply].
inline Position RebuiltFromScratch(const SearchBlock* block, int ply) {
  Position p{};
  std::memcpy(p.board, block->position.board, sizeof p.board);
  p.king_square[black] = p.king_square[white] = 64;
  for (Square s = 0; s < 64; s++) {
    int code = p.board[s];
    if (!code) continue;
    Color c = code > 0 ? white : black;
    PieceType t = code > 0 ? code : -code;
    p.bitboards[c][t] |= 1ull << s;
    p.bitboards[c][0] |= 1ull << s;
    p.hash_key ^= piece_square_keys[c][t][s];
    if (t == pawn) p.pawn_hash_key ^= piece_square_keys[c][t][s];
    p.material_evaluation += material_worth[c][t];
    p.material_counts[c][t]++;
    if (t != pawn && t != king) p.material_counts[c][0] += piece_weights[t];
    if (t == king && p.king_square[c] == 64) p.king_square[c] = s;
    if (t == bishop || t == queen) p.bishops_queens |= 1ull << s;
    if (t == rook || t == queen) p.rooks_queens |= 1ull << s;
    p.TotalAllPieces++;
  }
  const PlyState& st = block->plies.ply_state[ply];
  if (st.enpassant_target) p.hash_key ^= enpassant_keys[st.enpassant_target];
  for (Color c = 0; c < 2; c++) {
    int status = st.castle_status[c] > 0 ? st.castle_status[c] : 0;
    if (!(status & 1)) p.hash_key ^= castle_keys[c][0];
    if (!(status & 2)) p.hash_key ^= castle_keys[c][1];
  }
  return p;
}

inline bool SamePosition(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets the block to the men (piece codes on their squares) with no castling rights and the
// en-passant target (0 for none) at plies 0 and 1.
inline void PlaceMen(SearchBlock* block, const PieceCode* codes, const Square* squares, int count,
                     int enpassant_target = 0) {
  std::memset(block->position.board, 0, sizeof block->position.board);
  for (int i = 0; i < count; i++) block->position.board[squares[i]] = codes[i];
  block->plies.ply_state[0] = PlyState{};
  block->plies.ply_state[0].enpassant_target = static_cast<uint8_t>(enpassant_target);
  block->position = RebuiltFromScratch(block, 0);
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->repetition.repetition_count[black] = block->repetition.repetition_count[white] = 0;
}

}  // namespace test_support
