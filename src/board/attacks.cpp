/*
 * Answers questions about a position without changing it: which men are pinned, what a series of
 * captures on one square is worth, and whether a remembered move fits the board. The single-man
 * pin tests share one line test that looks outward from the man, while the test for all pinned men
 * looks outward from the king. The exchange count works on its own copy of the occupancy, and the
 * stored-move test hands castling to a helper that reads the rights of the given ply.
 */
#include "board/board.h"

// Kinds 1, 7, 8, 9: the lines through s; the king is the first man one way, an enemy slider
// moving along that line the first man the other way.
static int IsPinnedAlong(const SearchBlock* block, Color side, Square s, int kind, Color enemy) {
  // A slider lookup from s stops at the first man each way and includes him. With the king on e1,
  // s on e4, an enemy rook on e8 and nothing between, the file part of the lookup holds both e1
  // and e8, so the man is pinned. Any further man between hides one of the two.
  const Position& p = block->position;
  Bitboard occupied = Occupied(p);
  Bitboard reach, sliders;
  switch (kind) {
    case 1:
      reach = RookAttacks(s, occupied) & rank_mask[RankOf(s)];
      sliders = p.rooks_queens;
      break;
    case 8:
      reach = RookAttacks(s, occupied) & file_mask[FileOf(s)];
      sliders = p.rooks_queens;
      break;
    case 7:
      reach = BishopAttacks(s, occupied) & (ray_north_west[s] | ray_south_east[s]);
      sliders = p.bishops_queens;
      break;
    case 9:
      reach = BishopAttacks(s, occupied) & (ray_north_east[s] | ray_south_west[s]);
      sliders = p.bishops_queens;
      break;
    default:
      return 0;
  }
  return (reach & p.bitboards[side][king]) && (reach & sliders & p.bitboards[enemy][0]);
}

int IsPinnedToKing(const SearchBlock* block, Color side, Square s) {
  // A king_square above 63 means no king. The mask keeps the table index in range until the next
  // line rejects that case. The sign of d only tells the direction along the line, and
  // IsPinnedAlong looks both ways, so it is dropped.
  int d = directions[s][block->position.king_square[side] & 63];
  if (block->position.king_square[side] > 63 || d == 0) return 0;
  return IsPinnedAlong(block, side, s, d < 0 ? -d : d, side ^ 1);
}

Bitboard PinnedMen(const Position& p, Color side) {
  const Square k = p.king_square[side];
  const Bitboard them = p.bitboards[side ^ 1][0], occupied = Occupied(p);
  // Enemy sliders on a line through the king, seen from it through side's own men.
  Bitboard snipers = (BishopAttacks(k, them) & p.bishops_queens & them) | (RookAttacks(k, them) & p.rooks_queens & them);
  Bitboard pinned = 0;
  for (; snipers; snipers &= snipers - 1) {
    // The look from the king stops at the first enemy man, so only side's own men can stand
    // between. Clearing the lowest bit leaves zero when there is exactly one blocker; two men on
    // the line shield each other and neither is pinned.
    const Bitboard blockers = between[k][__builtin_ctzll(snipers)] & occupied;
    if (blockers && !(blockers & (blockers - 1))) pinned |= blockers;
  }
  return pinned & p.bitboards[side][0];
}

int IsPinnedOnLine(const SearchBlock* block, Color side, Square s, int line_kind, Color enemy) {
  // Kind 1, the rank, answers 0 here although IsPinnedAlong can handle it.
  if (line_kind != 7 && line_kind != 8 && line_kind != 9) return 0;
  return IsPinnedAlong(block, side, s, line_kind, enemy);
}

