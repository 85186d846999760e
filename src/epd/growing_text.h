// A toolkit string that grows as text is appended: no limit, no truncation.
#pragma once
#include <cstddef>

struct EPDGrowingText {
  char* data;     // NUL-terminated once anything was appended
  size_t length;  // characters before the NUL
  size_t room;    // bytes in data
};

// An empty text with room for at least expected characters.
EPDGrowingText EPDStartText(size_t expected);
void EPDAppendText(EPDGrowingText* text, const char* part, size_t length);
void EPDAppendString(EPDGrowingText* text, const char* part);
void EPDAppendChar(EPDGrowingText* text, char c);
// Hands over the text as a toolkit string of exactly its length; text is empty afterwards.
char* EPDFinishText(EPDGrowingText* text);
