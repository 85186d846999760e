// Test-only position set-up and a from-scratch rebuild to compare incremental state against.
#pragma once
#include <cstring>
#include <string>

#include "board/board.h"

namespace test_support {

// Every derived Position field recomputed from board[] and ply_state[ply].
inline Position RebuiltFromScratch(const SearchBlock* block, int ply) {
  Position p{};
  std::memcpy(p.board, block->position.board, sizeof p.board);
  // 64 is one past the last square and means no king; the scan below replaces it once, so with
  // several kings of a colour the lowest square is kept.
  p.king_square[black] = p.king_square[white] = 64;
  for (Square s = 0; s < 64; s++) {
    int code = p.board[s];
    if (!code) continue;
    Color c = code > 0 ? white : black;
    PieceType t = code > 0 ? code : -code;
    p.bitboards[c][t] |= 1ull << s;
    // Index 0 gathers all men of the colour, whatever their type.
    p.bitboards[c][0] |= 1ull << s;
    p.hash_key ^= piece_square_keys[c][t][s];
    if (t == pawn) p.pawn_hash_key ^= piece_square_keys[c][t][s];
    p.material_evaluation += material_worth[c][t];
    p.material_counts[c][t]++;
    // Slot 0 is a weighted sum over knights to queens, not a count of men.
    if (t != pawn && t != king) p.material_counts[c][0] += piece_weights[t];
    if (t == king && p.king_square[c] == 64) p.king_square[c] = s;
    if (t == bishop || t == queen) p.bishops_queens |= 1ull << s;
    if (t == rook || t == queen) p.rooks_queens |= 1ull << s;
    p.TotalAllPieces++;
  }
  const PlyState& st = block->ply_state[ply];
  if (st.enpassant_target) p.hash_key ^= enpassant_keys[st.enpassant_target];
  for (Color c = 0; c < 2; c++) {
    // A negative status counts as no rights; its raw bits would mislead, since -1 has both bits
    // set.
    int status = st.castle_status[c] > 0 ? st.castle_status[c] : 0;
    // Keys go in for missing rights: full rights on both sides add nothing, none at all adds four
    // keys.
    if (!(status & 1)) p.hash_key ^= castle_keys[c][0];
    if (!(status & 2)) p.hash_key ^= castle_keys[c][1];
  }
  return p;
}

// Compares raw bytes, so every field must match, including any padding.
inline bool SamePosition(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets the block from FEN text without the program's own parser; returns the side to move.
inline Color LoadFen(SearchBlock* block, const std::string& fen) {
  std::memset(&block->position, 0, sizeof block->position);
  std::memset(block->ply_state, 0, sizeof block->ply_state);
  block->repetition_count[black] = block->repetition_count[white] = 0;
  block->move_list_end[0] = 0;
  size_t i = 0;
  // FEN starts at a8, so the first man lands on index 7 * 8 + 0 = 56, and a1 is 0.
  int rank = 7, file = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    char ch = fen[i];
    if (ch == '/') {
      rank--;
      file = 0;
    } else if (ch >= '1' && ch <= '8') {
      file += ch - '0';
    } else {
      const char* letters = "pnbrqk";
      // Setting bit 0x20 folds capitals to lower case. 'N' is found at offset 1, giving type 2,
      // stored as 2 for white and -2 for 'n'. Only these six letters may occur here.
      const char* hit = std::strchr(letters, ch | 0x20);
      PieceType t = static_cast<PieceType>(hit - letters + 1);
      block->position.board[rank * 8 + file++] = static_cast<PieceCode>(ch >= 'a' ? -t : t);
    }
  }
  Color side = fen.compare(i + 1, 1, "w") == 0 ? white : black;
  // Steps over the blank, the side letter and the next blank to the castling field.
  i += 3;
  PlyState& st = block->ply_state[0];
  for (; i < fen.size() && fen[i] != ' '; i++) {
    switch (fen[i]) {
      case 'K': st.castle_status[white] |= 1; break;
      case 'Q': st.castle_status[white] |= 2; break;
      case 'k': st.castle_status[black] |= 1; break;
      case 'q': st.castle_status[black] |= 2; break;
    }
  }
  // For "e3" this gives (3 - 1) * 8 + 4 = 20; with "-" the target stays 0.
  if (i + 2 < fen.size() && fen[i + 1] != '-')
    st.enpassant_target = static_cast<uint8_t>((fen[i + 2] - '1') * 8 + (fen[i + 1] - 'a'));
  // Must follow the castling and en-passant parsing, because the hash key takes both from ply 0.
  block->position = RebuiltFromScratch(block, 0);
  block->ply_state[1] = block->ply_state[0];
  return side;
}

// Sets the block to the men (piece codes on their squares) with no castling rights and the
// en-passant target (0 for none) at plies 0 and 1.
inline void PlaceMen(SearchBlock* block, const PieceCode* codes, const Square* squares, int count,
                     int enpassant_target = 0) {
  // Clearing the board is enough, as the rebuild below replaces every other field.
  std::memset(block->position.board, 0, sizeof block->position.board);
  for (int i = 0; i < count; i++) block->position.board[squares[i]] = codes[i];
  block->ply_state[0] = PlyState{};
  block->ply_state[0].enpassant_target = static_cast<uint8_t>(enpassant_target);
  block->position = RebuiltFromScratch(block, 0);
  block->ply_state[1] = block->ply_state[0];
  block->repetition_count[black] = block->repetition_count[white] = 0;
}

}  // namespace test_support
