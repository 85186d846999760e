/*
 * Generates moves for one side straight from the bitboards, in four groups: captures with queen
 * promotions, quiet moves with the lesser promotions, answers to check, and quiet moves that give
 * check. Each group is a template over the colour, and the functions at the end choose the
 * instance at run time. Moves are written from the given list pointer onward and the new end is
 * returned, so calls can be chained and an unchanged pointer means no moves. Captures and quiet
 * moves may leave the own king attacked, so their callers must test that. The position is only
 * read here.
 */
#include "board/board.h"

namespace {

// White takes the highest square first, Black the lowest, so the most advanced man comes first.
template <Color c>
inline Square Next(Bitboard set) {
  // The set must not be empty, as both bit-scan builtins are undefined for zero. The loops
  // therefore test the set before each call.
  if constexpr (c == white) return 63 - __builtin_clzll(set);
  else return __builtin_ctzll(set);
}

template <Color c>
inline Bitboard Drop(Bitboard set, Square s) {
  // For Black s is ignored and the lowest bit is cleared, so this is only right for the square
  // that Next has just returned.
  if constexpr (c == white) return set ^ (1ull << s);
  else return set & (set - 1);
}

// What the targets of a generator may hold: the other side's men or empty squares, or only
// empty squares (then no man taken is looked up). The other side's codes have one sign, so a
// man's type is its code, or minus it, without a test.
enum class Onto { enemy, empty };

template <Color c, Onto onto = Onto::enemy>
inline PieceType TakenOn(const Position& p, Square s) {
  if constexpr (onto == Onto::empty) return none;
  else if constexpr (c == white) return -p.board[s];
  else return p.board[s];
}

template <Color c, Onto onto = Onto::enemy>
inline MoveWord* AddTargets(const Position& p, MoveWord* list, Square from, PieceType piece, Bitboard targets) {
  // The part common to all targets is built once, with 0 as the target. The shifts below, 6 for
  // the target and 15 for the captured man, must agree with the layout of MakeMoveWord.
  MoveWord base = MakeMoveWord(from, 0, piece);
  while (targets) {
    Square to = Next<c>(targets);
    targets = Drop<c>(targets, to);
    *list++ = base | (static_cast<MoveWord>(to) << 6) | (static_cast<MoveWord>(TakenOn<c, onto>(p, to)) << 15);
  }
  return list;
}

// The piece type is fixed for each use, so that the loop over the men holds no test of it.
template <Color c, PieceType piece, Onto onto = Onto::enemy>
inline MoveWord* AddMovesOf(const Position& p, MoveWord* list, Bitboard men, Bitboard occupied, Bitboard allowed) {
  while (men) {
    Square from = Next<c>(men);
    men = Drop<c>(men, from);
    Bitboard reach;
    if constexpr (piece == knight) reach = knight_attacks[from];
    else if constexpr (piece == bishop) reach = BishopAttacks(from, occupied);
    else if constexpr (piece == rook) reach = RookAttacks(from, occupied);
    else if constexpr (piece == queen) reach = QueenAttacks(from, occupied);
    else reach = king_attacks[from];
    list = AddTargets<c, onto>(p, list, from, piece, reach & allowed);
  }
  return list;
}

template <Color c, PieceType piece, Onto onto = Onto::enemy>
inline MoveWord* AddPieceMoves(const Position& p, MoveWord* list, Bitboard occupied, Bitboard allowed) {
  return AddMovesOf<c, piece, onto>(p, list, p.bitboards[c][piece], occupied, allowed);
}

// The moves of every man but the pawns, knights to king.
template <Color c, Onto onto = Onto::enemy>
inline MoveWord* AddEveryPieceMoves(const Position& p, MoveWord* list, Bitboard occupied, Bitboard allowed) {
  list = AddPieceMoves<c, knight, onto>(p, list, occupied, allowed);
  list = AddPieceMoves<c, bishop, onto>(p, list, occupied, allowed);
  list = AddPieceMoves<c, rook, onto>(p, list, occupied, allowed);
  list = AddPieceMoves<c, queen, onto>(p, list, occupied, allowed);
  return AddPieceMoves<c, king, onto>(p, list, occupied, allowed);
}

template <Color c>
inline Bitboard PawnForward(Bitboard set, int steps) {
  if constexpr (c == white) return set << (8 * steps);
  else return set >> (8 * steps);
}

// Pawn capture shifts: toward file a first, then toward file h.
template <Color c>
inline Bitboard CaptureTowardA(Bitboard pawns) {
  // Pawns on the edge file are removed before the shift, or they would wrap round the board: a
  // white pawn on 8 would reach 15, at the far end of its own rank.
  if constexpr (c == white) return (pawns & not_file_a) << 7;
  else return (pawns & not_file_a) >> 9;
}
template <Color c>
inline Bitboard CaptureTowardH(Bitboard pawns) {
  if constexpr (c == white) return (pawns & not_file_h) << 9;
  else return (pawns & not_file_h) >> 7;
}
// These offsets are target minus origin and must match the shifts above. A white pawn from 12
// capturing toward file a lands on 19, and 19 - 7 gives 12 again.
template <Color c>
constexpr int kTowardA = c == white ? 7 : -9;
template <Color c>
constexpr int kTowardH = c == white ? 9 : -7;
template <Color c>
constexpr int kForward = c == white ? 8 : -8;
template <Color c>
constexpr Bitboard kLastRank = c == white ? 0xFF00000000000000ull : 0xFFull;

template <Color c, Onto onto = Onto::enemy>
inline MoveWord* AddPawnMoves(const Position& p, MoveWord* list, Bitboard targets, int offset,
                              PieceType first_promotion, PieceType last_promotion, bool promote_on_last) {
  while (targets) {
    Square to = Next<c>(targets);
    targets = Drop<c>(targets, to);
    Square from = to - offset;
    PieceType captured = TakenOn<c, onto>(p, to);
    if (promote_on_last && (kLastRank<c> & (1ull << to))) {
      // Both ends are included and the type counts down, so rook and knight as limits give rook,
      // bishop and knight. Callers that pass promote_on_last as false can give dummy limits.
      for (PieceType q = first_promotion; q >= last_promotion; q--)
        *list++ = MakeMoveWord(from, to, pawn, captured, q);
    } else {
      *list++ = MakeMoveWord(from, to, pawn, captured);
    }
  }
  return list;
}

template <Color c>
MoveWord* Captures(SearchBlock* block, int ply, MoveWord* list) {
  const Position& p = block->position;
  Bitboard occupied = Occupied(p);
  Bitboard enemy = p.bitboards[c ^ 1][0];
  list = AddEveryPieceMoves<c>(p, list, occupied, enemy);

  // Push promotions, lowest target first for both colours.
  Bitboard pushes = PawnForward<c>(p.bitboards[c][pawn], 1) & ~occupied & kLastRank<c>;
  while (pushes) {
    Square to = __builtin_ctzll(pushes);
    pushes &= pushes - 1;
    *list++ = MakeMoveWord(to - kForward<c>, to, pawn, 0, queen);
  }

  Bitboard pawn_targets = enemy;
  int ep = block->plies.ply_state[ply].enpassant_target;
  // The en passant square is empty, so TakenOn gives 0 there and the loop below writes pawn as the
  // captured man instead. ApplyMove relies on that pairing of a captured pawn with an empty
  // target.
  if (ep) pawn_targets |= set_mask[ep];
  Bitboard pawns = p.bitboards[c][pawn];
  for (int pass = 0; pass < 2; pass++) {
    int offset = pass == 0 ? kTowardA<c> : kTowardH<c>;
    Bitboard targets = (pass == 0 ? CaptureTowardA<c>(pawns) : CaptureTowardH<c>(pawns)) & pawn_targets;
    while (targets) {
      Square to = Next<c>(targets);
      targets = Drop<c>(targets, to);
      PieceType captured = TakenOn<c>(p, to);
      // Only the queen is offered here. The rook, bishop and knight promotions by capture come
      // from QuietMoves, so a caller needs both lists to have every promotion.
      if (kLastRank<c> & (1ull << to)) *list++ = MakeMoveWord(to - offset, to, pawn, captured, queen);
      else *list++ = MakeMoveWord(to - offset, to, pawn, captured ? captured : pawn);
    }
  }
  return list;
}

template <Color c>
MoveWord* QuietMoves(SearchBlock* block, int ply, MoveWord* list) {
  const Position& p = block->position;
  Bitboard occupied = Occupied(p);
  Bitboard empty = ~occupied;
  int status = block->plies.ply_state[ply].castle_status[c];
  // Rights are only used while king and rook stand at home: a set-up or mirrored position
  // may keep rights that its men no longer back.
  if (status > 0 && p.board[CastleSquares[c].king_home] == CodeOf(c, king)) {
    Square home = CastleSquares[c].king_home;
    // Only the local copy of the rights is reduced; the stored state and its hash key stay as they
    // are.
    if (p.board[CastleSquares[c].king_rook_from] != CodeOf(c, rook)) status &= ~1;
    if (p.board[CastleSquares[c].queen_rook_from] != CodeOf(c, rook)) status &= ~2;
    Color enemy = c ^ 1;
    // The king may not castle out of check, across an attacked square or onto one, so all three
    // squares are tested before the move is added.
    if ((status & 1) && !(occupied & (set_mask[home + 1] | set_mask[home + 2])) &&
        !IsSquareAttacked(block, home, enemy) && !IsSquareAttacked(block, home + 1, enemy) &&
        !IsSquareAttacked(block, home + 2, enemy))
      *list++ = MakeMoveWord(home, home + 2, king);
    // The third square must be empty for the rook to pass, but it may be attacked, because the
    // king does not cross it.
    if ((status & 2) && !(occupied & (set_mask[home - 1] | set_mask[home - 2] | set_mask[home - 3])) &&
        !IsSquareAttacked(block, home, enemy) && !IsSquareAttacked(block, home - 1, enemy) &&
        !IsSquareAttacked(block, home - 2, enemy))
      *list++ = MakeMoveWord(home, home - 2, king);
  }
  list = AddEveryPieceMoves<c, Onto::empty>(p, list, occupied, empty);

  Bitboard single = PawnForward<c>(p.bitboards[c][pawn], 1) & empty;
  // A double step starts from the single steps that landed on an empty square, so a blocked pawn
  // cannot jump. For White, a pawn on 12 passes 20 and arrives on 28.
  Bitboard doubles = PawnForward<c>(single & second_step_ranks[c], 1) & empty;
  list = AddPawnMoves<c, Onto::empty>(p, list, doubles, 2 * kForward<c>, 0, 1, false);
  list = AddPawnMoves<c, Onto::empty>(p, list, single, kForward<c>, rook, knight, true);

  // These captures on the last rank complete the promotions for which Captures wrote only the
  // queen.
  Bitboard enemy_last = p.bitboards[c ^ 1][0] & kLastRank<c>;
  Bitboard pawns = p.bitboards[c][pawn];
  list = AddPawnMoves<c>(p, list, CaptureTowardA<c>(pawns) & enemy_last, kTowardA<c>, rook, knight, true);
  list = AddPawnMoves<c>(p, list, CaptureTowardH<c>(pawns) & enemy_last, kTowardH<c>, rook, knight, true);
  return list;
}

template <Color c>
MoveWord* Evasions(SearchBlock* block, int ply, MoveWord* list) {
  const Position& p = block->position;
  constexpr Color e = c ^ 1;
  const Bitboard* them = p.bitboards[e];
  Bitboard occupied = Occupied(p);
  Square k = p.king_square[c];
  // Pawn attacks are mirrored: the squares a pawn of the own colour would attack from k are those
  // from which an enemy pawn attacks k.
  Bitboard pawn_checkers = pawn_attacks[c][k] & them[pawn];
  Bitboard checkers = pawn_checkers | (knight_attacks[k] & them[knight]) |
                      (BishopAttacks(k, occupied) & p.bishops_queens & them[0]) |
                      (RookAttacks(k, occupied) & p.rooks_queens & them[0]) | (king_attacks[k] & them[king]);
  int checker_count = 0, lines[2] = {0, 0};
  Square checker = 64;
  for (Bitboard set = checkers; set && checker_count < 2; set &= set - 1) {
    Square s = __builtin_ctzll(set);
    if (checker_count == 0) checker = s;
    // A pawn's check does not run on beyond the king, so it gets no line and the king may step
    // straight back from it.
    lines[checker_count++] = (pawn_checkers & set_mask[s]) ? 0 : directions[k][s];
  }
  if (checkers & (checkers - 1)) checker_count = 2;

  // King moves first; a slider is looked up only when one stands on a line through the square.
  const Bitboard diagonal_sliders = p.bishops_queens & them[0], straight_sliders = p.rooks_queens & them[0];
  for (Bitboard targets = king_attacks[k] & ~p.bitboards[c][0]; targets;) {
    Square to = Next<c>(targets);
    targets = Drop<c>(targets, to);
    int line = directions[to][k];
    // The king still stands in occupied and would hide a slider from the square behind him. With a
    // rook on 60 checking a king on 12, a lookup from 4 stops at 12, so a step straight back along
    // the line is ruled out here.
    if ((lines[0] && line == lines[0]) || (lines[1] && line == lines[1])) continue;
    if (pawn_attacks[c][to] & them[pawn]) continue;
    if (knight_attacks[to] & them[knight]) continue;
    if ((diagonal_lines[to] & diagonal_sliders) && (BishopAttacks(to, occupied) & diagonal_sliders)) continue;
    if ((straight_lines[to] & straight_sliders) && (RookAttacks(to, occupied) & straight_sliders)) continue;
    if (king_attacks[to] & them[king]) continue;
    *list++ = MakeMoveWord(k, to, king, TakenOn<c>(p, to));
  }
  // With two checkers only the king can help, as no single capture or block answers both. With no
  // checker the list also ends here with king moves alone.
  if (checker_count != 1) return list;

  Bitboard target_set = set_mask[checker] | them[king];
  // A line check can also be met by a block, so the squares between king and checker join the
  // checker's own square.
  if (lines[0]) target_set |= between[k][checker];
  const Bitboard pinned = PinnedMen(p, c);

  for (PieceType piece = knight; piece <= queen; piece++) {
    for (Bitboard men = p.bitboards[c][piece]; men;) {
      Square from = Next<c>(men);
      men = Drop<c>(men, from);
      // A pinned man cannot answer a check by another man: it must stay on its pin line, which
      // shares only the king's square with the line of the check.
      if (pinned & set_mask[from]) continue;
      Bitboard reach = piece == knight   ? knight_attacks[from]
                       : piece == bishop ? BishopAttacks(from, occupied)
                       : piece == rook   ? RookAttacks(from, occupied)
                                         : QueenAttacks(from, occupied);
      list = AddTargets<c>(p, list, from, piece, reach & target_set);
    }
  }

  Bitboard pawns = p.bitboards[c][pawn] & ~pinned;
  Bitboard empty = ~occupied;
  // Single steps are not yet cut down to target_set, because the first half of a double step may
  // miss the blocking square that the second half reaches.
  Bitboard single = PawnForward<c>(pawns, 1) & empty;
  Bitboard doubles = PawnForward<c>(single & second_step_ranks[c], 1) & empty & target_set;
  list = AddPawnMoves<c, Onto::empty>(p, list, doubles, 2 * kForward<c>, 0, 1, false);
  list = AddPawnMoves<c, Onto::empty>(p, list, single & target_set, kForward<c>, queen, knight, true);

  Bitboard capture_set = target_set;
  int ep = block->plies.ply_state[ply].enpassant_target;
  Bitboard ep_bit = ep ? set_mask[ep] : 0;
  // Capturing en passant removes a checker that is not on the target square: with ep 44 for White
  // the checking pawn is on 36. The bit is added just when that pawn is the checker.
  if (ep && checker == ep + CastleSquares[c].enpassant_offset) capture_set |= ep_bit;
  // Pawns cannot capture onto an empty blocking square, so only enemy men remain, plus the en
  // passant square if it was added above or itself blocks the line.
  capture_set &= them[0] | ep_bit;
  for (int pass = 0; pass < 2; pass++) {
    int offset = pass == 0 ? kTowardA<c> : kTowardH<c>;
    Bitboard targets = (pass == 0 ? CaptureTowardA<c>(pawns) : CaptureTowardH<c>(pawns)) & capture_set;
    while (targets) {
      Square to = Next<c>(targets);
      targets = Drop<c>(targets, to);
      PieceType captured = TakenOn<c>(p, to);
      if (kLastRank<c> & (1ull << to)) {
        for (PieceType q = queen; q >= knight; q--) *list++ = MakeMoveWord(to - offset, to, pawn, captured, q);
      } else {
        *list++ = MakeMoveWord(to - offset, to, pawn, captured ? captured : pawn);
      }
    }
  }
  return list;
}

template <Color c>
inline MoveWord* AddPawnStepChecks(MoveWord* list, Bitboard pawns, Bitboard empty) {
  Bitboard steps = PawnForward<c>(pawns, 1) & empty;
  while (steps) {
    Square to = Next<c>(steps);
    steps = Drop<c>(steps, to);
    PieceType promote = (kLastRank<c> & (1ull << to)) ? queen : 0;
    *list++ = MakeMoveWord(to - kForward<c>, to, pawn, 0, promote);
  }
  return list;
}

// Drops the candidates on each ray from s that has no hidden attacker behind them.
inline Bitboard KeepUncovering(Bitboard candidates, Bitboard hidden, Square s, const Bitboard* const* rays) {
  // A man on a ray without an own slider behind it uncovers nothing when it moves, so that whole
  // ray is removed from the candidates.
  for (int r = 0; r < 4; r++)
    if (!(rays[r][s] & hidden)) candidates &= ~rays[r][s];
  return candidates;
}

template <Color c>
MoveWord* CheckingMoves(SearchBlock* block, MoveWord* list) {
  const Position& p = block->position;
  constexpr Color e = c ^ 1;
  const Bitboard* us = p.bitboards[c];
  Bitboard occupied = Occupied(p);
  Bitboard empty = ~occupied;
  Square s = p.king_square[e];
  // Seen from the enemy king, these are the squares from which a bishop or queen would check. The
  // rook set below works likewise, and direct checks are moves onto these squares.
  Bitboard king_diagonals = BishopAttacks(s, occupied);
  Bitboard king_lines = RookAttacks(s, occupied);

  list = AddPieceMoves<c, knight, Onto::empty>(p, list, occupied, knight_attacks[s] & empty);
  list = AddPieceMoves<c, bishop, Onto::empty>(p, list, occupied, king_diagonals & empty);
  list = AddPieceMoves<c, rook, Onto::empty>(p, list, occupied, king_lines & empty);
  list = AddPieceMoves<c, queen, Onto::empty>(p, list, occupied, (king_diagonals | king_lines) & empty);
  list = AddPawnMoves<c, Onto::empty>(p, list, PawnForward<c>(us[pawn], 1) & empty & pawn_attacks[e][s],
                                      kForward<c>, 0, 1, false);

  static const Bitboard* const kDiagonalRays[4] = {ray_north_east, ray_north_west, ray_south_east, ray_south_west};
  static const Bitboard* const kOrthogonalRays[4] = {ray_north, ray_south, ray_east, ray_west};

  // Own men standing first on a diagonal may uncover a check. Bishops and queens are left out,
  // since on that square they would attack the king already.
  Bitboard candidates = king_diagonals & (us[knight] | us[rook] | us[pawn]);
  if (candidates) {
    // Looking again with the candidates lifted off shows the sliders behind them. With the enemy
    // king on 60, a knight on 42 and a bishop on 24, the bishop appears once the knight is gone.
    Bitboard hidden = BishopAttacks(s, occupied & ~candidates) & us[0] & p.bishops_queens;
    candidates = KeepUncovering(candidates, hidden, s, kDiagonalRays);
    // Landing squares that check directly are excluded, because those moves were added above and
    // would be listed twice. The rook and bishop calls below use the same kind of mask.
    list = AddMovesOf<c, knight, Onto::empty>(p, list, candidates & us[knight], occupied,
                                      empty & ~knight_attacks[s]);
    list = AddMovesOf<c, rook, Onto::empty>(p, list, candidates & us[rook], occupied, empty & ~king_lines);
    list = AddPawnStepChecks<c>(list, candidates & us[pawn], empty);
  }

  // A pawn counts only on the king's rank, because a step forward on his file would stay on the
  // line and uncover nothing.
  candidates = king_lines & (us[knight] | us[bishop] | (us[pawn] & rank_mask[RankOf(s)]));
  if (candidates) {
    Bitboard hidden = RookAttacks(s, occupied & ~candidates) & us[0] & p.rooks_queens;
    candidates = KeepUncovering(candidates, hidden, s, kOrthogonalRays);
    list = AddMovesOf<c, knight, Onto::empty>(p, list, candidates & us[knight], occupied,
                                      empty & ~knight_attacks[s]);
    list = AddMovesOf<c, bishop, Onto::empty>(p, list, candidates & us[bishop], occupied, empty & ~king_diagonals);
    list = AddPawnStepChecks<c>(list, candidates & us[pawn], empty);
  }
  return list;
}

}  // namespace

MoveWord* CollectCaptures(SearchBlock* block, int ply, Color side, MoveWord* list) {
  return side == white ? Captures<white>(block, ply, list) : Captures<black>(block, ply, list);
}

MoveWord* CollectQuietMoves(SearchBlock* block, int ply, Color side, MoveWord* list) {
  return side == white ? QuietMoves<white>(block, ply, list) : QuietMoves<black>(block, ply, list);
}

MoveWord* CollectEvasions(SearchBlock* block, int ply, Color side, MoveWord* list) {
  return side == white ? Evasions<white>(block, ply, list) : Evasions<black>(block, ply, list);
}

// No ply is taken because castling and en passant, which need the ply state, are not generated
// here. Pawn double steps are not produced either, so the list does not hold every quiet check.
MoveWord* CollectCheckingMoves(SearchBlock* block, Color side, MoveWord* list) {
  return side == white ? CheckingMoves<white>(block, list) : CheckingMoves<black>(block, list);
}
