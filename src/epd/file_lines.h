// Reading EPD files a whole line at a time, and opening an input and output pair.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest line held: a longer one is read past to its end and given as too long.
constexpr size_t kEPDLongestLine = size_t{1} << 20;

struct EPDLineReader {
  FILE* file;
  char* line;      // the last line read, with its line end; reused from line to line
  size_t room;     // bytes in line
  size_t length;   // bytes of the last line, its NUL bytes and line end included
  int64_t number;  // of the last line read, from 1
  bool too_long;   // the last line was longer than kEPDLongestLine; line is then empty
};

EPDLineReader EPDStartLineReader(FILE* file);
// The next line (the last one also without a newline), or null at the end of the input or on
// a read error.
const char* EPDReadLine(EPDLineReader* reader);
// Releases the line buffer; the file stays open.
void EPDStopLineReader(EPDLineReader* reader);

// True when name is the open file itself, also through another name or a link.
bool EPDIsOpenFileNamed(FILE* file, const char* name);
// Opens the input ("r") and then the output ("w"), regular files only (platform/files.h).
// Fails, with both closed, when the input does not open, when the output names the same file
// as the input (which stays untouched), or when the output does not open.
bool EPDOpenFilePair(const char* input_name, const char* output_name, FILE** input, FILE** output);
// Closes both; false when the output could not be written in full.
bool EPDCloseFilePair(FILE* input, FILE* output);
