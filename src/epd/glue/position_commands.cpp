// The engine's position as EPD and its legal moves in SAN, and loading a position from a file.
#include <cstdio>
#include <cstring>

#include "epd/codec.h"
#include "epd/file_lines.h"
#include "epd/glue/bridge.h"
#include "epd/glue/command_layer.h"
#include "epd/glue/handlers.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/record.h"
#include "epd/san.h"
#include "epd/services.h"
#include "platform/files.h"

namespace {

constexpr size_t kMoveListWidth = 80;  // a line of the move list stays below this

}  // namespace

int HandleEpdshow() {
  if (!GlueParameterCountIs(0)) return 0;
  CopyEnginePositionToKit();
  char* text = EPDPositionText();
  GlueFormatBuffer("%s\n", text);
  GluePrintBuffer();
  EPDFreeIfSet(text);
  return 1;
}

// Having no legal move, as in mate or stalemate, is an answer and not a failure, so it returns 1.
int HandleEpddsml() {
  if (!GlueParameterCountIs(0)) return 0;
  CopyEnginePositionToKit();
  // Copying the position leaves the old move list in place, so the list must be rebuilt before it
  // is counted.
  EPDBuildMoveList();
  const int count = EPDMoveCount();
  if (count == 0) {
    GluePrintLine("No moves are available.");
    return 1;
  }
  if (count == 1) {
    GluePrintLine("There is 1 move available.");
  } else {
    GlueFormatBuffer("There are %hd moves available.\n", static_cast<short>(count));
    GluePrintBuffer();
  }
  EPDOrderMovesBySAN();
  size_t column = 0;
  for (int i = 0; i < count; ++i) {
    char san[kSANBufferBytes];
    // Read after the sort, so stepping through the list gives the moves in SAN order.
    EPDSpellSAN(kit.position.list_start + i, san);
    const size_t length = std::strlen(san);
    // The 1 is the space before the move. At column 74 a four-character move reaches 79 and fits;
    // a five-character one would reach 80 and starts a new line, without a space.
    if (column + 1 + length < kMoveListWidth) {
      GluePrintText(" ");
      column += 1 + length;
    } else {
      GluePrintText("\n");
      column = length;
    }
    GluePrintText(san);
  }
  if (column > 0) GluePrintText("\n");
  return 1;
}

// The second parameter counts lines of the file from 1, including those that hold no record.
int HandleEpdlrec() {
  if (!GlueParameterCountIs(2)) return 0;
  FILE* file = OpenFileWithoutWaiting(GetGlueToken(1), "r");
  if (!file) return 0;
  const int64_t wanted = EPDReadDecimal(GetGlueToken(2));
  EPDLineReader reader = EPDStartLineReader(file);
  EPDRecord* record = nullptr;
  if (wanted >= 1) {
    const char* line = nullptr;
    for (int64_t number = 1; number <= wanted && (line = EPDReadLine(&reader)); ++number) {
    }
    // A line too long to hold, or with a NUL byte, holds no record.
    if (line && !reader.too_long && !std::memchr(line, 0, reader.length)) record = EPDParseText(line);
  }
  EPDStopLineReader(&reader);
  std::fclose(file);
  if (!record) return 0;
  EPDLoadPosition(record);
  EPDFreeRecord(record);
  // An illegal position stops here, before the engine's game is replaced.
  if (!EPDVerifyPosition()) return 0;
  CopyKitPositionToEngine();
  return 1;
}
