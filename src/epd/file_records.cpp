/*
 * Turns the lines of an EPD file into records, noting each line that yields none and going on to
 * the next.
 */
#include "epd/file_records.h"

#include <cstdio>
#include <cstring>

#include "epd/codec.h"

namespace {

// Formatted on the first call and kept in static storage, so the pointer outlives the call; an
// empty text marks it as not yet made.
const char* TooLongFault() {
  static char text[64];
  if (!text[0]) std::snprintf(text, sizeof text, "the line is longer than %zu bytes", kEPDLongestLine);
  return text;
}

}  // namespace

void EPDNoteBadRecord(EPDBadRecords* bad, int64_t line_number, const char* fault) {
  if (!bad) return;
  ++bad->count;
  if (bad->report) bad->report(line_number, fault);
}

EPDRecord* EPDReadNextRecord(EPDLineReader* reader, EPDBadRecords* bad) {
  while (const char* line = EPDReadLine(reader)) {
    const char* fault = nullptr;
    EPDRecord* record = nullptr;
    // The NUL test precedes the parser, which takes a C string and would see just the part before
    // the NUL.
    if (reader->too_long) fault = TooLongFault();
    else if (std::memchr(line, 0, reader->length)) fault = "the line holds a NUL byte";
    else record = EPDParseTextTellingFault(line, &fault);
    if (record) return record;
    EPDNoteBadRecord(bad, reader->number, fault);
  }
  return nullptr;
}
