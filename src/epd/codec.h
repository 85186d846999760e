// EPD text: one line to an EPDRecord and back.
#pragma once
#include "epd/record.h"

// A new record in canonical order, or null when the line is not valid EPD. A trailing line
// end is allowed. Prints nothing.
EPDRecord* EPDParseText(const char* text);
// As EPDParseText; for a line that is no record, *fault tells what is wrong with it (a field,
// an operation, or no record at all), else it is null.
EPDRecord* EPDParseTextTellingFault(const char* text, const char** fault);
// Puts the record in canonical order (in place), then returns its line without a line end.
char* EPDEncode(EPDRecord* record);

// Case-blind letter lookups; the index ones give -1 when the letter is not in the table.
bool EPDSameLetter(char a, char b);
bool EPDIsPieceLetter(char c);
int EPDPieceLetterIndex(char c);
bool EPDIsColorLetter(char c);
int EPDColorLetterIndex(char c);
bool EPDIsFileLetter(char c);
int EPDFileLetterIndex(char c);
bool EPDIsRankLetter(char c);
int EPDRankLetterIndex(char c);
