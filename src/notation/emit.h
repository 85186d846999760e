// The one message routine: class mask, console and log copy.
#pragma once
#include <cstdint>
#include <cstdio>

extern uint32_t verbosity_mask;
extern FILE* console_log_stream;

void EmitText(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Written straight to standard output and flushed; never logged.
void PrintDirect(const char* format, ...) __attribute__((format(printf, 1, 2)));
