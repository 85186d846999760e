/*
 * Gives the toolkit its heap blocks and strings, and ends the program when memory is refused. The
 * string routines allocate through EPDMemoryGrab, so their callers need no null check. The joining
 * and appending routines consume their first argument: only the returned pointer may be used
 * afterwards.
 */
#include "epd/services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

EPDHeapSource epd_heap_source = std::malloc;

void* EPDMemoryGrab(size_t size) {
  // malloc may answer a zero-byte request with null, which would look like a refusal here.
  void* block = epd_heap_source(size == 0 ? 1 : size);
  if (!block) EPDExitFatal("EPDMemoryGrab");
  return block;
}

void EPDExitFatal(const char* routine) {
  std::fprintf(stderr, "EPD Fatal error: %s.\n", routine);
  std::exit(1);
}

void EPDReportSwitchFault(const char* routine) {
  std::fputs("Switch fault detected.\n", stderr);
  EPDExitFatal(routine);
}

char* EPDCopyRange(const char* text, size_t length) {
  char* copy = static_cast<char*>(EPDMemoryGrab(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* EPDCopyString(const char* text) { return EPDCopyRange(text, std::strlen(text)); }

char* EPDJoinStrings(char* first, const char* second) {
  const size_t first_length = std::strlen(first);
  const size_t second_length = std::strlen(second);
  char* joined = static_cast<char*>(EPDMemoryGrab(first_length + second_length + 1));
  std::memcpy(joined, first, first_length);
  // The extra byte copies second's NUL. first is freed only afterwards, so second may point into
  // first.
  std::memcpy(joined + first_length, second, second_length + 1);
  EPDFreeIfSet(first);
  return joined;
}

char* EPDAddChar(char* text, char c) {
  const size_t length = std::strlen(text);
  char* longer = static_cast<char*>(EPDMemoryGrab(length + 2));
  std::memcpy(longer, text, length);
  EPDFreeIfSet(text);
  longer[length] = c;
  longer[length + 1] = '\0';
  return longer;
}

void EPDFreeIfSet(void* block) {
  if (block) std::free(block);
}
