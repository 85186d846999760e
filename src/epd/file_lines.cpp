/*
 * Reads lines into one growing buffer, and opens and closes an input and output pair without
 * letting the output overwrite its own input. A reader goes from EPDStartLineReader through
 * repeated EPDReadLine calls to EPDStopLineReader; each call reuses the buffer, so a returned line
 * is good only until the next call.
 */
#include "epd/file_lines.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>

#include "epd/services.h"
#include "platform/files.h"

namespace {

constexpr size_t kFirstLineRoom = 256;

// Room for at least one more byte and the terminating NUL.
void MakeRoom(EPDLineReader* reader) {
  // With 256 bytes the buffer doubles at length 255, where one more byte and the NUL would need
  // 257.
  if (reader->length + 2 <= reader->room) return;
  const size_t room = reader->room ? reader->room * 2 : kFirstLineRoom;
  char* grown = static_cast<char*>(EPDMemoryGrab(room));
  if (reader->length) std::memcpy(grown, reader->line, reader->length);
  EPDFreeIfSet(reader->line);
  reader->line = grown;
  reader->room = room;
}

}  // namespace

EPDLineReader EPDStartLineReader(FILE* file) { return EPDLineReader{file, nullptr, 0, 0, 0, false}; }

const char* EPDReadLine(EPDLineReader* reader) {
  reader->length = 0;
  reader->too_long = false;
  // Even a line that ends up empty needs a buffer for its NUL.
  MakeRoom(reader);
  int c = getc_unlocked(reader->file);
  if (c == EOF) return nullptr;
  for (; c != EOF; c = getc_unlocked(reader->file)) {
    if (!reader->too_long) {
      if (reader->length == kEPDLongestLine) {
        reader->too_long = true;  // the rest of it is read past
        reader->length = 0;
      } else {
        MakeRoom(reader);
        reader->line[reader->length++] = static_cast<char>(c);
      }
    }
    if (c == '\n') break;
  }
  reader->line[reader->length] = 0;
  ++reader->number;
  return reader->line;
}

void EPDStopLineReader(EPDLineReader* reader) {
  EPDRelease(reader->line);
  reader->room = reader->length = 0;
}

bool EPDIsOpenFileNamed(FILE* file, const char* name) {
  struct stat open_stat, named_stat;
  return fstat(fileno(file), &open_stat) == 0 && stat(name, &named_stat) == 0 &&
         open_stat.st_dev == named_stat.st_dev && open_stat.st_ino == named_stat.st_ino;
}

bool EPDOpenFilePair(const char* input_name, const char* output_name, FILE** input, FILE** output) {
  *input = OpenFileWithoutWaiting(input_name, "r");
  *output = nullptr;
  if (!*input) return false;
  // Compared before the output is opened, because "w" would already have emptied the shared file.
  if (!EPDIsOpenFileNamed(*input, output_name)) *output = OpenFileWithoutWaiting(output_name, "w");
  if (!*output) {
    std::fclose(*input);
    *input = nullptr;
    return false;
  }
  return true;
}

bool EPDCloseFilePair(FILE* input, FILE* output) {
  std::fclose(input);
  // Read while the stream is still open; fclose can fail as well when it flushes the last bytes,
  // so both results count.
  const bool written = !std::ferror(output);
  return std::fclose(output) == 0 && written;
}
