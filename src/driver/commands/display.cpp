// What the console shows: message classes, the highlight, move notation, line length, and
// the checking moves of the position.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "notation/arguments.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/movetext.h"
#include "search/report.h"

// Without an argument the board is drawn. Otherwise the word is looked up as a message class
// first, and "*" is tried only when that lookup finds nothing; other words change nothing.
CommandResult RunDisplayCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    // The board goes straight to stdout, so it is flushed here to appear at once even when the
    // stream is buffered, as it is on a pipe.
    DrawBoard(stdout, game.display_position);
    std::fflush(stdout);
    return CommandDone;
  }
  const char* typed = words[1];
  // The table entry carries both the bit and the direction, so a class word and its "no" form
  // share this one path.
  if (const MessageClassWord* w = FindMessageClassWord(typed)) {
    if (w->set)
      verbosity_mask |= w->bit;
    else
      verbosity_mask &= ~w->bit;
    // Sent after the change, so "nogeneral" reaches only the log.
    EmitText(MessageGeneral, "%s", w->message);
    return CommandDone;
  }
  if (std::strcmp(typed, "*") == 0) {
    // Bit i of the mask belongs to entry i of message_class_listing, so the two must keep the same
    // order. A mask of 5 has bits 0 and 2 set and lists entries 0 and 2.
    for (int i = 0; i < kNamedMessageClassCount; i++)
      if (verbosity_mask & (1u << i)) PrintDirect("%s", message_class_listing[i]);
  }
  return CommandDone;
}

CommandResult RunAnsiCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  ansi on|off\n");
    return CommandDone;
  }
  if (std::strcmp(words[1], "on") == 0)
    ansi_highlight = 1;
  else if (std::strcmp(words[1], "off") == 0)
    ansi_highlight = 0;
  return CommandDone;
}

CommandResult RunOutputCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  output long|short\n");
    return CommandDone;
  }
  if (std::strcmp(words[1], "long") == 0)
    long_notation = 1;
  else if (std::strcmp(words[1], "short") == 0)
    long_notation = 0;
  else
    PrintDirect("usage:  output long|short\n");
  // Read back from long_notation, so after an unknown word it shows the setting that was kept.
  EmitText(MessageGeneral, long_notation > 0 ? "output moves in long algebraic format\n"
                                             : "output moves in short algebraic format\n");
  return CommandDone;
}

CommandResult RunLineLengthCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count > 2) {
    PrintDirect("usage:  linelength <n>\n");
    return CommandDone;
  }
  // The value is read straight into text_width, with 1 as its lowest value. Without an argument
  // the command skips this step and only reports the current length.
  if (word_count == 2 && !ReadIntegerArgument(words[1], 1, INT32_MAX, "usage:  linelength <n>\n", &text_width))
    return CommandDone;
  PrintDirect("line length set to %d.\n", text_width);
  return CommandDone;
}

CommandResult RunDebugCommand(SearchBlock* block, int, const char* const*) {
  MoveWord list[kMaxMovesPerPosition];
  // end points one past the last move stored, so a position without checking moves prints nothing.
  // CollectCheckingMoves is not told the size of list, which is why it has room for
  // kMaxMovesPerPosition moves.
  MoveWord* end = CollectCheckingMoves(block, game.side_to_move, list);
  for (MoveWord* move = list; move < end; move++)
    PrintDirect("%s\n", FormatMoveText(block, *move, 0, game.side_to_move));
  return CommandDone;
}
