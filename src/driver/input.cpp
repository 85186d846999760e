#include "driver/input.h"

#include <cstring>

#include "driver/interpreter.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "platform/files.h"
#include "platform/descriptors.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"

InputState input;

namespace {

constexpr int kLargestRead = 4096;

// Cuts one line from the front of pending_input. A buffer full of text without a newline is an
// over-long line: it is cut at the buffer's end and the rest of it is dropped as it arrives.
int CutPendingLine(char* destination, int room) {
  char* text = input.pending_input;
  int length = input.pending_length;
  char* newline = static_cast<char*>(std::memchr(text, '\n', static_cast<size_t>(length)));
  int line_length;
  int consumed;
  if (newline) {
    line_length = static_cast<int>(newline - text);
    consumed = line_length + 1;
  } else if (length >= kPendingRoom - 1) {
    line_length = length;
    consumed = length;
    input.skipping_overlong_line = 1;
  } else {
    return 0;
  }
  char* carriage_return = static_cast<char*>(std::memchr(text, '\r', static_cast<size_t>(line_length)));
  if (carriage_return) *carriage_return = ' ';
  int copied = line_length < room - 1 ? line_length : room - 1;
  std::memcpy(destination, text, static_cast<size_t>(copied));
  destination[copied] = 0;
  input.pending_length = length - consumed;
  std::memmove(text, text + consumed, static_cast<size_t>(input.pending_length));
  text[input.pending_length] = 0;
  return 1;
}

bool PendingHoldsNewline() {
  return std::memchr(input.pending_input, '\n', static_cast<size_t>(input.pending_length)) != nullptr;
}

}  // namespace

void SwitchCommandSource(int descriptor) {
  if (input.command_source != kStandardInputDescriptor && input.command_source != descriptor)
    CloseDescriptor(input.command_source);
  input.command_source = descriptor;
  input.source_bytes_left = descriptor == kStandardInputDescriptor ? -1 : PlainFileSize(descriptor);
}

int FillInputBuffer() {
  int room = kPendingRoom - 1 - input.pending_length;
  if (room <= 0) return 1;
  if (room > kLargestRead) room = kLargestRead;
  if (input.source_bytes_left >= 0 && room > input.source_bytes_left)
    room = static_cast<int>(input.source_bytes_left);
  char* tail = input.pending_input + input.pending_length;
  int n = room > 0 ? ReadDescriptor(input.command_source, tail, room) : 0;
  if (n > 0 && input.source_bytes_left >= 0) input.source_bytes_left -= n;
  if (n < 0) {
    EmitText(MessageAlways, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ExitProgram(1);
  }
  if (n == 0) {
    if (input.command_source != kStandardInputDescriptor) {
      // The end of a file ends its last line, so that it is not glued to the next source's first.
      if (input.pending_length > 0 && input.pending_input[input.pending_length - 1] != '\n' &&
          input.pending_length < kPendingRoom - 1 && !input.skipping_overlong_line) {
        input.pending_input[input.pending_length++] = '\n';
        input.pending_input[input.pending_length] = 0;
      }
      input.skipping_overlong_line = 0;
      SwitchCommandSource(kStandardInputDescriptor);
    } else {
      input.end_of_input = 1;
    }
    return 0;
  }
  if (input.skipping_overlong_line) {
    char* newline = static_cast<char*>(std::memchr(tail, '\n', static_cast<size_t>(n)));
    if (!newline) {
      n = 0;
    } else {
      int kept = n - static_cast<int>(newline + 1 - tail);
      std::memmove(tail, newline + 1, static_cast<size_t>(kept));
      n = kept;
      input.skipping_overlong_line = 0;
    }
  }
  input.pending_length += n;
  input.pending_input[input.pending_length] = 0;
  return 1;
}

int TakeInputLine(int blocking, char* destination, int room) {
  destination[0] = 0;
  if (CutPendingLine(destination, room)) return 1;
  if (blocking) {
    do {
      // The end of a file source may still have ended its last line.
      if (FillInputBuffer() == 0) return CutPendingLine(destination, room) ? 1 : -1;
    } while (!CutPendingLine(destination, room));
    return 1;
  }
  if (!InputWaiting()) return 0;
  FillInputBuffer();
  return CutPendingLine(destination, room);
}

int InputCanBePolled() {
  // Batch mode holds back input from the searches that end by themselves; a ponder or an
  // analysis search ends only through its input.
  if (driver.batch_enabled && !search_modes.searching_ponder) return 0;
  // Standard input stays what it was at start-up, so the terminal test is made once.
  static const int input_is_terminal = DescriptorIsTerminal(kStandardInputDescriptor);
  return search_modes.xboard_mode || search_modes.ics_mode || input_is_terminal || search_modes.analysis_mode ? 1 : 0;
}

int InputWaiting() {
  if (!InputCanBePolled()) return 0;
  if (PendingHoldsNewline()) return 1;
  return DescriptorHasInput(kStandardInputDescriptor);
}

void DiscardPendingInput() {
  input.pending_length = 0;
  input.pending_input[0] = 0;
}
