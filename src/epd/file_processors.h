// EPD file processors: each reads an EPD file a record at a time and writes every record,
// worked on, in canonical form to an output file. A bad record (a line that is too long,
// holds a NUL byte or does not parse, an illegal position where the work needs a legal one)
// is left out and noted in bad (when given: told with its line and counted), and the run goes
// on with the next line. 1 on success, 0 when a file does not open, the output names the
// input, or a read or write fails; they print nothing.
#pragma once
#include <cstdint>

#include "epd/file_records.h"
#include "epd/record.h"

// Deepest path count the files may ask for: 60 lists of a full position fit the move tree.
constexpr int kMaxPathCountDepth = 60;

// Replaces acd, acn and acs of each record by the depth, its legal move paths and the seconds
// taken; *total gets the sum of the counts. A depth outside 0..60 is refused and opens no file.
int EPDCountPathsInFile(int depth, const char* input_name, const char* output_name, int64_t* total,
                        EPDBadRecords* bad = nullptr);
int EPDCanonicalizeFile(const char* input_name, const char* output_name, EPDBadRecords* bad = nullptr);
// Rewrites the move operands of am, bm, pm, pv, sm and sv in standard SAN.
int EPDRepairRecordFile(const char* input_name, const char* output_name, EPDBadRecords* bad = nullptr);
// Deletes the first operation with exactly that opcode text from each record.
int EPDStripOperationFromFile(const char* opcode, const char* input_name, const char* output_name,
                              EPDBadRecords* bad = nullptr);
// 1 when the record's position is legal and its move operands were repaired; 0 leaves it as it was.
int EPDRepairRecord(EPDRecord* record);
// Repairs the moves of a pv or sv of the record whose position the kit holds, playing them
// in turn; stops at the first that does not decode. The kit position is the record's again after.
void EPDRepairVariation(EPDOperation* variation);
