/*
 * Opens, reads, replaces and locks files through POSIX descriptors, handing most of them on as
 * stdio streams. Opens for existing names go through one non-blocking helper, so a FIFO or device
 * is turned away instead of stalling the program. A file is replaced in two steps:
 * CreateFileBeside makes a uniquely named neighbour to be written, then CommitFileAs flushes it
 * and renames it over the target. Calls that a signal can interrupt while they wait are mostly
 * retried on EINTR.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_EXCL makes the check for the name and its creation one step, so two processes cannot both
// succeed. existed is 1 only when the name was already taken, which tells that case from other
// failures.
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

namespace {

// open() that never waits for the other end of a FIFO (nor for a device); the descriptor
// blocks again once it is open.
int OpenWithoutWaiting(const char* name, int flags, mode_t permissions) {
  int descriptor;
  do {
    descriptor = open(name, flags | O_NONBLOCK | O_CLOEXEC, permissions);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  // The flags are read first so that clearing O_NONBLOCK keeps the others, such as O_APPEND from
  // an "a" mode.
  const int status = fcntl(descriptor, F_GETFL);
  if (status < 0 || fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) < 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

bool IsRegularFile(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// A FIFO, a socket or a device: what may wait for a partner in its open or its reads.
bool IsSpecialFile(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode); }

// The open() flags of a std::fopen mode; -1 for a text that is no mode.
int FlagsOfMode(const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': return update ? O_RDWR : O_RDONLY;
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

constexpr mode_t kNewFilePermissions = 0666;  // less the umask, as std::fopen makes them

}  // namespace

// refused is set only for a FIFO, socket or device; a bad mode or a missing file gives null with
// refused left at 0.
FILE* OpenFileWithoutWaiting(const char* name, const char* mode, int* refused) {
  if (refused) *refused = 0;
  const int flags = FlagsOfMode(mode);
  if (flags < 0) return nullptr;
  const int descriptor = OpenWithoutWaiting(name, flags, kNewFilePermissions);
  struct stat info;
  if (descriptor < 0) {
    // A FIFO without a reader refuses a write open at once.
    if (refused && stat(name, &info) == 0 && IsSpecialFile(info)) *refused = 1;
    return nullptr;
  }
  if (fstat(descriptor, &info) != 0 || IsSpecialFile(info)) {
    close(descriptor);
    if (refused) *refused = 1;
    return nullptr;
  }
  FILE* stream = fdopen(descriptor, mode);
  if (!stream) close(descriptor);
  return stream;
}

int StreamIsRegularFile(FILE* stream) { return stream && IsRegularFile(fileno(stream)) ? 1 : 0; }

// Stricter than OpenFileWithoutWaiting: a directory is turned away too. The caller owns the
// descriptor returned.
int OpenFileForReading(const char* name, int* not_regular) {
  if (not_regular) *not_regular = 0;
  const int descriptor = OpenWithoutWaiting(name, O_RDONLY, 0);
  if (descriptor >= 0 && IsRegularFile(descriptor)) return descriptor;
  if (descriptor >= 0) {
    close(descriptor);
    if (not_regular) *not_regular = 1;
  }
  return -1;
}

int64_t FileLengthOf(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

// Short reads are continued, so a count below size means the file ended: 100 bytes asked at offset
// 950 of a 1000-byte file return 50. An error gives -1 even after some bytes have arrived. pread
// leaves the descriptor's own position alone.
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

// Device and inode together identify a file, so two different paths or hard links to it still
// match.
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

// Flushed first, since fstat does not see bytes still in the stream's buffer.
int64_t OpenFileSize(FILE* stream) {
  struct stat info;
  if (std::fflush(stream) != 0 || fstat(fileno(stream), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

namespace {

constexpr const char* kUniqueEnding = ".XXXXXX";

// snprintf returns the length the whole text needs, without its terminator: "book.bin" gives 15,
// so room must be at least 16.
bool UniquePattern(const char* path, char* name, int room) {
  return std::snprintf(name, static_cast<size_t>(room), "%s%s", path, kUniqueEnding) < room;
}

// The directory part of path ("." when it has none).
std::string DirectoryOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<size_t>(slash - path));
}

// A length of 0 reaches to the end of the file, however far it grows. These locks belong to the
// process, so they do not keep its own threads apart.
bool LockRange(FILE* stream, short kind, int64_t offset, int64_t length, int command) {
  struct flock range {};
  range.l_type = kind;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  range.l_len = static_cast<off_t>(length);
  int status;
  do {
    status = fcntl(fileno(stream), command, &range);
  } while (status != 0 && errno == EINTR);
  return status == 0;
}

}  // namespace

FILE* CreateFileBeside(const char* path, char* name, int room) {
  if (!UniquePattern(path, name, room)) return nullptr;
  const int descriptor = mkstemp(name);
  if (descriptor < 0) return nullptr;
  // The umask can only be read by setting it, so it is put back at once. mkstemp creates the file
  // for its owner alone; with a mask of 022 the fchmod below widens that to 0644.
  const mode_t mask = umask(0);
  umask(mask);
  FILE* stream = fchmod(descriptor, 0666 & ~mask) == 0 ? fdopen(descriptor, "wb+") : nullptr;
  if (!stream) {
    close(descriptor);
    unlink(name);
  }
  return stream;
}

bool CreateDirectoryBeside(const char* path, char* name, int room) {
  return UniquePattern(path, name, room) && mkdtemp(name) != nullptr;
}

// The data must be on disk before the rename, or a crash could leave path naming an incomplete
// file. On false the temporary file keeps its name and path is untouched; the stream stays open
// either way.
bool CommitFileAs(FILE* stream, const char* temporary_name, const char* path) {
  if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) return false;
  if (std::rename(temporary_name, path) != 0) return false;
  // The new name itself reaches the disk with its directory.
  const int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

bool RemoveDirectory(const char* name) { return rmdir(name) == 0; }

// Waits until other processes release the range; a write lock needs a stream open for writing.
bool LockFileRange(FILE* stream, int64_t offset, int64_t length) {
  return LockRange(stream, F_WRLCK, offset, length, F_SETLKW);
}

void UnlockFileRange(FILE* stream, int64_t offset, int64_t length) {
  LockRange(stream, F_UNLCK, offset, length, F_SETLK);
}
