#include "platform/link_pipes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int OpenRetrying(const char* name, int flags) {
  int descriptor;
  do {
    descriptor = open(name, flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

}  // namespace

bool OpenLinkPipes(const char* input_name, const char* output_name, LinkPipeEnds* ends) {
  ends->input = ends->output = ends->own_writer = -1;
  // A non-blocking read open returns at once, so a referee that opens its writer first is let on.
  ends->input = OpenRetrying(input_name, O_RDONLY | O_NONBLOCK);
  if (ends->input < 0) return false;
  ends->output = OpenRetrying(output_name, O_WRONLY | O_APPEND);
  const int flags = ends->output >= 0 ? fcntl(ends->input, F_GETFL) : -1;
  if (flags < 0 || fcntl(ends->input, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    CloseIfOpen(ends->input);
    CloseIfOpen(ends->output);
    return false;
  }
  ends->own_writer = OpenRetrying(input_name, O_WRONLY | O_NONBLOCK);
  return true;
}

void ReleaseOwnWriter(LinkPipeEnds* ends) { CloseIfOpen(ends->own_writer); }

void IgnoreBrokenPipes(BrokenPipeSetting* saved) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved->kept);
}

void RestoreBrokenPipes(const BrokenPipeSetting* saved) { sigaction(SIGPIPE, &saved->kept, nullptr); }

long CurrentProcessId() { return static_cast<long>(getpid()); }
