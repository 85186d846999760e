// File helpers that need the operating system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Creates name only when no file of that name exists, as a stream opened with mode ("w" or
// "w+"). nullptr when the file exists or cannot be created; *existed tells which.
FILE* CreateFileExclusively(const char* name, const char* mode, int* existed);
// 1 when a file of that name exists.
int FileExists(const char* name);

// Opens name as std::fopen does with mode ("r", "rb", "r+", "w", "wb+", "a", ...), but never
// waits in the open: a FIFO, a socket or a device, whose open may wait for a partner for
// ever, is refused (*refused, when given, is then 1). A directory opens for reading as with
// std::fopen (its reads fail), so that callers tell it apart as before.
FILE* OpenFileWithoutWaiting(const char* name, const char* mode, int* refused = nullptr);
// 1 when the open stream is a regular file.
int StreamIsRegularFile(FILE* stream);
// Opens a regular file for reading bytes, without waiting in the open; -1 when it cannot be
// opened or is no regular file (*not_regular, when given, tells which). Close it with
// CloseDescriptor (platform/descriptors.h).
int OpenFileForReading(const char* name, int* not_regular = nullptr);
// Length in bytes of an open file, or -1.
int64_t FileLengthOf(int descriptor);
// Reads up to size bytes from the 64-bit offset without moving the file position: the bytes
// read (fewer at the end of the file), or -1 on a read error.
int64_t ReadFileAt(int descriptor, void* buffer, size_t size, uint64_t offset);
// 1 when the open descriptor and the open stream are the same file (device and inode), also
// through another name or a link.
int SameOpenFile(int descriptor, FILE* stream);
// 1 when lines can be read from the open descriptor: a regular file, a pipe or a character
// device such as a terminal; 0 for a directory and the like.
int DescriptorHoldsLines(int descriptor);
// The size of the open stream's file (its buffered writes flushed first), or -1.
int64_t OpenFileSize(FILE* stream);

// A new file beside path, named path with a unique ending and opened "wb+" with the
// permissions an ordinary new file gets; its name goes to name (room bytes). nullptr on failure.
FILE* CreateFileBeside(const char* path, char* name, int room);
// A new private directory beside path, named path with a unique ending; false on failure.
bool CreateDirectoryBeside(const char* path, char* name, int room);
// Flushes the stream's file to the disk and renames it to path; false on failure.
bool CommitFileAs(FILE* stream, const char* temporary_name, const char* path);
// Removes the empty directory name; false on failure.
bool RemoveDirectory(const char* name);

// Waits for an exclusive lock on length bytes from offset of the stream's file, shared with
// other processes; false when the lock cannot be had (the call is not retried).
bool LockFileRange(FILE* stream, int64_t offset, int64_t length);
void UnlockFileRange(FILE* stream, int64_t offset, int64_t length);
