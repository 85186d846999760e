// The table's handlers for commands whose workings live in other folders: each takes the
// interpreter's words, applies the busy test where the command has one, and calls the working.
#include <cstdio>

#include "board/board.h"
#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "driver/xboard.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/movetext.h"

namespace {

// Splits the line again keeping '/' inside words (FEN placements, file names).
int SplitKeepingSlashes() {
  // The shared word count changes with the words, so ArgumentOrNull and WordPointers users see
  // this cut and no longer the interpreter's.
  input.word_count = SplitLine(input.command_line, input.words, " \t;=");
  return input.word_count;
}

// Index 0 is the command word: "perft 5" gives "5" for index 1, and "perft" alone gives nullptr.
const char* ArgumentOrNull(int index) { return input.word_count > index ? input.words[index] : nullptr; }

}  // namespace

CommandResult RunSetboardCommand(SearchBlock* block) {
  // The test comes before the split, so a refused command leaves the shared words as they were.
  if (SearchIsBusy()) return CommandNotNow;
  int count = SplitKeepingSlashes();
  if (!SetBoardFromWords(block, count - 1, WordPointers() + 1)) TellUserOfIllegalPosition();
  return CommandDone;
}

CommandResult RunBareFenLine(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  int count = SplitKeepingSlashes();
  // There is no command word to skip here: the placement itself is word 0, so the words are passed
  // from the start with their full count, unlike in "setboard".
  if (!SetBoardFromWords(block, count, WordPointers())) TellUserOfIllegalPosition();
  return CommandDone;
}

CommandResult RunSaveposCommand(SearchBlock* block) {
  SplitKeepingSlashes();
  // With no name typed the callee gets nullptr.
  SavePosition(block, ArgumentOrNull(1));
  return CommandDone;
}

CommandResult RunFlipCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  FlipPosition(block);
  return CommandDone;
}

CommandResult RunFlopCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  FlopPosition(block);
  return CommandDone;
}

CommandResult RunPerfCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  RunGeneratorTiming(block, game.side_to_move);
  return CommandDone;
}

CommandResult RunPerftTableCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  RunPerftCommand(block, ArgumentOrNull(1));
  return CommandDone;
}

CommandResult RunDisplayTableCommand(SearchBlock*) {
  // The board is drawn only when the display command returns 0; any other return ends the command
  // without a drawing.
  if (RunDisplayCommand(input.word_count, WordPointers()) == 0) {
    DrawBoard(stdout, game.display_position);
    // Output to a pipe is held in a buffer, so without the flush a program reading it could wait
    // for the board.
    std::fflush(stdout);
  }
  return CommandDone;
}

CommandResult RunAnsiTableCommand(SearchBlock*) {
  RunAnsiCommand(input.word_count, WordPointers());
  return CommandDone;
}

CommandResult RunOutputTableCommand(SearchBlock*) {
  RunOutputCommand(input.word_count, WordPointers());
  return CommandDone;
}
