#include "epd/file_lines.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include "epd/services.h"

EPDLineReader EPDStartLineReader(FILE* file) { return EPDLineReader{file, nullptr, 0}; }

const char* EPDReadLine(EPDLineReader* reader) {
  errno = 0;
  if (getline(&reader->line, &reader->room, reader->file) < 0) {
    if (errno == ENOMEM) EPDExitFatal("EPDMemoryGrab");
    return nullptr;
  }
  return reader->line;
}

void EPDStopLineReader(EPDLineReader* reader) {
  EPDRelease(reader->line);  // getline's buffer comes from the same C heap
  reader->room = 0;
}

bool EPDOpenFilePair(const char* input_name, const char* output_name, FILE** input, FILE** output) {
  *input = std::fopen(input_name, "r");
  *output = nullptr;
  if (!*input) return false;
  struct stat in_stat, out_stat;
  const bool same = fstat(fileno(*input), &in_stat) == 0 && stat(output_name, &out_stat) == 0 &&
                    in_stat.st_dev == out_stat.st_dev && in_stat.st_ino == out_stat.st_ino;
  if (!same) *output = std::fopen(output_name, "w");
  if (!*output) {
    std::fclose(*input);
    *input = nullptr;
    return false;
  }
  return true;
}

bool EPDCloseFilePair(FILE* input, FILE* output) {
  std::fclose(input);
  const bool written = !std::ferror(output);
  return std::fclose(output) == 0 && written;
}
