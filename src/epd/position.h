// The kit position: loading it from records and arrays, writing it back, the audit and the
// attack test.
#pragma once
#include <cstdint>

#include "epd/kit_state.h"
#include "epd/record.h"

void EPDLoadStartArray();
void EPDFindKings();
// Board, colour, castling and ep from the record; hmvc and fmvn from its operations.
void EPDLoadPosition(const EPDRecord* record);
void EPDSetPositionArrays(const int16_t* board, int16_t colour, int16_t castling, int16_t ep, int16_t hmvc,
                          int16_t fmvn);
EPDRecord* EPDPositionToRecord();
EPDRecord* EPDArraysToRecord(const int16_t* board, int16_t colour, int16_t castling, int16_t ep);
char* EPDArraysToText(const int16_t* board, int16_t colour, int16_t castling, int16_t ep);
// The position's four EPD fields as a new string.
char* EPDPositionText();

int16_t EPDSquareContents(int square);
// A static copy of the board, overwritten by the next call.
const int16_t* EPDBoardSnapshot();
int EPDGetColour();
int EPDGetCastling();
int EPDGetEP();
int EPDGetHMVC();
int EPDGetFMVN();

void EPDCountMaterial();
// 1 when the position is one the toolkit can play from, else 0; prints nothing.
int EPDVerifyPosition();

// 1 when a piece of colour attacks the square (the square's own contents are not looked at).
int16_t EPDIsSquareAttacked(int colour, int square);
int16_t EPDIsAttackedByWhite(int square);
int16_t EPDIsAttackedByBlack(int square);
int16_t EPDIsActiveSideInCheck();
int16_t EPDIsPassiveSideInCheck();
