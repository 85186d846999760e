// Kings: endgame placement, and the middlegame king safety from shelter defects and the
// enemy's attack count.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

int32_t KingSafetyTable[16][16];
int32_t trojan_threat = 0;
Color trojan_threat_side = white;

// The two penalties multiply, so a broken shelter weighs more as the attack grows. With the
// default vectors, d = 3 and t = 5 give 121 * 105 / 100 = 127, then (127 * 180 - 18000) / 100 =
// 48, while d = 0 and t = 0 give exactly 0. Each division drops its remainder, so regrouping the
// formula changes entries.
void BuildKingSafetyTable() {
  for (int d = 0; d < 16; d++)
    for (int t = 0; t < 16; t++)
      KingSafetyTable[d][t] =
          (((king_safety_shield[d] + 100) * (king_safety_tropism[t] + 100)) / 100 * 180 - 18000) / 100;
}

namespace {

inline int Smallest(int a, int b) { return a < b ? a : b; }

// Shelter defects of side s: for a king that may still castle the best shelter it can reach
// (at least 3), otherwise the shelter of the wing it stands on.
int ShelterDefects(const SearchBlock* block, int ply, Color s) {
  const PawnHashEntry& entry = block->eval.pawn_entry;
  const int rights = block->plies.ply_state[ply].castle_status[s];
  // Rights 3 allow both wings, 1 only the f-h shelter and any other positive value only the a-c
  // one. Zero or less falls through to the king's own file.
  if (rights > 0) {
    int defects;
    if (rights == 3)
      defects = Smallest(entry.shelter_fgh[s], Smallest(entry.shelter_def[s], entry.shelter_abc[s]));
    else if (rights == 1)
      defects = Smallest(entry.shelter_fgh[s], entry.shelter_def[s]);
    else
      defects = Smallest(entry.shelter_abc[s], entry.shelter_def[s]);
    return defects < 3 ? 3 : defects;
  }
  const int file = FileOf(block->position.king_square[s]);
  if (file <= 2) return entry.shelter_abc[s];
  if (file == 3) return entry.shelter_cde[s];
  if (file == 4) return entry.shelter_def[s];
  return entry.shelter_fgh[s];
}

// Reads the enemy's attack count from king_tropism[e], so that count has to be complete before
// this call. It also writes the raised count back, so a second call on the same block could add
// the pawn bonus twice.
inline void AddKing(SearchBlock* block, int ply, Color s) {
  const Position& position = block->position;
  const Color e = s ^ 1;
  const Square king_square = position.king_square[s];
  const Bitboard all_pawns = position.bitboards[white][pawn] | position.bitboards[black][pawn];
  if (all_pawns) {
    // The kingside table stands when pawns remain on files e to h alone. Without pawns none of the
    // three tables applies and the endgame score stays as it was.
    const int32_t(*table)[64] = king_pst_kside;
    if ((all_pawns & files_a_to_d) && (all_pawns & files_e_to_h))
      table = king_pst_normal;
    else if (!(all_pawns & files_e_to_h))
      table = king_pst_qside;
    block->eval.eval_eg += s == white ? table[s][king_square] : -table[s][king_square];
  }
  // Everything below is middlegame only, so the endgame placement above has to come before this
  // return.
  if (!block->eval.king_safety_on[e]) return;
  int mg = 0;
  if (trojan_threat && s == trojan_threat_side && FileOf(king_square) >= 4 && !(all_pawns & file_mask[7]) &&
      position.bitboards[e][rook] && position.bitboards[e][queen])
    mg -= trojan_horse_threat;
  int defects = ShelterDefects(block, ply, s);
  int tropism = block->eval.king_tropism[e];
  const int home_rank = s == white ? 0 : 7, second_rank = s == white ? 1 : 6;
  const int king_rank = RankOf(king_square);
  if (king_rank == home_rank || king_rank == second_rank) {
    const Square front = king_square + (s == white ? 8 : -8);
    // The king's ring and the ring of the square before it are joined: for a king on g1 they reach
    // up to f3, g3 and h3, so an enemy pawn there adds 3. Limiting this to the first two ranks
    // also keeps front on the board.
    if ((king_attacks[king_square] | king_attacks[front]) & position.bitboards[e][pawn]) tropism += 3;
  }
  tropism = tropism < 0 ? 0 : tropism > 15 ? 15 : tropism;
  block->eval.king_tropism[e] = tropism;
  // Shelter sums can exceed 15, so they are capped here as tropism was above; both index a 16 by
  // 16 table.
  mg -= KingSafetyTable[defects > 15 ? 15 : defects][tropism];
  block->eval.eval_mg += s == white ? mg : -mg;
}

}  // namespace

void ScoreKings(SearchBlock* block, int ply, Color s) { AddKing(block, ply, s); }

void ScoreBothSidesKings(SearchBlock* block, int ply) {
  // The order does not affect the scores: each call reads and writes only the count of its own
  // king's enemy.
  AddKing(block, ply, black);
  AddKing(block, ply, white);
}
