/*
 * Counts how many analysed EPD records were solved and sums their acd, acn and acs values, split
 * by solved and unsolved. EPDTallyResults resets the tally, then reads, counts and frees one
 * record at a time. CountRecord judges the record's result move against its am and bm operands,
 * and AddCount feeds the three groups of sums. A has_ flag cleared by one record stays cleared, so
 * a group's sums cover the whole count only while its flag is 1.
 */
#include "epd/score_tally.h"

#include <cstdint>
#include <cstdio>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/file_records.h"
#include "epd/tables.h"
#include "platform/files.h"

namespace {

// The text of the first operand of the first of pv, pm, sv, sm that has one.
const char* ResultMove(const EPDRecord* record) {
  for (int opcode : {kOpPv, kOpPm, kOpSv, kOpSm}) {
    const EPDOperation* operation = EPDFindOperationByCode(record, opcode);
    if (operation && operation->first_operand && operation->first_operand->text) return operation->first_operand->text;
  }
  return nullptr;
}

// sum + value, held at the end of the range instead of wrapping round.
void AddHeld(int64_t* sum, int64_t value) {
  // Overflow can only happen in the direction of value's sign, so that sign picks the end to hold
  // at.
  if (__builtin_add_overflow(*sum, value, sum)) *sum = value < 0 ? INT64_MIN : INT64_MAX;
}

// Adds the record's first operand of opcode to the sums while every record had one.
void AddCount(const EPDRecord* record, int opcode, bool solved, int16_t* has, int64_t* total, int64_t* solved_sum,
              int64_t* unsolved_sum) {
  const EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  // Once the flag drops, later records add nothing and the sums stay partial.
  if (!operation || !operation->first_operand || !operation->first_operand->text) *has = 0;
  if (!*has) return;
  const int64_t value = EPDReadDecimal(operation->first_operand->text);
  AddHeld(total, value);
  AddHeld(solved ? solved_sum : unsolved_sum, value);
}

void CountRecord(const EPDRecord* record, ScoreTally* t) {
  const EPDOperation* avoid = EPDFindOperationByCode(record, kOpAm);
  const EPDOperation* best = EPDFindOperationByCode(record, kOpBm);
  if (!avoid && !best) return;
  const char* result = ResultMove(record);
  if (!result) return;
  // With both operations present both must agree: the result must be missing from am and present
  // in bm.
  const bool solved = (!avoid || !EPDFindOperand(avoid, result)) && (!best || EPDFindOperand(best, result));
  ++t->total;
  AddCount(record, kOpAcd, solved, &t->has_acd, &t->acd_total, &t->acd_solved, &t->acd_unsolved);
  AddCount(record, kOpAcn, solved, &t->has_acn, &t->acn_total, &t->acn_solved, &t->acn_unsolved);
  AddCount(record, kOpAcs, solved, &t->has_acs, &t->acs_total, &t->acs_solved, &t->acs_unsolved);
  ++*(solved ? &t->solved : &t->unsolved);
}

}  // namespace

int EPDTallyResults(const char* input_name, ScoreTally* tally, EPDBadRecords* bad) {
  *tally = ScoreTally{};
  // The flags start at 1, so a file with no counted record ends with them set and zero sums.
  tally->has_acd = tally->has_acn = tally->has_acs = 1;
  FILE* input = OpenFileWithoutWaiting(input_name, "r");
  if (!input) return 0;
  EPDLineReader reader = EPDStartLineReader(input);
  while (EPDRecord* record = EPDReadNextRecord(&reader, bad)) {
    CountRecord(record, tally);
    EPDFreeRecord(record);
  }
  // The error state must be read before fclose ends the stream.
  const bool ok = !std::ferror(input);
  EPDStopLineReader(&reader);
  std::fclose(input);
  return ok ? 1 : 0;
}
