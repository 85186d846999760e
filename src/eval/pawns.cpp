// Pawn structure: everything that depends on the pawns of both colours alone.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

constexpr int32_t candidate_bonus_mg[2][8] = {{0, 0, 36, 16, 8, 4, 4, 0}, {0, 4, 4, 8, 16, 36, 0, 0}};
constexpr int32_t candidate_bonus_eg[2][8] = {{0, 0, 48, 32, 16, 9, 9, 0}, {0, 9, 9, 16, 32, 48, 0, 0}};
constexpr int32_t pawn_storm_defects[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};

inline Bitboard Bit(Square s) { return Bitboard{1} << s; }

inline Bitboard StepForward(Bitboard set, Color s) { return s == white ? set << 8 : set >> 8; }

// Squares attacked by pawns of colour c: towards the a-file and towards the h-file.
inline Bitboard PawnAttacksWest(Bitboard pawns, Color c) {
  return (c == white ? pawns << 7 : pawns >> 9) & not_file_h;
}
inline Bitboard PawnAttacksEast(Bitboard pawns, Color c) {
  return (c == white ? pawns << 9 : pawns >> 7) & not_file_a;
}

// Squares of every own pawn and of the squares it can reach by safe single steps (a step is
// safe when no more enemy pawns attack the square than own pawns defend it); the seventh
// rank is never taken. Filled rank by rank for all pawns at once.
Bitboard AdvanceSet(Bitboard own, Bitboard enemy, Color s) {
  const Color e = s ^ 1;
  const Bitboard attacked_west = PawnAttacksWest(enemy, e), attacked_east = PawnAttacksEast(enemy, e);
  const Bitboard defended_west = PawnAttacksWest(own, s), defended_east = PawnAttacksEast(own, s);
  const Bitboard attacked_once = attacked_west | attacked_east, attacked_twice = attacked_west & attacked_east;
  const Bitboard defended_once = defended_west | defended_east, defended_twice = defended_west & defended_east;
  const Bitboard unsafe = (attacked_once & ~defended_once) | (attacked_twice & ~defended_twice);
  const Bitboard open = ~(own | enemy) & ~unsafe & ~rank_mask[s == white ? 6 : 1];
  Bitboard set = own & ~rank_mask[s == white ? 6 : 1];
  for (Bitboard frontier = set; frontier;) {
    frontier = StepForward(frontier, s) & open & ~set;
    set |= frontier;
  }
  return set;
}

// Defects of a king shelter on one file for side s.
int FileShelterDefects(Bitboard own, Bitboard enemy, Color s, int file) {
  const Bitboard on_file = file_mask[file];
  const Bitboard own_here = own & on_file, enemy_here = enemy & on_file;
  if (!own_here && !enemy_here) return king_safe_open_file[file];
  int defects = 0;
  if (enemy_here) {
    Square nearest = s == white ? FindLowestBit(enemy_here) : FindHighestBit(enemy_here);
    defects += pawn_storm_defects[s][RankOf(nearest)];
  } else {
    defects += king_safe_half_open_file[file] / 2;
  }
  const int second = s == white ? 1 : 6, third = s == white ? 2 : 5;
  if (own_here & rank_mask[second]) {
  } else if (own_here & rank_mask[third]) {
    defects += 1;
  } else if (own_here) {
    defects += 2;
  } else {
    defects += king_safe_half_open_file[file];
  }
  return defects;
}

