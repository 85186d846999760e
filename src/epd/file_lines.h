// Reading EPD files a whole line at a time, and opening an input and output pair.
#pragma once
#include <cstddef>
#include <cstdio>

struct EPDLineReader {
  FILE* file;
  char* line;   // the last line read, with its line end; reused from line to line
  size_t room;  // bytes in line
};

EPDLineReader EPDStartLineReader(FILE* file);
// The next whole line, however long, or null at the end of the input or on a read error.
const char* EPDReadLine(EPDLineReader* reader);
// Releases the line buffer; the file stays open.
void EPDStopLineReader(EPDLineReader* reader);

// True when name is the open file itself, also through another name or a link.
bool EPDIsOpenFileNamed(FILE* file, const char* name);
// Opens the input ("r") and then the output ("w"). Fails, with both closed, when the input
// does not open, when the output names the same file as the input (which stays untouched),
// or when the output does not open.
bool EPDOpenFilePair(const char* input_name, const char* output_name, FILE** input, FILE** output);
// Closes both; false when the output could not be written in full.
bool EPDCloseFilePair(FILE* input, FILE* output);
