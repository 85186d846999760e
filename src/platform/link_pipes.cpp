#include "platform/link_pipes.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between two looks for a referee that has not opened its end yet.
constexpr int kArrivalStepMilliseconds = 20;
constexpr size_t kReadChunkBytes = 4096;

int64_t MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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

bool MakeBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Waits up to milliseconds (-1: without limit) for the descriptor to be readable or hung up;
// true when poll said so.
bool WaitForReadable(int descriptor, int milliseconds) {
  pollfd probe{descriptor, POLLIN, 0};
  return poll(&probe, 1, milliseconds) > 0;
}

int StepBefore(int64_t limit) {
  const int64_t left = limit - MonotonicMilliseconds();
  if (left <= 0) return 0;
  return left < kArrivalStepMilliseconds ? static_cast<int>(left) : kArrivalStepMilliseconds;
}

// Moves the first whole line out of pending (from offset from on, where the search for its
// newline resumes) into line; false when pending holds none yet.
bool TakePendingLine(std::string* pending, size_t from, std::string* line) {
  const size_t newline = pending->find('\n', from);
  if (newline == std::string::npos) return false;
  line->assign(*pending, 0, newline);
  pending->erase(0, newline + 1);
  return true;
}

}  // namespace

bool OpenLinkPipes(const char* input_name, const char* output_name, LinkPipeEnds* ends) {
  ends->input = ends->output = -1;
  ends->input_is_pipe = false;
  ends->writer_seen = false;
  ends->pending.clear();
  ends->arrival_limit = MonotonicMilliseconds() + kLinkArrivalMilliseconds;
  // A non-blocking read open returns at once, so a referee that opens its writer first is let on.
  ends->input = OpenRetrying(input_name, O_RDONLY | O_NONBLOCK);
  if (ends->input < 0) return false;
  struct stat info;
  ends->input_is_pipe = fstat(ends->input, &info) == 0 && S_ISFIFO(info.st_mode);
  // A FIFO without a reader refuses a non-blocking write open: look again until the referee's
  // reader is there or the time is up.
  for (;;) {
    ends->output = OpenRetrying(output_name, O_WRONLY | O_APPEND | O_NONBLOCK);
    if (ends->output >= 0 || errno != ENXIO) break;
    const int step = StepBefore(ends->arrival_limit);
    if (step == 0) break;
    poll(nullptr, 0, step);
  }
  if (ends->output < 0 || !MakeBlocking(ends->output)) {
    CloseLinkPipes(ends);
    return false;
  }
  return true;
}

bool ReadLinkLine(LinkPipeEnds* ends, std::string* line, size_t longest) {
  size_t scanned = 0;
  bool woken_for_nothing = false;
  for (;;) {
    if (TakePendingLine(&ends->pending, scanned, line)) return line->size() <= longest;
    scanned = ends->pending.size();
    if (scanned > longest) return false;
    char chunk[kReadChunkBytes];
    const ssize_t got = read(ends->input, chunk, sizeof chunk);
    if (got > 0) {
      ends->writer_seen = true;
      ends->pending.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      // The writer is there; wait for its next bytes or its close.
      ends->writer_seen = true;
      WaitForReadable(ends->input, -1);
      continue;
    }
    if (got < 0) return false;
    // No writer: a plain file has ended, the referee has left, or it has not come yet.
    if (!ends->input_is_pipe || ends->writer_seen) return false;
    const int step = StepBefore(ends->arrival_limit);
    if (step == 0) return false;
    // Where poll reports a FIFO without writers as hung up, it returns at once: sleep instead.
    if (woken_for_nothing) poll(nullptr, 0, step);
    woken_for_nothing = WaitForReadable(ends->input, step);
  }
}

void CloseLinkPipes(LinkPipeEnds* ends) {
  CloseIfOpen(ends->input);
  CloseIfOpen(ends->output);
  ends->pending.clear();
}

void IgnoreBrokenPipes(BrokenPipeSetting* saved) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved->kept);
}

void RestoreBrokenPipes(const BrokenPipeSetting* saved) { sigaction(SIGPIPE, &saved->kept, nullptr); }

long CurrentProcessId() { return static_cast<long>(getpid()); }
