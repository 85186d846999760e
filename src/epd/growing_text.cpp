/*
 * Builds a string in a heap buffer that is swapped for a larger one when an append does not fit.
 * EPDAppendText makes room, copies and rewrites the terminator for the other appenders too;
 * EPDFinishText copies the text out and releases the buffer.
 */
#include "epd/growing_text.h"

#include <cstring>

#include "epd/services.h"

namespace {

void MakeRoom(EPDGrowingText* text, size_t extra) {
  const size_t needed = text->length + extra + 1;
  if (needed <= text->room) return;
  // Doubling keeps repeated appends cheap, but a long part sets the size itself: with room 11,
  // length 10 and extra 30, 22 is too small and 41 is taken.
  size_t room = text->room * 2;
  if (room < needed) room = needed;
  char* bigger = static_cast<char*>(EPDMemoryGrab(room));
  std::memcpy(bigger, text->data, text->length + 1);
  EPDFreeIfSet(text->data);
  text->data = bigger;
  text->room = room;
}

}  // namespace

EPDGrowingText EPDStartText(size_t expected) {
  EPDGrowingText text{static_cast<char*>(EPDMemoryGrab(expected + 1)), 0, expected + 1};
  text.data[0] = '\0';
  return text;
}

void EPDAppendText(EPDGrowingText* text, const char* part, size_t length) {
  MakeRoom(text, length);
  std::memcpy(text->data + text->length, part, length);
  text->length += length;
  text->data[text->length] = '\0';
}

void EPDAppendString(EPDGrowingText* text, const char* part) { EPDAppendText(text, part, std::strlen(part)); }

void EPDAppendChar(EPDGrowingText* text, char c) { EPDAppendText(text, &c, 1); }

char* EPDFinishText(EPDGrowingText* text) {
  char* result = EPDCopyRange(text->data, text->length);
  EPDRelease(text->data);
  text->length = text->room = 0;
  return result;
}
