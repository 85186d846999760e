// Passed pawns, and the races of endings in which one side has no pieces.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

inline Bitboard Bit(Square s) { return Bitboard{1} << s; }

// The side's most advanced pawn on the file (the file must hold one).
inline Square FrontPawn(const Position& position, Color s, int file) {
  // Square numbers grow by 8 per rank, so on one file the highest bit is White's foremost pawn and
  // the lowest is Black's.
  const Bitboard on_file = position.bitboards[s][pawn] & file_mask[file];
  return s == white ? FindHighestBit(on_file) : FindLowestBit(on_file);
}

inline int RelativeRank(Color s, Square q) { return s == white ? RankOf(q) : 7 - RankOf(q); }

inline void AddForSide(int32_t& accumulator, Color s, int value) { accumulator += s == white ? value : -value; }

// King and pawns against a bare king: 1 when the king escorts one of the pawns home.
int KingEscortsPawn(const Position& position, Color d, Color side_to_move) {
  const Color e = d ^ 1;
  const Square own_king = position.king_square[d], enemy_king = position.king_square[e];
  const int king_rank = RelativeRank(d, own_king);
  for (Bitboard rest = position.bitboards[d][pawn]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    const int pawn_rank = RelativeRank(d, q);
    // A king level with the pawn or behind it never counts as an escort.
    if (king_rank <= pawn_rank) continue;
    const int file = FileOf(q);
    // A rook pawn needs its king on the neighbouring file and nearer the promotion corner. With
    // White's king on b7, a pawn on a5 and the enemy king on d7, the distances to a8 are 1 and 3,
    // so the pawn counts as escorted. A failure moves on to the next pawn, because the general
    // tests below do not hold for edge files.
    if (file == 0 || file == 7) {
      const Square corner = SquareAt(d == white ? 7 : 0, file);
      const int king_file = file == 0 ? 1 : 6;
      if (FileOf(own_king) == king_file && SquareDistance(own_king, corner) < SquareDistance(enemy_king, corner))
        return 1;
      continue;
    }
    // Being nearer is enough when the king is two ranks ahead or already on its sixth rank, which
    // is relative rank 5.
    if (SquareDistance(own_king, q) < SquareDistance(enemy_king, q) &&
        (king_rank - pawn_rank >= 2 || king_rank == 5))
      return 1;
    // One rank ahead, the kings' opposition decides. Kings on e5 and e7 are 0 files and 2 ranks
    // apart, both even, so White's pawn on e4 counts whoever moves; at odd distances two or more
    // ranks apart, d must be the side to move.
    if (king_rank - pawn_rank == 1) {
      int file_distance = FileOf(own_king) - FileOf(enemy_king);
      int rank_distance = RankOf(own_king) - RankOf(enemy_king);
      if (file_distance < 0) file_distance = -file_distance;
      if (rank_distance < 0) rank_distance = -rank_distance;
      if (rank_distance < 2 || d == side_to_move || (file_distance % 2 == 0 && rank_distance % 2 == 0)) return 1;
    }
  }
  return 0;
}

// Depends on pawn_entry matching the position on the board: passed_files names files, and
// FrontPawn looks up the pawn again on each of them. Only the foremost pawn of a file is scored,
// even when the file is doubled.
inline void AddPassedPawns(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const PawnHashEntry& entry = block->eval.pawn_entry;
  const Color e = s ^ 1;
  const int step = s == white ? 8 : -8;
  const Bitboard own = position.bitboards[s][pawn];
  int mg = 0, eg = 0;
  for (unsigned files = entry.passed_files[s]; files; files &= files - 1) {
    const int file = FindLowestBit(files);
    const Square q = FrontPawn(position, s, file);
    const int rank = RankOf(q), relative = RelativeRank(s, q);
    // Zero up to the third rank, then 2, 6, 12 and 20 on the fourth to seventh, so the connection
    // and king-distance terms grow steeply near promotion.
    const int advance = relative > 2 ? (relative - 1) * (relative - 2) : 0;
    // The tables are indexed by the absolute rank because their black halves are already mirrored;
    // using the relative rank here would mirror Black twice.
    mg += passed_pawn_value[kMg][s][rank];
    eg += passed_pawn_value[kEg][s][rank];
    if (connected_masks[q] & own) {
      mg += advance * connected_passed_pawn[kMg];
      eg += advance * connected_passed_pawn[kEg];
    }
    // A pawn never stands on its last rank, so the square ahead is on the board.
    const Square front = q + step;
    if (position.bitboards[e][0] & Bit(front)) {
      mg -= blockaded_passed_pawn[kMg][s][rank];
      eg -= blockaded_passed_pawn[kEg][s][rank];
    }
    // For a white pawn on e5 the factor is 6; with the enemy king 4 squares from e6 and its own
    // king 2 away, this adds 6 * 4 - 6 * 2 = 12. The result is negative when the enemy king is
    // nearer.
    eg += advance * SquareDistance(position.king_square[e], front) -
          advance * SquareDistance(position.king_square[s], front);
  }
  // Added once per side, however many passed pawns it has.
  if (outside_pawn_counts[entry.passed_files[s]][entry.pawn_files[e]]) {
    mg += outside_passed_pawn[kMg];
    eg += outside_passed_pawn[kEg];
  }
  AddForSide(block->eval.eval_mg, s, mg);
  AddForSide(block->eval.eval_eg, s, eg);
}

}  // namespace

