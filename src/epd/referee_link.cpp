/*
 * Plays the slave's side of the link: it loads the start position, opens the two pipes, sends a
 * sign-on record and then answers the referee's lines one by one until a disconnect or a failure.
 * Each line becomes a record, its refcom is checked, the handler makes the reply, and the reply
 * goes back as one line. ServeReferee frees both records. The remaining functions translate
 * command words and carry tag pairs and results into a game.
 */
#include "epd/referee_link.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/position.h"
#include "epd/services.h"
#include "epd/tables.h"
#include "platform/link_pipes.h"

namespace {

constexpr const char* kOutputSuffix = ".pc0";
constexpr const char* kInputSuffix = ".pc1";

// The record and a newline, flushed at once; false when the referee cannot be reached.
bool SendRecord(FILE* output, EPDRecord* record) {
  char* text = EPDEncode(record);
  // Without the flush the record could sit in the stream's buffer while both sides wait for each
  // other.
  const bool sent = std::fputs(text, output) >= 0 && std::fputc('\n', output) != EOF && std::fflush(output) == 0;
  EPDFreeIfSet(text);
  return sent;
}

bool SignOn(FILE* output) {
  EPDRecord* record = EPDPositionToRecord();
  EPDPutSymbolOperation(record, kOpRefreq, kit_refreq_names[kRefreqSignOn]);
  const bool sent = SendRecord(output, record);
  EPDFreeRecord(record);
  return sent;
}

// The record of a line from the referee, or null for one that holds none (a NUL byte ends no
// record on the link).
EPDRecord* ParseLinkLine(const std::string& line) {
  if (line.find('\0') != std::string::npos) return nullptr;
  return EPDParseText(line.c_str());
}

// Reads and handles lines until the link ends; the flag.
int16_t ServeReferee(EPDRefereeHandler handler, LinkPipeEnds* ends, FILE* output) {
  int16_t flag = 1;
  std::string line;
  for (;;) {
    // The end of the link, a line that does not parse and an unknown command all give a negative
    // command and end the loop with flag 0.
    EPDRecord* record = ReadLinkLine(ends, &line, kEPDLongestLine) ? ParseLinkLine(line) : nullptr;
    const int command = EPDRefcomIndex(record);
    if (command < 0) {
      EPDFreeRecord(record);
      flag = 0;
      break;
    }
    // The handler must not return the received record as its reply: both are freed here, even when
    // the reply is not sent.
    EPDRecord* reply = handler(record, &flag);
    EPDFreeRecord(record);
    if (flag && reply && !SendRecord(output, reply)) flag = 0;
    EPDFreeRecord(reply);
    if (!flag || command == kRefcomDisconnect) break;
  }
  return flag;
}

}  // namespace

int EPDRunRefereeLink(EPDRefereeHandler handler, const char* base_name) {
  EPDLoadStartArray();
  char* output_name = EPDJoinStrings(EPDCopyString(base_name), kOutputSuffix);
  char* input_name = EPDJoinStrings(EPDCopyString(base_name), kInputSuffix);
  LinkPipeEnds ends;
  const bool opened = OpenLinkPipes(input_name, output_name, &ends);
  EPDFreeIfSet(output_name);
  EPDFreeIfSet(input_name);
  if (!opened) return 0;

  // Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends the process;
  // ignored, it shows up as a failed write. The old setting comes back after the close, since
  // fclose can still write.
  BrokenPipeSetting kept_signal;
  IgnoreBrokenPipes(&kept_signal);
  FILE* output = fdopen(ends.output, "w");
  int16_t flag = 0;
  if (output) {
    ends.output = -1;  // the stream owns it now
    if (SignOn(output)) flag = ServeReferee(handler, &ends, output);
    std::fclose(output);
  }
  CloseLinkPipes(&ends);
  RestoreBrokenPipes(&kept_signal);
  return flag;
}

int EPDRefcomIndex(const EPDRecord* record) {
  if (!record) return -1;
  const EPDOperation* operation = EPDFindOperationByCode(record, kOpRefcom);
  if (!operation || !operation->first_operand || !operation->first_operand->text) return -1;
  return EPDRefcomFromName(operation->first_operand->text);
}

int EPDRefcomFromName(const char* word) {
  for (int index = 0; index < kRefereeCommandCount; ++index)
    if (std::strcmp(kit_refcom_names[index], word) == 0) return index;
  return -1;
}

const char* EPDRefcomName(int index) { return kit_refcom_names[index]; }

const char* EPDReplyWord() { return kit_refreq_names[kRefreqReply]; }

void EPDCopyTagPairs(EPDGame* game, const EPDRecord* record) {
  const EPDOperation* operation = EPDFindOperationByCode(record, kOpPtp);
  if (!operation) return;
  // Steps two operands at a time; a last name without a value is left out, so three operands give
  // one pair.
  for (const EPDOperand* name = operation->first_operand; name && name->next; name = name->next->next) {
    const EPDOperand* value = name->next;
    const int tag = name->text ? EPDTagIndex(name->text) : -1;
    if (tag >= 0) EPDSetTag(game, tag, value->text ? value->text : "");
  }
}

void EPDTerminationFromResult(EPDGame* game) {
  const char* result = EPDGetTag(game, EPDTagIndex("Result"));
  // The index of the matching marker is itself the termination value.
  for (int16_t termination = 0; termination < kTerminationCount; ++termination)
    if (std::strcmp(result, kit_termination_markers[termination]) == 0) EPDSetTermination(game, termination);
}
