// The modes and the sources of commands: analysis, board edit, reading commands from a file
// and going back to standard input.
#include "board/board.h"
#include "driver/analysis.h"
#include "driver/commands/handlers.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "platform/files.h"
#include "platform/descriptors.h"
#include "search/iterate.h"

CommandResult RunAnalyzeCommand(SearchBlock*, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  // Inside analysis mode the word only makes the mode search the current position again.
  if (search_modes.analysis_mode) return CommandDone;
  RunAnalysisMode();
  return CommandDone;
}

CommandResult RunEditCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  RunBoardEditMode();
  AdoptSetUpPosition(block);
  return CommandDone;
}

// The words keep ';' and '/' (the table's split for the row): a file name may hold them.
CommandResult RunInputCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 2) {
    PrintDirect("usage:  input <filename>\n");
    return CommandDone;
  }
  int descriptor = OpenReadDescriptor(words[1]);
  if (descriptor < 0) {
    PrintDirect("file does not exist.\n");
    SwitchCommandSource(kStandardInputDescriptor);
    return CommandDone;
  }
  if (RefuseCommandFile(descriptor, words[1])) {
    CloseDescriptor(descriptor);
    return CommandDone;
  }
  SwitchCommandSource(descriptor);
  return CommandDone;
}

CommandResult RunExitCommand(SearchBlock*, int, const char* const*) {
  if (search_modes.analysis_mode) return CommandNotRecognised;
  // What an interface has sent ahead stays: only the rest of a file is dropped.
  if (!search_modes.xboard_mode || input.command_source != kStandardInputDescriptor) DiscardPendingInput();
  SwitchCommandSource(kStandardInputDescriptor);
  EmitText(MessageGeneral, "\n");
  return CommandDone;
}
