// The cached analysis of one pawn configuration.
#pragma once
#include <cstdint>

struct PawnHashEntry {
  uint64_t key;
  int32_t score_mg;  // White positive
  int32_t score_eg;
  uint8_t shelter_fgh[2];
  uint8_t shelter_def[2];
  uint8_t shelter_cde[2];
  uint8_t shelter_abc[2];
  uint8_t pawn_files[2];
  uint8_t passed_files[2];
};
static_assert(sizeof(PawnHashEntry) == 32);
