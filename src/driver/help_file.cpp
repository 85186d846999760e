#include "driver/help_file.h"

#include <cstdio>
#include <cstring>

#include "driver/input.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "platform/files.h"
#include "search/iterate.h"
#include "platform/descriptors.h"

namespace {

constexpr int kHelpReadRoom = 128;  // lines are read 127 characters at a time
constexpr int kLinesPerPage = 23;

// Paging waits for a line; only a person at a terminal answers it, where no script or
// interface line would be eaten instead.
bool HelpPages() {
  return !search_modes.xboard_mode && input.command_source == kStandardInputDescriptor &&
         DescriptorIsTerminal(kStandardInputDescriptor);
}

}  // namespace

void ShowHelp(const char* topic) {
  FILE* file = OpenFileWithoutWaiting("morvik.hlp", "rb");
  if (!file) {
    PrintDirect("ERROR.  Unable to open \"morvik.hlp\" -- help unavailable\n");
    return;
  }
  char line[kHelpReadRoom];
  if (topic) {
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file)) found = line[0] == '<' && std::strstr(line, topic);
    if (!found) {
      PrintDirect("Sorry, no help available for \"%s\"\n", topic);
      std::fclose(file);
      return;
    }
  }
  const bool pages = HelpPages();
  int shown = 0;
  while (std::fgets(line, sizeof line, file)) {
    if (char* newline = std::strchr(line, '\n')) *newline = 0;
    if (std::strcmp(line, "<end>") == 0) break;
    PrintDirect("%s\n", line);
    if (++shown % kLinesPerPage == 0 && pages) {
      PrintDirect("<return> for more...");
      char answer[kCommandLineRoom];
      TakeInputLine(1, answer, sizeof answer);
    }
  }
  std::fclose(file);
}
