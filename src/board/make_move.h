// Make and take back as inline bodies: ApplyMove and RetractMove are these, and a caller
// whose loop makes a move at every step (the move-path counter) may use them in place.
#pragma once
#include "board/board.h"

namespace make_parts {

// bitboards[c][0] holds all men of the colour and must change together with the board of the type.
// XOR serves for one square as well as for from and to together, and the same call undoes itself.
inline void ToggleMan(Position& p, Color c, PieceType t, Bitboard squares) {
  p.bitboards[c][t] ^= squares;
  p.bitboards[c][0] ^= squares;
}

// A rook leaving or taken on its corner takes that side's castling right (and its key) away.
inline void DropRookRight(Position& p, PlyState& next, Color c, Square corner) {
  // Zero and negative values both mean that no right is left. The test must come before the bit
  // tests, because a negative status such as -1 has both low bits set.
  if (next.castle_status[c] <= 0) return;
  // Bit 2 is the queen side with key 1, bit 1 the king side with key 0. A status of 3 that loses
  // the queen's rook becomes 1, and testing the bit first keeps a key from being toggled twice.
  if (corner == CastleSquares[c].queen_rook_from && (next.castle_status[c] & 2)) {
    next.castle_status[c] &= ~2;
    p.hash_key ^= castle_keys[c][1];
  } else if (corner == CastleSquares[c].king_rook_from && (next.castle_status[c] & 1)) {
    next.castle_status[c] &= ~1;
    p.hash_key ^= castle_keys[c][0];
  }
}

// The rook of a castling whose king goes to king_to: its squares, its men toggled (the same
// both ways).
struct RookHop {
  Square from, to;
};
// The hash key and the square array are left to the caller, because making a move updates the key
// step by step while taking back restores it whole.
inline RookHop ToggleCastlingRook(Position& p, Color c, Square king_to) {
  const CastleSquareSet& cs = CastleSquares[c];
  const bool king_side = king_to == cs.king_target_king_side;
  const RookHop hop{king_side ? cs.king_rook_from : cs.queen_rook_from, king_side ? cs.king_rook_to : cs.queen_rook_to};
  const Bitboard squares = set_mask[hop.from] | set_mask[hop.to];
  p.rooks_queens ^= squares;
  ToggleMan(p, c, rook, squares);
  return hop;
}

}  // namespace make_parts

