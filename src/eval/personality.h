// The tunable weights of the search and the evaluation, and the numbered table that lists,
// sets, saves and loads them.
#pragma once
#include <cstdint>
#include <vector>

#include <cstddef>

#include "board/types.h"

// ---- search settings ----
extern int32_t check_extension_plies;
extern int32_t null_move_plies;
extern int32_t razor_margin;
extern int32_t frontier_margin;
extern int32_t pre_frontier_margin;
extern int32_t lmr_min_remaining;
extern int32_t lmr_plies;

// ---- raw piece values and miscellaneous ----
extern int32_t pawn_value, knight_value, bishop_value, rook_value, queen_value;
extern int32_t bad_trade_bonus;
extern int32_t wtm_bonus[2];  // [middlegame, endgame]
extern int32_t draw_value;
// The score of a draw for each side to move: draw_value for the side to move at the root of
// the search that runs, its negation for the other (set as each search starts).
extern int32_t side_draw_value[2];
extern int32_t skill_level;

// Phase index of the [phase][side][64] tables and of the pairs.
constexpr int kMg = 0, kEg = 1;

// ---- pawns ----
extern int32_t pawn_pst[2][2][64];
extern int32_t connected_passed_pawn[2];
extern int32_t passed_pawn_value[2][2][8];
extern int32_t blockaded_passed_pawn[2][2][8];
extern int32_t pawn_duo[2];
extern int32_t pawn_isolated[2];
extern int32_t pawn_weak[2];
extern int32_t pawn_can_promote;
extern int32_t outside_passed_pawn[2];
extern int32_t hidden_passed_pawn[2];
extern int32_t doubled_pawn[2];

// ---- knights ----
extern int32_t knight_pst[2][2][64];
extern int32_t knight_outpost[2][64];
extern int32_t knight_king_tropism[8];
extern int32_t knight_mobility[4];

// ---- bishops ----
extern int32_t bishop_pst[2][2][64];
extern int32_t bishop_king_tropism[8];
extern int32_t bishop_mobility[4];
extern int32_t bishop_pair_mobility[4];
extern int32_t bishop_wing_pawns[2];
extern int32_t bishop_trapped;

// ---- rooks ----
extern int32_t rook_open_file[2];
extern int32_t rook_king_tropism[8];
extern int32_t rook_mobility[4];
extern int32_t rook_half_open_file[2];
extern int32_t rook_on_seventh[2];
extern int32_t rook_behind_passed_pawn[2];
extern int32_t rook_trapped;

// ---- queens ----
extern int32_t queen_pst[2][2][64];
extern int32_t queen_king_tropism[8];

// ---- kings ----
extern int32_t king_pst_normal[2][64];
extern int32_t king_pst_kside[2][64];
extern int32_t king_pst_qside[2][64];
extern int32_t king_safety_shield[16];
extern int32_t king_safety_tropism[16];
extern int32_t king_safe_open_file[8];
extern int32_t king_safe_half_open_file[8];
extern int32_t king_king_tropism;
extern int32_t trojan_horse_threat;

// ---- development ----
extern int32_t development_thematic;
extern int32_t development_losing_castle;
extern int32_t development_not_castled;

enum PersonalityTermType : int {
  TermHeader = 0,
  TermScalar = 1,
  TermPhasePair = 2,
  TermPieceSquare = 3,
  TermSideSquare = 4,
  TermRankTable = 6,
  TermVector = 8,
};

struct PersonalityTerm {
  const char* description;  // nullptr for an empty slot
  int type;
  int size;        // number of values; 0 for a scalar
  int32_t* value;  // nullptr for a header
};

constexpr int kPersonalitySlots = 256;
constexpr int kDescriptionWidth = 37;
extern PersonalityTerm PersonalityTermTable[kPersonalitySlots];

// Puts every term back to its default (the program starts with these).
void ResetPersonality();

// The values a term may take: its own range for the scalar terms that need one, the weight
// limit for every other value.
struct PersonalityTermRange {
  int32_t low, high;
};
constexpr int32_t kPersonalityWeightLimit = 10000;
constexpr int kLongestPersonalityTerm = 256;  // the values of a piece/square table, the largest term
PersonalityTermRange RangeOfPersonalityTerm(int n);
// The description padded with blanks to its listing width.
const char* PaddedTermDescription(const char* description);
// Every term with its values, as "personality list" shows them.
void ListPersonalityTerms();
// Stores the values of term n (one for a scalar, else its size), already checked, and rebuilds
// the tables built from the terms.
void StorePersonalityTerm(int n, const int32_t* values);
// skill_level becomes skill (1-100); the search's extension and reduction terms shrink with it.
void SetSkillLevel(int skill);

// Personality files: the name with ".cpf" appended unless it holds it already (false when it
// does not fit), and the writer of every term's values (0 when the file cannot be created).
constexpr int kPersonalityFileNameRoom = 4096;
bool PersonalityFileName(const char* name, char* full, size_t room);
int SavePersonalityFile(const char* name);
// The values of every term in table order, to be put back later as they were.
std::vector<int32_t> CapturePersonality();
void RestorePersonality(const std::vector<int32_t>& values);
