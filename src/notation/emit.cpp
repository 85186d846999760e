#include "notation/emit.h"

#include <cstdarg>

uint32_t verbosity_mask = 0xCFF;
FILE* console_log_stream = nullptr;

void EmitText(uint32_t mask, const char* format, ...) {
  va_list args;
  if (mask & verbosity_mask) {
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
  }
  if (console_log_stream) {
    va_start(args, format);
    vfprintf(console_log_stream, format, args);
    va_end(args);
    fflush(console_log_stream);
  }
}

void PrintDirect(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  fflush(stdout);
}