// The bodies are made once for each colour, so that every table row of the mover and of the
// other side is a fixed offset.
template <Color c>
[[gnu::always_inline]] inline void ApplyMoveOf(SearchBlock* block, int ply, MoveWord move) {
  Position& p = block->position;
  constexpr Color e = c ^ 1;
  const Square from = MoveFrom(move), to = MoveTo(move);
  const PieceType piece = MovePiece(move), captured = MoveCaptured(move), promote = MovePromote(move);

  // The key stored is that of the position before the move. Taking back only lowers the count, so
  // moves must be retracted in the reverse order of making.
  block->repetition.repetition_keys[c][block->repetition.repetition_count[c]++] = p.hash_key;
  PlyState& next = block->plies.ply_state[ply + 1];
  // All state changes go into this copy. Entry ply stays as it was, which is why taking back has
  // no castling, en passant or 50-move values to restore.
  next = block->plies.ply_state[ply];
  block->plies.ply_hash_keys[ply] = p.hash_key;
  block->plies.ply_pawn_hash_keys[ply] = p.pawn_hash_key;
  // An en passant chance lasts for one move, so the old target leaves the key here whatever is
  // played. Zero stands for no target.
  if (next.enpassant_target) {
    p.hash_key ^= enpassant_keys[next.enpassant_target];
    next.enpassant_target = 0;
  }
  if (next.rule50_count < kHighestRule50Count) next.rule50_count++;

  const Bitboard from_to = set_mask[from] | set_mask[to];
  make_parts::ToggleMan(p, c, piece, from_to);
  p.hash_key ^= piece_square_keys[c][piece][from] ^ piece_square_keys[c][piece][to];
  // This must be read before the mover's code overwrites it: an empty target with a pawn as
  // captured man is what marks an en passant capture.
  const PieceCode was_on_to = p.board[to];
  p.board[from] = 0;
  p.board[to] = CodeOf(c, piece);

  switch (piece) {
    case pawn:
      p.pawn_hash_key ^= piece_square_keys[c][pawn][from] ^ piece_square_keys[c][pawn][to];
      next.rule50_count = 0;
      if (captured == pawn && was_on_to == 0) {
        // The pawn taken stands behind the target square: for White moving to 44 it is on 36. The
        // early return below keeps the general capture code from removing a man on 'to' as well.
        const Square x = to + CastleSquares[c].enpassant_offset;
        make_parts::ToggleMan(p, e, pawn, set_mask[x]);
        p.hash_key ^= piece_square_keys[e][pawn][x];
        p.pawn_hash_key ^= piece_square_keys[e][pawn][x];
        p.board[x] = 0;
        p.material_evaluation -= material_worth[e][pawn];
        p.material_counts[e][pawn]--;
        p.TotalAllPieces--;
        return;
      }
      // The code above has already moved the pawn to 'to', so here it is exchanged for the new
      // piece. The board of all men stays untouched, since its bit is right for both. Pawns have
      // no share in material_counts[c][0], so only the new piece's weight is added.
      if (promote) {
        p.material_counts[c][pawn]--;
        p.material_evaluation -= material_worth[c][pawn];
        p.bitboards[c][pawn] ^= set_mask[to];
        p.pawn_hash_key ^= piece_square_keys[c][pawn][to];
        p.hash_key ^= piece_square_keys[c][pawn][to] ^ piece_square_keys[c][promote][to];
        p.board[to] = CodeOf(c, promote);
        p.material_counts[c][0] += piece_weights[promote];
        p.material_counts[c][promote]++;
        p.material_evaluation += material_worth[c][promote];
        p.bitboards[c][promote] |= set_mask[to];
        if (promote == bishop || promote == queen) p.bishops_queens |= set_mask[to];
        if (promote == rook || promote == queen) p.rooks_queens |= set_mask[to];
      } else if (to - from == 16 || from - to == 16) {
        // The target is recorded only if an enemy pawn stands beside the arrival square. Otherwise
        // the key stays free of it, and the position matches the same one reached by single steps.
        if (beside_masks[to] & p.bitboards[e][pawn]) {
          const Square target = to + CastleSquares[c].enpassant_offset;
          next.enpassant_target = static_cast<uint8_t>(target);
          p.hash_key ^= enpassant_keys[target];
        }
      }
      break;
    case knight:
      break;
    case bishop:
      // This clears and sets instead of using XOR, because a captured bishop or queen may already
      // have the bit of 'to' set, and XOR would switch it off.
      p.bishops_queens = (p.bishops_queens & clear_mask[from]) | set_mask[to];
      break;
    case rook:
      p.rooks_queens = (p.rooks_queens & clear_mask[from]) | set_mask[to];
      make_parts::DropRookRight(p, next, c, from);
      break;
    case queen:
      p.bishops_queens = (p.bishops_queens & clear_mask[from]) | set_mask[to];
      p.rooks_queens = (p.rooks_queens & clear_mask[from]) | set_mask[to];
      break;
    case king:
      p.king_square[c] = to;
      if (next.castle_status[c] > 0) {
        if (next.castle_status[c] & 2) p.hash_key ^= castle_keys[c][1];
        if (next.castle_status[c] & 1) p.hash_key ^= castle_keys[c][0];
        if (to - from != 2 && from - to != 2) {
          next.castle_status[c] = 0;
        } else {
          // A castling is recorded as minus the ply, for instance -5 at ply 5. Later tests for
          // rights ask for a value above zero, so it counts as no rights.
          next.castle_status[c] = static_cast<int8_t>(-ply);
          const make_parts::RookHop hop = make_parts::ToggleCastlingRook(p, c, to);
          p.hash_key ^= piece_square_keys[c][rook][hop.from] ^ piece_square_keys[c][rook][hop.to];
          p.board[hop.from] = 0;
          p.board[hop.to] = CodeOf(c, rook);
        }
      }
      break;
  }

  if (captured) {
    next.rule50_count = 0;
    p.TotalAllPieces--;
    p.hash_key ^= piece_square_keys[e][captured][to];
    make_parts::ToggleMan(p, e, captured, set_mask[to]);
    p.material_evaluation -= material_worth[e][captured];
    p.material_counts[e][captured]--;
    if (captured != pawn) p.material_counts[e][0] -= piece_weights[captured];
    // The mover is the man now standing on 'to', and its bits in the shared slider boards must
    // survive. A queen taking a rook keeps the bit in rooks_queens, while a bishop taking a rook
    // clears it.
    const PieceType mover = promote ? promote : piece;
    switch (captured) {
      case pawn:
        p.pawn_hash_key ^= piece_square_keys[e][pawn][to];
        break;
      case bishop:
        if (mover != bishop && mover != queen) p.bishops_queens &= clear_mask[to];
        break;
      case rook:
        if (mover != rook && mover != queen) p.rooks_queens &= clear_mask[to];
        make_parts::DropRookRight(p, next, e, to);
        break;
      case queen:
        if (mover != queen) {
          if (mover != rook) p.rooks_queens &= clear_mask[to];
          if (mover != bishop) p.bishops_queens &= clear_mask[to];
        }
        break;
      default:
        break;
    }
  }
}

