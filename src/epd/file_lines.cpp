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

bool EPDIsOpenFileNamed(FILE* file, const char* name) {
  struct stat open_stat, named_stat;
  return fstat(fileno(file), &open_stat) == 0 && stat(name, &named_stat) == 0 &&
         open_stat.st_dev == named_stat.st_dev && open_stat.st_ino == named_stat.st_ino;
}

bool EPDOpenFilePair(const char* input_name, const char* output_name, FILE** input, FILE** output) {
  *input = std::fopen(input_name, "r");
  *output = nullptr;
  if (!*input) return false;
  if (!EPDIsOpenFileNamed(*input, output_name)) *output = std::fopen(output_name, "w");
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
