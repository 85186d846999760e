/*
 * Turns a callback that supplies text lines into a FILE* by way of fopencookie. Each read hands
 * out bytes of the current line and asks the supplier for another only when that line is used up,
 * so a line longer than the reader's buffer spans several reads. The stream owns its state, which
 * fclose deletes.
 */
#include "platform/line_stream.h"

#include <sys/types.h>

#include <cstring>

namespace {

constexpr int kLineRoom = 8192;

struct LineStreamState {
  LineSupplier supplier;
  char line[kLineRoom + 1];  // the line and its newline
  size_t length = 0;
  size_t offset = 0;
  bool ended = false;
};

ssize_t ReadSuppliedLines(void* cookie, char* buffer, size_t size) {
  auto* state = static_cast<LineStreamState*>(cookie);
  if (state->offset == state->length) {
    if (state->ended || state->supplier(state->line, kLineRoom) != 1) {
      state->ended = true;
      return 0;
    }
    state->length = std::strlen(state->line);
    // The newline overwrites the terminating NUL, so from here on length alone marks the end of
    // the line.
    state->line[state->length++] = '\n';
    state->offset = 0;
  }
  const size_t count = size < state->length - state->offset ? size : state->length - state->offset;
  std::memcpy(buffer, state->line + state->offset, count);
  state->offset += count;
  return static_cast<ssize_t>(count);
}

int CloseLineStream(void* cookie) {
  delete static_cast<LineStreamState*>(cookie);
  return 0;
}

}  // namespace

FILE* OpenLineStream(LineSupplier supplier) {
  auto* state = new LineStreamState{};
  state->supplier = supplier;
  cookie_io_functions_t functions{};
  functions.read = ReadSuppliedLines;
  functions.close = CloseLineStream;
  FILE* stream = fopencookie(state, "r", functions);
  // Without a stream no close callback will run, so the state is freed here.
  if (!stream) delete state;
  return stream;
}
