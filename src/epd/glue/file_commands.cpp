// The glue words that work on EPD files: the file processors, the engine's analysis of every
// position of a file, the score of a result file, its mating cooks, and the Bookup cut-down.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/file_processors.h"
#include "epd/glue/bridge.h"
#include "epd/glue/command_layer.h"
#include "epd/glue/handlers.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/record.h"
#include "epd/san.h"
#include "epd/score_tally.h"
#include "epd/services.h"
#include "epd/tables.h"

namespace {

constexpr int64_t kForcedMateCe = 30720;  // a "ce" from here on announces a forced mate

const char* OperandText(const EPDRecord* record, int opcode) {
  const EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  return operation && operation->first_operand ? operation->first_operand->text : nullptr;
}

bool OpenInput(const char* name, FILE** input) {
  *input = std::fopen(name, "r");
  if (*input) return true;
  GlueFormatBuffer("Can't open %s for reading\n", name);
  GluePrintBuffer();
  return false;
}

// Parameters 1 and 2 opened for reading and writing; an output that is the input is refused
// before it is emptied.
bool OpenInputAndOutput(FILE** input, FILE** output) {
  const char* input_name = GetGlueToken(1);
  const char* output_name = GetGlueToken(2);
  *output = nullptr;
  if (!OpenInput(input_name, input)) return false;
  if (EPDIsOpenFileNamed(*input, output_name)) {
    GlueFormatBuffer("Can't write %s: it is the input file\n", output_name);
  } else {
    *output = std::fopen(output_name, "w");
    if (*output) return true;
    GlueFormatBuffer("Can't open %s for writing\n", output_name);
  }
  GluePrintBuffer();
  std::fclose(*input);
  return false;
}

void WriteRecord(FILE* output, EPDRecord* record) {
  char* text = EPDEncode(record);
  std::fprintf(output, "%s\n", text);
  EPDFreeIfSet(text);
}

enum RecordStep { kNextRecord, kLastRecord, kBadRecord };

// Hands each record of the file named by parameter 1, parsed and numbered from 1, to work,
// which may write to the file named by parameter 2. 0 when a file does not open, a line does
// not parse or work finds a record bad; the records before it stay written.
template <typename Work>
int ProcessRecordsIntoOutput(Work work) {
  FILE* input;
  FILE* output;
  if (!OpenInputAndOutput(&input, &output)) return 0;
  EPDLineReader reader = EPDStartLineReader(input);
  int result = 1;
  for (int64_t number = 1; const char* line = EPDReadLine(&reader); ++number) {
    EPDRecord* record = EPDParseText(line);
    const RecordStep step = record ? work(record, output, number) : kBadRecord;
    EPDFreeRecord(record);
    if (step == kBadRecord) result = 0;
    if (step != kNextRecord) break;
  }
  EPDStopLineReader(&reader);
  if (!EPDCloseFilePair(input, output)) result = 0;
  return result;
}

void AttachCopyOf(EPDRecord* to, const EPDRecord* from, int opcode) {
  if (const EPDOperation* operation = EPDFindOperationByCode(from, opcode))
    EPDAttachOperation(to, EPDCopyOperation(operation));
}

// The line of the engine's search as a pv of standard SAN moves, played on the kit and taken
// back; the line ends before a move the kit does not have.
EPDOperation* EngineLineAsPv() {
  EPDOperation* pv = EPDNewOperationOfCode(kOpPv);
  for (int ply = 1; ply <= EngineLineLength() && EPDRoomForAnotherPly(); ++ply) {
    EPDBuildMoveList();
    EPDMove move;
    MapEngineMoveToKit(EngineLineMove(ply), &move);
    const EPDMove* listed = EPDLocateMove(&move);
    if (!listed) break;
    char san[kSANBufferBytes];
    EPDSpellSAN(listed, san);
    EPDAttachOperand(pv, EPDNewSymbolOperand(san));
    EPDExecuteUpdate(listed);
  }
  EPDTakeBackAll();
  return pv;
}

void ReportAnalysedRecord(int64_t number, const EPDRecord* record) {
  const char* id = OperandText(record, kOpId);
  GlueFormatBuffer("PFGA: EPD record: %" PRId64, number);
  GluePrintBuffer();
  if (id) {
    GlueFormatBuffer("   ID: %s", id);
    GluePrintBuffer();
  }
  GluePrintText("\n");
  if (FILE* log = EngineConsoleLog()) {
    std::fprintf(log, "PFGA: EPD record: %" PRId64, number);
    if (id) std::fprintf(log, "   ID: %s", id);
    std::fprintf(log, "\n");
  }
}

// The engine's analysis of the record's position, put into the record.
void AnalyseRecord(EPDRecord* record) {
  CopyKitPositionToEngine();
  PrepareEngineAnalysis();
  const time_t start = std::time(nullptr);
  const int value = SearchKitPosition(MapKitColorToSide(static_cast<int16_t>(EPDGetColour())));
  CopyEnginePositionToKit();
  const int64_t seconds = static_cast<int64_t>(std::difftime(std::time(nullptr), start));
  const int depth = EngineSearchDepth();
  const uint64_t nodes = EngineSearchNodes();
  EPDPutNumberOperation(record, kOpAcd, depth ? depth : 1);
  EPDPutNumberOperation(record, kOpAcn, nodes ? static_cast<int64_t>(nodes) : 1);
  EPDPutNumberOperation(record, kOpAcs, seconds ? seconds : 1);
  EPDPutNumberOperation(record, kOpCe, MapScoreToCe(value));
  EPDDropOperation(record, kOpPm);
  EPDDropOperation(record, kOpPv);
  EPDAttachOperation(record, EngineLineAsPv());
}

void PrintMeanLine(const char* label, const char* name, int64_t sum, int64_t count) {
  GlueFormatBuffer("%s %s: %ld   mean %s %s: %.2f\n", label, name, static_cast<long>(sum), label, name,
                   static_cast<double>(sum) / static_cast<double>(count));
  GluePrintBuffer();
}

// The acd, acn and acs lines and the node frequency of one group of records.
void PrintGroup(const ScoreTally& t, const char* label, int64_t count, int64_t acd, int64_t acn, int64_t acs,
                const char* frequency_label) {
  if (t.has_acd) PrintMeanLine(label, "acd", acd, count);
  if (t.has_acn) PrintMeanLine(label, "acn", acn, count);
  if (t.has_acs) PrintMeanLine(label, "acs", acs, count);
  if (t.has_acn && t.has_acs && acs != 0) {
    GlueFormatBuffer("%s mean node frequency: %.2f Hz\n", frequency_label,
                     static_cast<double>(acn) / static_cast<double>(acs));
    GluePrintBuffer();
  }
}

void PrintShareLine(const char* label, int64_t count, int64_t total) {
  GlueFormatBuffer("%s: %ld   %s percent: %.2f\n", label, static_cast<long>(count), label,
                   100.0 * static_cast<double>(count) / static_cast<double>(total));
  GluePrintBuffer();
}

}  // namespace

