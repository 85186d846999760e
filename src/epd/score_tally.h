// Scoring a file of analysed EPD records against their am and bm operations.
#pragma once
#include <cstdint>

#include "epd/file_records.h"

struct ScoreTally {
  int16_t has_acd, has_acn, has_acs;  // 1 while every counted record had the operation
  int64_t total, solved, unsolved;
  int64_t acd_total, acd_solved, acd_unsolved;
  int64_t acn_total, acn_solved, acn_unsolved;
  int64_t acs_total, acs_solved, acs_unsolved;
};

// Resets the tally and counts the file's records that have am or bm and a result move; a
// line that holds no record is noted in bad (when given) and passed over. 1 on success, 0
// when the file does not open or cannot be read (the tally then holds the records before).
int EPDTallyResults(const char* input_name, ScoreTally* tally, EPDBadRecords* bad = nullptr);