template <Color c>
[[gnu::always_inline]] inline void RetractMoveOf(SearchBlock* block, int ply, MoveWord move) {
  Position& p = block->position;
  constexpr Color e = c ^ 1;
  const Square from = MoveFrom(move), to = MoveTo(move);
  const PieceType piece = MovePiece(move), captured = MoveCaptured(move), promote = MovePromote(move);

  // Both keys come back from the entries saved when the move was made, so nothing below needs to
  // touch them. The ply and move must be those given to the matching ApplyMove.
  p.hash_key = block->plies.ply_hash_keys[ply];
  p.pawn_hash_key = block->plies.ply_pawn_hash_keys[ply];
  block->repetition.repetition_count[c]--;

  const Bitboard from_to = set_mask[from] | set_mask[to];
  make_parts::ToggleMan(p, c, piece, from_to);
  p.board[to] = 0;
  p.board[from] = CodeOf(c, piece);

  switch (piece) {
    case pawn:
      // The board no longer shows what stood on 'to', so the unchanged state of this ply tells the
      // en passant capture apart. An ordinary capture cannot land there, as the target square was
      // empty.
      if (captured == pawn && to == block->plies.ply_state[ply].enpassant_target) {
        const Square x = to + CastleSquares[c].enpassant_offset;
        make_parts::ToggleMan(p, e, pawn, set_mask[x]);
        p.board[x] = CodeOf(e, pawn);
        p.material_evaluation += material_worth[e][pawn];
        p.material_counts[e][pawn]++;
        p.TotalAllPieces++;
        return;
      }
      if (promote) {
        // The pawn toggle above put a pawn back on 'to'; the promoted piece stood there instead.
        p.material_counts[c][pawn]++;
        p.bitboards[c][pawn] &= clear_mask[to];
        p.bitboards[c][0] &= clear_mask[to];
        p.bitboards[c][promote] &= clear_mask[to];
        p.material_evaluation += material_worth[c][pawn] - material_worth[c][promote];
        p.material_counts[c][0] -= piece_weights[promote];
        p.material_counts[c][promote]--;
        if (promote == bishop || promote == queen) p.bishops_queens &= clear_mask[to];
        if (promote == rook || promote == queen) p.rooks_queens &= clear_mask[to];
      }
      break;
    case bishop:
      p.bishops_queens ^= from_to;
      break;
    case rook:
      p.rooks_queens ^= from_to;
      break;
    case queen:
      p.bishops_queens ^= from_to;
      p.rooks_queens ^= from_to;
      break;
    case king:
      p.king_square[c] = from;
      // A king step of two squares is enough to recognise castling, so the rights need not be
      // consulted. The rook toggle is the same one that made the move.
      if (to - from == 2 || from - to == 2) {
        const make_parts::RookHop hop = make_parts::ToggleCastlingRook(p, c, to);
        p.board[hop.to] = 0;
        p.board[hop.from] = CodeOf(c, rook);
      }
      break;
    default:
      break;
  }

  if (captured) {
    p.TotalAllPieces++;
    make_parts::ToggleMan(p, e, captured, set_mask[to]);
    p.material_evaluation += material_worth[e][captured];
    p.board[to] = CodeOf(e, captured);
    p.material_counts[e][captured]++;
    if (captured != pawn) p.material_counts[e][0] += piece_weights[captured];
    // The captured slider is added only after the switch has lifted the mover's bit from 'to'. In
    // the other order, the XOR for a bishop taking a bishop would wipe it out.
    if (captured == bishop || captured == queen) p.bishops_queens |= set_mask[to];
    if (captured == rook || captured == queen) p.rooks_queens |= set_mask[to];
  }
}

// The colour is tested once here, and the chosen body then works with it as a constant.
[[gnu::always_inline]] inline void ApplyMoveInline(SearchBlock* block, int ply, MoveWord move, Color c) {
  if (c == white) ApplyMoveOf<white>(block, ply, move);
  else ApplyMoveOf<black>(block, ply, move);
}

[[gnu::always_inline]] inline void RetractMoveInline(SearchBlock* block, int ply, MoveWord move, Color c) {
  if (c == white) RetractMoveOf<white>(block, ply, move);
  else RetractMoveOf<black>(block, ply, move);
}
