// The engine's game as PGN, the tags of the current game, and the words not implemented.
#include <cstdio>

#include "epd/game.h"
#include "epd/glue/bridge.h"
#include "epd/glue/command_layer.h"
#include "epd/glue/handlers.h"
#include "epd/services.h"
#include "epd/tables.h"
#include "platform/files.h"

namespace {

constexpr const char* kNotImplemented = "This command is not yet implemented.";

// Writes the engine's game to the file opened with mode; false when it cannot be rebuilt or
// the file does not open.
bool WriteGameToFile(const char* mode) {
  char* text = RebuildGameFromHistory();
  if (!text) return false;
  FILE* file = OpenFileWithoutWaiting(GetGlueToken(1), mode);
  bool written = false;
  if (file) {
    written = std::fputs(text, file) >= 0;
    written = std::fclose(file) == 0 && written;
  }
  EPDFreeIfSet(text);
  return written;
}

// Prints a toolkit string and frees it.
void PrintTakenText(char* text) {
  GluePrintText(text);
  EPDFreeIfSet(text);
}

// The roster index of parameter 1, or -1 after the list of the names.
int NamedTag() {
  const int tag = EPDTagIndex(GetGlueToken(1));
  if (tag >= 0) return tag;
  GluePrintLine("Unknown tag name; available tag names are:");
  for (int i = 0; i < kTagCount; ++i) {
    GluePrintText("   ");
    GluePrintText(EPDTagName(i));
  }
  GluePrintText("\n");
  return -1;
}

}  // namespace

int HandleEpddpgn() {
  if (!GlueParameterCountIs(0)) return 0;
  char* text = RebuildGameFromHistory();
  if (!text) return 0;
  PrintTakenText(text);
  return 1;
}

int HandleEpdspgn() { return GlueParameterCountIs(1) && WriteGameToFile("w") ? 1 : 0; }

int HandleEpdapgn() { return GlueParameterCountIs(1) && WriteGameToFile("a") ? 1 : 0; }

int HandleEpddstr() {
  if (!GlueParameterCountIs(0)) return 0;
  PrintTakenText(EPDFormatTagSection(current_epd_game));
  return 1;
}

int HandleEpddtpv() {
  if (!GlueParameterCountIs(1)) return 0;
  const int tag = NamedTag();
  if (tag < 0) return 0;
  PrintTakenText(EPDFormatTagPair(current_epd_game, tag));
  return 1;
}

int HandleEpdstpv() {
  if (!GlueParameterCountIs(2)) return 0;
  const int tag = NamedTag();
  if (tag < 0) return 0;
  char* value = EPDCopyString(GetGlueToken(2));
  for (char* c = value; *c; ++c)
    if (*c == '_') *c = ' ';
  EPDSetTag(current_epd_game, tag, value);
  EPDFreeIfSet(value);
  return 1;
}

int HandleNetworkSlave() {
  if (GlueParameterCountIs(2)) GluePrintLine(kNotImplemented);
  return 0;
}

int HandleEpdlpgn() {
  if (GlueParameterCountIs(1)) GluePrintLine(kNotImplemented);
  return 0;
}

int HandleEpdtest() {
  if (GlueParameterCountIs(0)) GluePrintLine(kNotImplemented);
  return 0;
}