void ScorePassedPawns(SearchBlock* block, Color s) { AddPassedPawns(block, s); }

void ScoreBothSidesPassedPawns(SearchBlock* block) {
  const PawnHashEntry& entry = block->eval.pawn_entry;
  if (entry.passed_files[black]) AddPassedPawns(block, black);
  if (entry.passed_files[white]) AddPassedPawns(block, white);
}

void ScorePawnRaces(SearchBlock* block, Color side_to_move) {
  const Position& position = block->position;
  const PawnHashEntry& entry = block->eval.pawn_entry;
  // 8 stands for no runner. A real one needs at most 6 moves, so any result of 8 or more leaves
  // the side out of the race.
  int fastest_moves[2] = {8, 8};
  int square_edge[2] = {0, 0};
  for (Color d = black; d <= white; d++) {
    const Color e = d ^ 1;
    const int own_pieces = position.material_counts[d][0], enemy_pieces = position.material_counts[e][0];
    // With bare kings and pawns on one side only, an escorted pawn settles the matter: the flat
    // bonus is added and the race below is skipped.
    if (position.bitboards[d][pawn] && !position.bitboards[e][pawn] && own_pieces == 0 && enemy_pieces == 0 &&
        KingEscortsPawn(position, d, side_to_move)) {
      AddForSide(block->eval.eval_eg, d, pawn_can_promote);
      return;
    }
    if (enemy_pieces != 0 || !entry.passed_files[d]) continue;
    const Bitboard enemy_king = Bit(position.king_square[e]);
    const Square own_king = position.king_square[d];
    int edge = 0;
    for (unsigned files = entry.passed_files[d]; files; files &= files - 1) {
      const int file = FindLowestBit(files);
      const Square q = FrontPawn(position, d, file);
      // The pawn's square is tested for both possible movers. If the enemy king is inside it with
      // the actual side to move, the pawn can be caught and is no runner; a difference between the
      // two tests means that the turn alone decides.
      const bool inside_now = (pawn_square_masks[d][side_to_move][q] & enemy_king) != 0;
      const bool inside_other = (pawn_square_masks[d][side_to_move ^ 1][q] & enemy_king) != 0;
      edge = inside_now != inside_other;
      if (inside_now) continue;
      int moves = d == white ? 7 - RankOf(q) : RankOf(q);
      const bool king_in_front =
          FileOf(own_king) == file && (d == white ? RankOf(own_king) > RankOf(q) : RankOf(own_king) < RankOf(q));
      // A king ahead of its own pawn costs one move to step aside: a pawn on g4 needs 4, or 5 with
      // its king on g6. On the a- and h-files the value 100 rules the pawn out as a runner.
      if (king_in_front) moves = (file == 0 || file == 7) ? 100 : moves + 1;
      // The double step saves a move, so a pawn on e2 needs 5 instead of 6.
      if (RelativeRank(d, q) == 1) moves -= 1;
      if (moves < fastest_moves[d]) fastest_moves[d] = moves;
    }
    // Filed under the defending king's side, not the pawn's owner.
    square_edge[e] = edge;
  }
  const bool white_runs = fastest_moves[white] < 8, black_runs = fastest_moves[black] < 8;
  if ((!white_runs && !black_runs) || (square_edge[black] && square_edge[white])) return;
  // A quicker promotion is worth more: with the default of 525, two moves give 525 - 20 + 50 = 555
  // and five give 525. The value for a side without a runner is computed but not used.
  const int white_bonus = pawn_can_promote - 10 * fastest_moves[white] + 50;
  const int black_bonus = pawn_can_promote - 10 * fastest_moves[black] + 50;
  if (white_runs && !black_runs) {
    block->eval.eval_eg += white_bonus;
  } else if (black_runs && !white_runs) {
    // When both sides run, a bonus needs strictly fewer moves and the matching edge flags; equal
    // counts score nothing.
    block->eval.eval_eg -= black_bonus;
  } else if (fastest_moves[white] < fastest_moves[black] && square_edge[white] && !square_edge[black]) {
    block->eval.eval_eg += white_bonus;
  } else if (fastest_moves[black] < fastest_moves[white] && square_edge[black] && !square_edge[white]) {
    block->eval.eval_eg -= black_bonus;
  }
}
