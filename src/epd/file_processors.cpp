/*
 * Runs a piece of work on the records of an EPD file and writes the results to a second file. One
 * shared loop reads a record, hands it to a callback, encodes it, prints it and frees it; a fault
 * text from the callback drops the record instead. Path counting and repair work through the one
 * global kit position, so the record's position is loaded and verified first. Repair also needs a
 * move list that fits the kit position before it matches SAN, which is why a variation rebuilds
 * the list after each move it plays.
 */
#include "epd/file_processors.h"

#include <cstring>
#include <ctime>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/file_records.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/san.h"
#include "epd/services.h"

namespace {

constexpr const char* kIllegalPosition = "the position is not legal";

// The loop the writing processors share: each record of the input, worked on (a fault text
// makes it a bad record, left out), written in canonical form; bad records are noted and
// passed over.
template <typename Work>
int ProcessRecordFile(const char* input_name, const char* output_name, EPDBadRecords* bad, Work work) {
  FILE* input;
  FILE* output;
  if (!EPDOpenFilePair(input_name, output_name, &input, &output)) return 0;
  EPDLineReader reader = EPDStartLineReader(input);
  while (EPDRecord* record = EPDReadNextRecord(&reader, bad)) {
    if (const char* fault = work(record)) {
      EPDNoteBadRecord(bad, reader.number, fault);
    } else {
      char* text = EPDEncode(record);
      std::fprintf(output, "%s\n", text);
      EPDFreeIfSet(text);
    }
    EPDFreeRecord(record);
  }
  // The read loop ends the same way at the end of the input and on a read error, so the stream's
  // error flag tells them apart. It has to be read before the pair is closed.
  bool ok = !std::ferror(input);
  EPDStopLineReader(&reader);
  // The files are closed after a read error too, and a failure here turns an otherwise good run
  // into 0.
  if (!EPDCloseFilePair(input, output)) ok = false;
  return ok ? 1 : 0;
}

// Overwrites the kit position, and leaves the record's position there even when the answer is
// false.
bool LoadLegalPosition(const EPDRecord* record) {
  EPDLoadPosition(record);
  return EPDVerifyPosition() == 1;
}

// Decodes the operand against the current list and writes it back in standard SAN; the move
// it stands for, or null when it names none (the operand then stays as it was).
EPDMove* RepairMoveOperand(EPDOperand* operand) {
  if (!operand || !operand->text) return nullptr;
  EPDMove* move = EPDMatchSAN(operand->text);
  if (!move) return nullptr;
  char san[kSANBufferBytes];
  EPDSpellSAN(move, san);
  if (std::strcmp(san, operand->text) != 0) EPDSetOperandText(operand, san);
  return move;
}

// The operands are alternatives from one position, so one that names no move is passed over and
// the next is still tried. With first_only, operands after the first stay as written.
void RepairOperands(EPDRecord* record, int opcode, bool first_only) {
  EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  if (!operation) return;
  for (EPDOperand* operand = operation->first_operand; operand; operand = operand->next) {
    RepairMoveOperand(operand);
    if (first_only) break;
  }
}

void RepairVariationOf(EPDRecord* record, int opcode) {
  if (EPDOperation* operation = EPDFindOperationByCode(record, opcode)) EPDRepairVariation(operation);
}

}  // namespace

int EPDCountPathsInFile(int depth, const char* input_name, const char* output_name, int64_t* total,
                        EPDBadRecords* bad) {
  *total = 0;
  if (depth < 0 || depth > kMaxPathCountDepth) return 0;
  return ProcessRecordFile(input_name, output_name, bad, [&](EPDRecord* record) -> const char* {
    if (!LoadLegalPosition(record)) return kIllegalPosition;
    const time_t start = std::time(nullptr);
    const int64_t paths = EPDCountPaths(depth);
    const time_t end = std::time(nullptr);
    *total += paths;
    EPDPutNumberOperation(record, kOpAcd, depth);
    EPDPutNumberOperation(record, kOpAcn, paths);
    // A count that starts and ends within the same second is written as 0.
    EPDPutNumberOperation(record, kOpAcs, static_cast<int64_t>(std::difftime(end, start)));
    EPDPutInCanonicalOrder(record);
    return nullptr;
  });
}

int EPDCanonicalizeFile(const char* input_name, const char* output_name, EPDBadRecords* bad) {
  // The callback has nothing to do, since parsing a record and encoding it again is what gives the
  // canonical form.
  return ProcessRecordFile(input_name, output_name, bad, [](EPDRecord*) -> const char* { return nullptr; });
}

int EPDRepairRecordFile(const char* input_name, const char* output_name, EPDBadRecords* bad) {
  return ProcessRecordFile(input_name, output_name, bad, [](EPDRecord* record) -> const char* {
    return EPDRepairRecord(record) == 1 ? nullptr : kIllegalPosition;
  });
}

int EPDStripOperationFromFile(const char* opcode, const char* input_name, const char* output_name,
                              EPDBadRecords* bad) {
  return ProcessRecordFile(input_name, output_name, bad, [opcode](EPDRecord* record) -> const char* {
    if (EPDOperation* operation = EPDFindOperationByName(record, opcode)) {
      // Unlinked before it is freed, so the record that is encoded next holds no pointer to it.
      EPDUnlinkOperation(record, operation);
      EPDFreeOperation(operation);
    }
    return nullptr;
  });
}

int EPDRepairRecord(EPDRecord* record) {
  if (!LoadLegalPosition(record)) return 0;
  EPDBuildMoveList();
  // One move list serves am, bm and pm, as they start from the same position. sm comes after pv
  // has been played through, so it counts on EPDTakeBackAll to bring that position and its list
  // back.
  RepairOperands(record, kOpAm, false);
  RepairOperands(record, kOpBm, false);
  RepairOperands(record, kOpPm, true);
  RepairVariationOf(record, kOpPv);
  RepairOperands(record, kOpSm, true);
  RepairVariationOf(record, kOpSv);
  return 1;
}

void EPDRepairVariation(EPDOperation* variation) {
  for (EPDOperand* operand = variation->first_operand; operand; operand = operand->next) {
    // A variation longer than the play history holds keeps the rest as it was written.
    if (!EPDRoomForAnotherPly()) break;
    EPDMove* move = RepairMoveOperand(operand);
    // Without this move the position for the operands after it is unknown, so they stay as
    // written.
    if (!move) break;
    EPDMove* same = EPDLocateMove(move);
    // The move was just matched against this same list, so a miss means broken kit state, not bad
    // input.
    if (!same) EPDExitFatal("EPDRepairVariation: can't find move");
    kit.position.list_current = same;
    EPDExecute(same);
    EPDBuildMoveList();
  }
  // Each break above also leads here, so the kit returns to the start however far the variation
  // got.
  EPDTakeBackAll();
}
