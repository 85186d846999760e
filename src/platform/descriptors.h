// Raw descriptor input: reads that bypass every stream buffer, so that a poll for waiting
// input never misses bytes that a buffer has already taken.
#pragma once
#include <cstdint>

constexpr int kStandardInputDescriptor = 0;

// One read of at most room bytes, retried when a signal interrupts it.
// Returns the byte count, 0 at the end of the source, -1 on a read error.
int ReadDescriptor(int descriptor, char* buffer, int room);
// 1 when a read would not block (bytes waiting, end of input or a failed poll), else 0.
int DescriptorHasInput(int descriptor);
int DescriptorIsTerminal(int descriptor);
// Opens a file for reading without waiting for a FIFO's writer; -1 when it cannot be opened.
int OpenReadDescriptor(const char* path);
// The size of the plain file open on descriptor; -1 for anything else (a pipe, a terminal).
int64_t PlainFileSize(int descriptor);
void CloseDescriptor(int descriptor);