uint8_t ShelterByte(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

void ScorePawnStructure(SearchBlock* block, Color s) {
  PawnHashEntry& entry = block->eval.pawn_entry;
  const Position& position = block->position;
  // From here on the entry holds these pawns, whichever caller rewrites it.
  entry.key = position.pawn_hash_key;
  const Color e = s ^ 1;
  const Bitboard own = position.bitboards[s][pawn], enemy = position.bitboards[e][pawn];
  const Bitboard pawns = own | enemy;
  const int step = s == white ? 8 : -8;
  const int seventh = s == white ? 6 : 1, sixth = s == white ? 5 : 2;
  int mg = 0, eg = 0;
  uint8_t pawn_files = 0, passed_files = 0;

  const Bitboard advance = AdvanceSet(own, enemy, s);
  // Where a candidate's walk ends: squares attacked by an enemy pawn, and squares it cannot
  // leave (the seventh rank, the square before a pawn).
  const Bitboard enemy_attacks = PawnAttacksWest(enemy, e) | PawnAttacksEast(enemy, e);
  const Bitboard stop_uncounted = rank_mask[seventh] | (s == white ? pawns >> 8 : pawns << 8);

  for (Bitboard rest = own; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    const int file = FileOf(q), rank = RankOf(q);
    const Bitboard enemy_on_file = enemy & file_mask[file];
    pawn_files |= static_cast<uint8_t>(1 << file);
    mg += pawn_pst[kMg][s][q];
    eg += pawn_pst[kEg][s][q];

    const bool isolated = (adjacent_files[q] & own) == 0;
    if (isolated) {
      mg -= pawn_isolated[kMg];
      eg -= pawn_isolated[kEg];
      if (!enemy_on_file) {
        mg -= pawn_isolated[kMg] / 2;
        eg -= pawn_isolated[kEg] / 2;
      }
    } else {
      // Backward: no safe square ahead on the file, and no own pawn can come to defend it.
      bool sound = (pawn_attacks[e][q] & advance) != 0;
      const Bitboard ahead = (s == white ? ray_north[q] : ray_south[q]) & advance;
      for (Bitboard squares = ahead; squares && !sound; squares &= squares - 1) {
        const Square x = FindLowestBit(squares);
        const int defenders = CountSquares(pawn_attacks[e][x] & own);
        const int attackers = CountSquares(pawn_attacks[s][x] & enemy);
        sound = defenders >= 1 && defenders >= attackers;
      }
      if (!sound) {
        mg -= pawn_weak[kMg];
        eg -= pawn_weak[kEg];
        if (!enemy_on_file) mg -= pawn_weak[kMg] / 2;
      }
      if (CountSquares(own & file_mask[file]) > 1) {
        mg -= doubled_pawn[kMg];
        eg -= doubled_pawn[kEg];
      }
      if (duo_masks[q] & own) {
        mg += pawn_duo[kMg];
        eg += pawn_duo[kEg];
      }
    }

    const bool passed = (passed_pawn_masks[s][q] & enemy) == 0;
    if (passed) passed_files |= static_cast<uint8_t>(1 << file);

    if (!passed && !enemy_on_file && !isolated && !(pawn_attacks[s][q] & enemy)) {
      // Candidate: follow the pawn up to the first square where it must stop: one an enemy
      // pawn attacks (counted there), or the seventh rank or a square before a pawn (counted
      // on the square before it, or as one attacker and no defender at the start).
      const Bitboard path = (s == white ? ray_north[q] : ray_south[q]) | Bit(q);
      const Bitboard stops = path & (stop_uncounted | enemy_attacks);
      const Square x = s == white ? FindLowestBit(stops) : FindHighestBit(stops);
      int attackers = 1, defenders = 0;
      if (!(stop_uncounted & Bit(x))) {
        attackers = CountSquares(pawn_attacks[s][x] & enemy);
        defenders = CountSquares(pawn_attacks[e][x] & advance);
      } else if (x != q) {
        attackers = 0;
        defenders = CountSquares(pawn_attacks[e][x - step] & advance);
      }
      if (attackers <= defenders && !(passed_pawn_masks[s][x + step] & enemy)) {
        mg += candidate_bonus_mg[s][rank];
        eg += candidate_bonus_eg[s][rank];
      }
    }

    if (rank == sixth && (enemy & Bit(q + step))) {
      const Square behind = q - step;
      bool hidden = false;
      if (file != 7 && (own & Bit(behind + 1)) && !(hidden_passer_right[s][file] & enemy)) hidden = true;
      if (!hidden && file != 0 && (own & Bit(behind - 1)) && !(hidden_passer_left[s][file] & enemy)) hidden = true;
      if (hidden) {
        mg += hidden_passed_pawn[kMg];
        eg += hidden_passed_pawn[kEg];
      }
    }
  }

  int defects[8];
  for (int file = 0; file < 8; file++) defects[file] = FileShelterDefects(own, enemy, s, file);
  entry.shelter_abc[s] = ShelterByte(defects[0] + defects[1] + defects[2]);
  entry.shelter_cde[s] = ShelterByte(defects[2] + defects[3] + defects[4]);
  entry.shelter_def[s] = ShelterByte(defects[3] + defects[4] + defects[5]);
  entry.shelter_fgh[s] = ShelterByte(defects[5] + defects[6] + defects[7]);
  entry.pawn_files[s] = pawn_files;
  entry.passed_files[s] = passed_files;

  if (s == white) {
    entry.score_mg += mg;
    entry.score_eg += eg;
  } else {
    entry.score_mg -= mg;
    entry.score_eg -= eg;
  }
}
