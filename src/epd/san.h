// SAN: writing kit moves in standard SAN or one of its written variants, and reading a move
// of the current list back from any of those forms.
#pragma once
#include <cstdint>

#include "epd/kit_state.h"

// Twelve choices of written form; all 0 is standard SAN.
struct SANVariant {
  int16_t capture_mark;            // 0 'x', 1 none, 2 ':', 3 '*', 4 '-'
  int16_t lower_case;              // 1: every letter lowered
  int16_t check_mark;              // 0 '+', 1 none, 2 "ch"
  int16_t castling_style;          // 0 O-O, 1 0-0, 2 OO, 3 00, 4 as a king move
  int16_t promotion_style;         // 0 =Q, 1 Q, 2 /Q, 3 (Q)
  int16_t pawn_capture_file_only;  // not 0: a pawn capture names only the target's file
  int16_t mate_mark;               // 0 '#', 1 none, 2 '+', 3 "++"
  int16_t ep_suffix;               // 1: "ep" after an en passant capture
  int16_t stalemate_mark;          // 1: '=' after a stalemating move
  int16_t move_dash;               // 1: '-' before the target of a move that captures nothing
  int16_t from_file;               // 0 when flagged, 1 always, 2 also when the rank is flagged
  int16_t from_rank;               // 0 when flagged, 1 always, 2 also when the file is flagged
};
constexpr int kSANChoices = 12;
inline constexpr int16_t SANVariant::*kSANVariantFields[kSANChoices] = {
    &SANVariant::capture_mark,  &SANVariant::lower_case,     &SANVariant::check_mark,
    &SANVariant::castling_style, &SANVariant::promotion_style, &SANVariant::pawn_capture_file_only,
    &SANVariant::mate_mark,     &SANVariant::ep_suffix,      &SANVariant::stalemate_mark,
    &SANVariant::move_dash,     &SANVariant::from_file,      &SANVariant::from_rank};

// The move's text into all 16 bytes of out, NUL-padded.
void EPDSpellSAN(const EPDMove* move, char* out);
void EPDSpellSANVariant(const EPDMove* move, char* out, const SANVariant* variant);
// The move of the current list written as text under the first variant, in odometer order
// (capture_mark turning fastest), under which any move is; the first such move in list
// order. Null when there is none.
EPDMove* EPDMatchSAN(const char* text);
// Advances the variant like an odometer within the bounds; 1 when every field wrapped to 0.
int EPDNextSANVariant(SANVariant* variant, const int16_t* bounds);
// Sorts the current list by the standard SAN texts of its moves (stable).
void EPDOrderMovesBySAN();

// Appending to the SAN buffer.
void EPDSANEncodeChar(char c);
void EPDSANEncodeFile(int square);
void EPDSANEncodeRank(int square);
void EPDSANEncodeSquare(int square);
void EPDSANEncodeString(const char* text);
void EPDSANEncodeCaptureMark(int16_t capture_mark);