int HandleEpdenum() {
  if (!GlueParameterCountIs(3)) return 0;
  const int64_t depth = EPDReadDecimal(GetGlueToken(1));
  if (depth < 0 || depth > kMaxPathCountDepth) {
    GlueFormatBuffer("The depth must be from 0 to %d.\n", kMaxPathCountDepth);
    GluePrintBuffer();
    return 0;
  }
  int64_t total = 0;
  if (!EPDCountPathsInFile(static_cast<int>(depth), GetGlueToken(2), GetGlueToken(3), &total)) return 0;
  GlueFormatBuffer("Enumeration to depth %ld totals %ld\n", static_cast<long>(depth), static_cast<long>(total));
  GluePrintBuffer();
  return 1;
}

int HandleEpdpfdn() { return GlueParameterCountIs(2) ? EPDCanonicalizeFile(GetGlueToken(1), GetGlueToken(2)) : 0; }

int HandleEpdpfdr() { return GlueParameterCountIs(2) ? EPDRepairRecordFile(GetGlueToken(1), GetGlueToken(2)) : 0; }

int HandleEpdpfop() {
  if (!GlueParameterCountIs(3)) return 0;
  return EPDStripOperationFromFile(GetGlueToken(1), GetGlueToken(2), GetGlueToken(3));
}

int HandleEpdscor() {
  if (!GlueParameterCountIs(1)) return 0;
  ScoreTally t;
  if (!EPDTallyResults(GetGlueToken(1), &t)) return 0;
  GlueFormatBuffer("total: %ld\n", static_cast<long>(t.total));
  GluePrintBuffer();
  if (t.total == 0) return 1;
  PrintGroup(t, "total", t.total, t.acd_total, t.acn_total, t.acs_total, "total");
  PrintShareLine("solve", t.solved, t.total);
  if (t.solved) PrintGroup(t, "solve", t.solved, t.acd_solved, t.acn_solved, t.acs_solved, "solve");
  PrintShareLine("unsol", t.unsolved, t.total);
  if (t.unsolved) PrintGroup(t, "unsol", t.unsolved, t.acd_unsolved, t.acn_unsolved, t.acs_unsolved, "unsol");
  return 1;
}

int HandleEpdbfix() {
  if (!GlueParameterCountIs(2)) return 0;
  return ProcessRecordsIntoOutput([](const EPDRecord* record, FILE* output, int64_t) {
    EPDRecord* cut = EPDCopyFourFields(record);
    AttachCopyOf(cut, record, kOpCe);
    AttachCopyOf(cut, record, kOpPv);
    WriteRecord(output, cut);
    EPDFreeRecord(cut);
    return kNextRecord;
  });
}

int HandleEpdpflc() {
  if (!GlueParameterCountIs(1)) return 0;
  FILE* input;
  if (!OpenInput(GetGlueToken(1), &input)) return 0;
  EPDLineReader reader = EPDStartLineReader(input);
  int result = 1;
  int64_t number = 0;
  while (const char* line = EPDReadLine(&reader)) {
    ++number;
    EPDRecord* record = EPDParseText(line);
    if (!record) {
      result = 0;
      break;
    }
    const char* ce = OperandText(record, kOpCe);
    const char* move = OperandText(record, kOpPv);
    const EPDOperation* best = EPDFindOperationByCode(record, kOpBm);
    if (ce && EPDReadDecimal(ce) >= kForcedMateCe && move && best && !EPDFindOperand(best, move)) {
      GlueFormatBuffer("PFLC: record %" PRId64 ":   cook: %s", number, move);
      GluePrintBuffer();
      if (const char* id = OperandText(record, kOpId)) {
        GlueFormatBuffer("   ID: %s", id);
        GluePrintBuffer();
      }
      GluePrintText("\n");
    }
    EPDFreeRecord(record);
  }
  EPDStopLineReader(&reader);
  std::fclose(input);
  return result;
}

int HandleEpdpfga() {
  if (!GlueParameterCountIs(2)) return 0;
  return ProcessRecordsIntoOutput([](EPDRecord* record, FILE* output, int64_t number) {
    EPDLoadPosition(record);
    if (!EPDVerifyPosition()) return kBadRecord;
    ReportAnalysedRecord(number, record);
    AnalyseRecord(record);
    WriteRecord(output, record);
    std::fflush(output);
    // A line that needs the engine idle ends the analysis; it runs next.
    return EngineLineIsWaiting() ? kLastRecord : kNextRecord;
  });
}
