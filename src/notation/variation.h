// Variation display and search reports: console lines, the xboard thinking line, kibitz.
#pragma once
#include <cstdint>

#include "search/records.h"

constexpr int kVariationTextRoom = 4096;
// Text of the last shown variation (without the split note).
extern char last_pv_text[kVariationTextRoom];
// "linelength": width the variation lines are wrapped to.
extern int text_width;
// Kibitz settings: low four bits the level 0..6, bit 0x10 whisper instead of kibitz.
extern int kibitz_level;
extern int tell_channel;
extern char tell_title[32];

// type 5 end of an iteration, 6 a new best root move; side moves at the root; time in
// centiseconds; value from side's point of view. pv may grow by a table extension.
void ShowVariation(SearchBlock* block, int type, Color side, uint32_t time, int value, PrincipalVariation* pv);
// Report types: 1 mate announcement, 2 end-of-move statistics, 3 and 4 plain text,
// 5 end-of-iteration variation, 6 new best move.
void PublishSearchInfo(int type, Color side, int depth, uint32_t time, int value, uint64_t nodes, int egtb,
                       const char* text);
// The move text of a line, the moves made while formatting and taken back.
const char* FormatVariation(SearchBlock* block, Color side, const PrincipalVariation* pv);
void ShowSearchProgress(SearchBlock* block, int first, int indent, int last);
// "linelength" with the command's words (words[0] is the command word).
void RunLineLengthCommand(int word_count, const char* const* words);
