#include <cstdio>
#include <cstdlib>

#include "driver/state.h"
#include "notation/emit.h"

void ExitProgram(int status) {
  fflush(stdout);
  if (console_log_stream) {
    fclose(console_log_stream);
    console_log_stream = nullptr;
  }
  std::exit(status);
}
