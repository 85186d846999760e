// Reading an EPD file as records: each line parsed in turn, and every line that holds no
// record passed over, told with its line number and what is wrong with it, and counted.
#pragma once
#include <cstdint>

#include "epd/file_lines.h"
#include "epd/record.h"

// Told of each bad record as it is passed over.
using EPDBadRecordReport = void (*)(int64_t line_number, const char* fault);

struct EPDBadRecords {
  EPDBadRecordReport report;  // may be null
  int64_t count;
};

// Counts a bad record and tells the report; bad may be null.
void EPDNoteBadRecord(EPDBadRecords* bad, int64_t line_number, const char* fault);

// The record of the next line that holds one (the caller frees it; reader->number is its line),
// or null at the end of the input or on a read error. Lines that are too long, hold a NUL byte
// or do not parse are noted on the way.
EPDRecord* EPDReadNextRecord(EPDLineReader* reader, EPDBadRecords* bad);
