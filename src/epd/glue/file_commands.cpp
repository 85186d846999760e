// The glue words that work on EPD files: the file processors, the engine's analysis of every
// position of a file, the score of a result file, its mating cooks, and the Bookup cut-down.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/file_records.h"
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
#include "platform/files.h"

namespace {

constexpr int64_t kForcedMateCe = 30720;  // a "ce" from here on announces a forced mate

const char* OperandText(const EPDRecord* record, int opcode) {
  const EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  return operation && operation->first_operand ? operation->first_operand->text : nullptr;
}

// Each bad record of a file as it is passed over, and their count after the command's own
// summary (nothing for a file without one).
void ReportBadRecord(int64_t line_number, const char* fault) {
  GlueFormatBuffer("Bad record at line %" PRId64 ": %s\n", line_number, fault);
  GluePrintBuffer();
}

EPDBadRecords ReportedBadRecords() { return EPDBadRecords{ReportBadRecord, 0}; }

void PrintBadRecordCount(const EPDBadRecords& bad, const char* format) {
  if (bad.count == 0) return;
  GlueFormatBuffer(format, static_cast<long>(bad.count));
  GluePrintBuffer();
}

constexpr const char* kBadRecordCount = "Bad records: %ld\n";

// The file, when it is a regular one; *not_regular tells the other kinds apart.
FILE* OpenRegularFile(const char* name, const char* mode, int* not_regular) {
  FILE* file = OpenFileWithoutWaiting(name, mode, not_regular);
  if (!file || StreamIsRegularFile(file)) return file;
  std::fclose(file);
  *not_regular = 1;
  return nullptr;
}

bool OpenInput(const char* name, FILE** input) {
  int not_regular = 0;
  *input = OpenRegularFile(name, "r", &not_regular);
  if (*input) return true;
  GlueFormatBuffer(not_regular ? "Can't open %s for reading: it is not a regular file\n" : "Can't open %s for reading\n",
                   name);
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
    int not_regular = 0;
    *output = OpenRegularFile(output_name, "w", &not_regular);
    if (*output) return true;
    GlueFormatBuffer(not_regular ? "Can't open %s for writing: it is not a regular file\n"
                                 : "Can't open %s for writing\n",
                     output_name);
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

enum RecordStep { kNextRecord, kLastRecord, kIllegalPosition };

// Hands each record of the file named by parameter 1, with its line number, to work, which
// may write to the file named by parameter 2. Lines that hold no record, and records that
// work finds illegal, are reported and passed over; the count follows at the end. 0 when a
// file does not open or a read or write fails.
template <typename Work>
int ProcessRecordsIntoOutput(Work work) {
  FILE* input;
  FILE* output;
  if (!OpenInputAndOutput(&input, &output)) return 0;
  EPDBadRecords bad = ReportedBadRecords();
  EPDLineReader reader = EPDStartLineReader(input);
  RecordStep step = kNextRecord;
  while (step != kLastRecord) {
    EPDRecord* record = EPDReadNextRecord(&reader, &bad);
    if (!record) break;
    step = work(record, output, reader.number);
    EPDFreeRecord(record);
    if (step == kIllegalPosition) EPDNoteBadRecord(&bad, reader.number, "the position is not legal");
  }
  int result = std::ferror(input) ? 0 : 1;
  EPDStopLineReader(&reader);
  if (!EPDCloseFilePair(input, output)) result = 0;
  if (result) PrintBadRecordCount(bad, kBadRecordCount);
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

// A file processor's run with its bad records reported and counted.
template <typename Run>
int RunFileProcessor(Run run) {
  EPDBadRecords bad = ReportedBadRecords();
  if (!run(&bad)) return 0;
  PrintBadRecordCount(bad, kBadRecordCount);
  return 1;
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
  EPDBadRecords bad = ReportedBadRecords();
  if (!EPDCountPathsInFile(static_cast<int>(depth), GetGlueToken(2), GetGlueToken(3), &total, &bad)) return 0;
  GlueFormatBuffer("Enumeration to depth %ld totals %ld\n", static_cast<long>(depth), static_cast<long>(total));
  GluePrintBuffer();
  PrintBadRecordCount(bad, kBadRecordCount);
  return 1;
}

int HandleEpdpfdn() {
  if (!GlueParameterCountIs(2)) return 0;
  return RunFileProcessor([](EPDBadRecords* bad) { return EPDCanonicalizeFile(GetGlueToken(1), GetGlueToken(2), bad); });
}

int HandleEpdpfdr() {
  if (!GlueParameterCountIs(2)) return 0;
  return RunFileProcessor([](EPDBadRecords* bad) { return EPDRepairRecordFile(GetGlueToken(1), GetGlueToken(2), bad); });
}

int HandleEpdpfop() {
  if (!GlueParameterCountIs(3)) return 0;
  return RunFileProcessor([](EPDBadRecords* bad) {
    return EPDStripOperationFromFile(GetGlueToken(1), GetGlueToken(2), GetGlueToken(3), bad);
  });
}

int HandleEpdscor() {
  if (!GlueParameterCountIs(1)) return 0;
  ScoreTally t;
  EPDBadRecords bad = ReportedBadRecords();
  if (!EPDTallyResults(GetGlueToken(1), &t, &bad)) return 0;
  GlueFormatBuffer("total: %ld\n", static_cast<long>(t.total));
  GluePrintBuffer();
  if (t.total != 0) {
    PrintGroup(t, "total", t.total, t.acd_total, t.acn_total, t.acs_total, "total");
    PrintShareLine("solve", t.solved, t.total);
    if (t.solved) PrintGroup(t, "solve", t.solved, t.acd_solved, t.acn_solved, t.acs_solved, "solve");
    PrintShareLine("unsol", t.unsolved, t.total);
    if (t.unsolved) PrintGroup(t, "unsol", t.unsolved, t.acd_unsolved, t.acn_unsolved, t.acs_unsolved, "unsol");
  }
  PrintBadRecordCount(bad, "bad records: %ld\n");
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
  EPDBadRecords bad = ReportedBadRecords();
  EPDLineReader reader = EPDStartLineReader(input);
  while (EPDRecord* record = EPDReadNextRecord(&reader, &bad)) {
    const char* ce = OperandText(record, kOpCe);
    const char* move = OperandText(record, kOpPv);
    const EPDOperation* best = EPDFindOperationByCode(record, kOpBm);
    if (ce && EPDReadDecimal(ce) >= kForcedMateCe && move && best && !EPDFindOperand(best, move)) {
      GlueFormatBuffer("PFLC: record %" PRId64 ":   cook: %s", reader.number, move);
      GluePrintBuffer();
      if (const char* id = OperandText(record, kOpId)) {
        GlueFormatBuffer("   ID: %s", id);
        GluePrintBuffer();
      }
      GluePrintText("\n");
    }
    EPDFreeRecord(record);
  }
  const int result = std::ferror(input) ? 0 : 1;
  EPDStopLineReader(&reader);
  std::fclose(input);
  if (result) PrintBadRecordCount(bad, kBadRecordCount);
  return result;
}

int HandleEpdpfga() {
  if (!GlueParameterCountIs(2)) return 0;
  return ProcessRecordsIntoOutput([](EPDRecord* record, FILE* output, int64_t number) {
    EPDLoadPosition(record);
    if (!EPDVerifyPosition()) return kIllegalPosition;
    ReportAnalysedRecord(number, record);
    AnalyseRecord(record);
    WriteRecord(output, record);
    std::fflush(output);
    // A line that needs the engine idle ends the analysis; it runs next.
    return EngineLineIsWaiting() ? kLastRecord : kNextRecord;
  });
}
