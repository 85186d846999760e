#include "platform/descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

int ReadDescriptor(int descriptor, char* buffer, int room) {
  if (room <= 0) return 0;
  for (;;) {
    ssize_t n = read(descriptor, buffer, static_cast<size_t>(room));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return -1;
  }
}

int DescriptorHasInput(int descriptor) {
  pollfd probe{descriptor, POLLIN, 0};
  int ready;
  do {
    ready = poll(&probe, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // A failed poll counts as waiting input, so that the caller goes on to read.
  if (ready < 0) return 1;
  return ready > 0 && (probe.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int DescriptorIsTerminal(int descriptor) { return isatty(descriptor) ? 1 : 0; }

int OpenReadDescriptor(const char* path) {
  int descriptor;
  // Not blocking in the open, so that a FIFO without a writer cannot hold it: its reads then
  // find the end at once.
  do {
    descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  const int status = fcntl(descriptor, F_GETFL);
  if (status < 0 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) < 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int64_t PlainFileSize(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

void CloseDescriptor(int descriptor) {
  if (descriptor > kStandardInputDescriptor) close(descriptor);
}
