#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* CreateFileExclusively(const char* name, const char* mode, int* existed) {
  const int access = std::strchr(mode, '+') ? O_RDWR : O_WRONLY;
  int descriptor;
  do {
    descriptor = open(name, access | O_CREAT | O_EXCL, 0644);
  } while (descriptor < 0 && errno == EINTR);
  if (existed) *existed = descriptor < 0 && errno == EEXIST;
  if (descriptor < 0) return nullptr;
  FILE* stream = fdopen(descriptor, mode);
  if (!stream) close(descriptor);
  return stream;
}

int FileExists(const char* name) {
  struct stat info;
  return stat(name, &info) == 0;
}

int OpenFileForReading(const char* name) {
  int descriptor;
  do {
    descriptor = open(name, O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int64_t FileLengthOf(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

int64_t ReadFileAt(int descriptor, void* buffer, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(descriptor, static_cast<char*>(buffer) + done, size - done,
                              static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int SameOpenFile(int descriptor, FILE* stream) {
  if (!stream) return 0;
  struct stat first, second;
  if (fstat(descriptor, &first) != 0 || fstat(fileno(stream), &second) != 0) return 0;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int DescriptorHoldsLines(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return 0;
  return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
}
