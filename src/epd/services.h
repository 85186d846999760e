// The toolkit's lowest layer: its one allocator, its fatal exit and its string routines.
// Every toolkit string is a NUL-terminated heap block with one owner.
#pragma once
#include <cstddef>
#include <cstdint>

// Where the allocator asks for memory; tests swap in one that refuses.
using EPDHeapSource = void* (*)(size_t size);
extern EPDHeapSource epd_heap_source;

// A block of at least one byte; never null: a refused request ends the program.
void* EPDMemoryGrab(size_t size);
// "EPD Fatal error: <routine>." on standard error, then exit status 1.
[[noreturn]] void EPDExitFatal(const char* routine);
// "Switch fault detected." first, then as EPDExitFatal.
[[noreturn]] void EPDReportSwitchFault(const char* routine);

char* EPDCopyString(const char* text);
// A new string of length bytes of text and a NUL; text need not be terminated there.
char* EPDCopyRange(const char* text, size_t length);
// first followed by second; frees first.
char* EPDJoinStrings(char* first, const char* second);
// text followed by c; frees text.
char* EPDAddChar(char* text, char c);
void EPDFreeIfSet(void* block);

// Releases the block and forgets it: the pointer becomes null.
template <typename T>
inline void EPDRelease(T*& block) {
  EPDFreeIfSet(block);
  block = nullptr;
}
