// The search's reports: the variation lines of the console, the thinking line of an interface,
// kibitz and whisper lines for a chess server, and the status of a running search.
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

// The kinds of report; a kibitz level shows the kinds up to its own number.
enum SearchReportKind : int {
  ReportMate = 1,           // a mate announced: value is the number of moves, negative when mated
  ReportMoveSummary = 2,    // depth, score, speed and time of the move played
  ReportVariationText = 3,  // a line of text, once the search is past a few thousand nodes
  ReportPlainText = 4,      // a line of text (the book move)
  ReportIteration = 5,      // the variation at the end of an iteration
  ReportNewBest = 6,        // the variation of a new best root move
};

// kind ReportIteration or ReportNewBest; side moves at the root; time in centiseconds; value
// from side's point of view. pv may grow by a table extension.
void ShowVariation(SearchBlock* block, SearchReportKind kind, Color side, uint32_t time, int value,
                   PrincipalVariation* pv);
void PublishSearchInfo(SearchReportKind kind, Color side, int depth, uint32_t time, int value, uint64_t nodes,
                       int egtb, const char* text);
// The move text of a line, the moves made while formatting and taken back.
const char* FormatVariation(SearchBlock* block, Color side, const PrincipalVariation* pv);
void ShowSearchProgress(SearchBlock* block, int first, int indent, int last);