int ComputeStaticExchange(const SearchBlock* block, Square from, Square to, Color side) {
  const Position& p = block->position;
  const Bitboard occupied = Occupied(p);
  const int target = p.board[to] < 0 ? -p.board[to] : p.board[to];
  const int mover = p.board[from] < 0 ? -p.board[from] : p.board[from];
  Bitboard occ = occupied & clear_mask[from];
  // The sliders behind the first mover on its own lines join at once: looking through its
  // square finds them together with the direct attackers.
  const Bitboard diagonal_view = (mover == pawn || mover == bishop || mover == queen) ? occ : occupied;
  // A pawn counts in both views: it captures along a diagonal, but a push moves it along a file.
  const Bitboard straight_view = (mover == pawn || mover == rook || mover == queen) ? occ : occupied;
  // Sliders are looked up only where one stands on a line through to.
  const bool diagonal_sliders = (diagonal_lines[to] & p.bishops_queens) != 0;
  const bool straight_sliders = (straight_lines[to] & p.rooks_queens) != 0;
  // Pawn lookups run backwards: the squares a black pawn on to would attack are those from which
  // white pawns attack to.
  Bitboard attackers = (pawn_attacks[black][to] & p.bitboards[white][pawn]) |
                       (pawn_attacks[white][to] & p.bitboards[black][pawn]) |
                       (knight_attacks[to] & (p.bitboards[white][knight] | p.bitboards[black][knight])) |
                       (king_attacks[to] & (p.bitboards[white][king] | p.bitboards[black][king]));
  if (diagonal_sliders) attackers |= BishopAttacks(to, diagonal_view) & p.bishops_queens;
  if (straight_sliders) attackers |= RookAttacks(to, straight_view) & p.rooks_queens;
  // Drops the first mover, who has already left his square.
  attackers &= occ;
  int swap[32];
  // swap[n] is what the side making capture n has won if the exchange stops there. A rook taking a
  // pawn guarded by a pawn gives swap[0] = 100, then swap[1] = 500 - 100 = 400, and the final pass
  // returns -400.
  swap[0] = exchange_values[target];
  int at_risk = exchange_values[mover];
  Color c = side ^ 1;

  int n = 1;
  while (n < 32) {
    const Bitboard own = attackers & p.bitboards[c][0];
    if (!own) break;
    // The least valuable attacker of c; own holds at least one man, so some type has it.
    int type = pawn;
    Bitboard candidates;
    while (!(candidates = own & p.bitboards[c][type])) type++;
    occ &= clear_mask[FindLowestBit(candidates)];
    if (diagonal_sliders && (type == pawn || type == bishop || type == queen))
      attackers |= BishopAttacks(to, occ) & p.bishops_queens;
    if (straight_sliders && (type == rook || type == queen)) attackers |= RookAttacks(to, occ) & p.rooks_queens;
    // The slider sets come from the unchanged position and still hold men already used up; masking
    // with occ keeps them from capturing twice.
    attackers &= occ;
    swap[n] = at_risk - swap[n - 1];
    at_risk = exchange_values[type];
    n++;
    c ^= 1;
  }
  // Works back from the last capture. Either side may stop instead of recapturing, so each entry
  // becomes the smaller of itself and the negated next one.
  for (int i = n - 1; i > 0; i--) swap[i - 1] = -(-swap[i - 1] > swap[i] ? -swap[i - 1] : swap[i]);
  return swap[0];
}

static int CastlingIsPlayable(const SearchBlock* block, int ply, Color c, Square to) {
  const Position& p = block->position;
  int status = block->plies.ply_state[ply].castle_status[c];
  if (status <= 0) return 0;
  const CastleSquareSet& cs = CastleSquares[c];
  if (p.board[cs.king_home] != CodeOf(c, king)) return 0;
  // A right whose rook is no longer at home is dropped from the local copy only; the ply state
  // stays as it was.
  if (p.board[cs.king_rook_from] != CodeOf(c, rook)) status &= ~1;
  if (p.board[cs.queen_rook_from] != CodeOf(c, rook)) status &= ~2;
  Bitboard occupied = Occupied(p);
  Color enemy = c ^ 1;
  Square home = cs.king_home;
  if (to == cs.king_target_king_side) {
    if (!(status & 1)) return 0;
    if (occupied & (set_mask[home + 1] | set_mask[home + 2])) return 0;
    return !IsSquareAttacked(block, home, enemy) && !IsSquareAttacked(block, home + 1, enemy) &&
           !IsSquareAttacked(block, home + 2, enemy);
  }
  if (to == cs.king_target_queen_side) {
    if (!(status & 2)) return 0;
    // All three squares between king and rook must be empty, but only the king's own path is
    // tested for attack, so an attack on home - 3 does not prevent castling.
    if (occupied & (set_mask[home - 1] | set_mask[home - 2] | set_mask[home - 3])) return 0;
    return !IsSquareAttacked(block, home, enemy) && !IsSquareAttacked(block, home - 1, enemy) &&
           !IsSquareAttacked(block, home - 2, enemy);
  }
  return 0;
}

int VerifyStoredMove(const SearchBlock* block, int ply, Color c, MoveWord move) {
  const Position& p = block->position;
  Square from = MoveFrom(move), to = MoveTo(move);
  PieceType piece = MovePiece(move), captured = MoveCaptured(move);
  // Tests what may have changed since the move was stored: the mover, the men in between, the
  // captured man. Except in castling, it does not test whether the king ends up attacked.
  if (piece == none || p.board[from] != CodeOf(c, piece)) return 0;
  // A stored move onto one of the mover's own men is never playable.
  if (p.bitboards[c][0] & set_mask[to]) return 0;
  Bitboard occupied = Occupied(p);
  switch (piece) {
    case pawn: {
      int step = c == white ? 8 : -8;
      if (to - from == step) return p.board[to] == 0;
      if (to - from == 2 * step) return p.board[to] == 0 && p.board[from + step] == 0;
      if (captured == 0) return 0;
      // In an en-passant capture the target is empty and the captured pawn stands one rank behind
      // it. The range test must precede the board lookup.
      Square behind = to + CastleSquares[c].enpassant_offset;
      if (p.board[to] == 0 && behind >= 0 && behind < 64 && p.board[behind] == CodeOf(c ^ 1, pawn))
        return to == block->plies.ply_state[ply].enpassant_target && captured == pawn;
      break;
    }
    case knight:
      break;
    case bishop:
    case rook:
    case queen:
      if (between[from][to] & occupied) return 0;
      break;
    case king:
      if (to - from == 2 || from - to == 2) {
        if (from != CastleSquares[c].king_home) return 0;
        return CastlingIsPlayable(block, ply, c, to);
      }
      break;
    default:
      return 0;
  }
  // The stored capture must match the man now on to, with 0 for an empty square. A move that would
  // take a king is refused.
  int on_to = p.board[to] < 0 ? -p.board[to] : p.board[to];
  return captured == on_to && captured != king;
}
