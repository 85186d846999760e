#include "book/book_files.h"

#include "book/book_format.h"
#include "notation/emit.h"
#include "platform/files.h"

FILE* main_book = nullptr;
FILE* start_book = nullptr;
FILE* default_start_book = nullptr;
FILE* computer_book = nullptr;

namespace {

// The start book opened for one opponent, closed when another start book takes its place.
FILE* special_start_book = nullptr;

constexpr uint32_t kOldestMajor = 20, kOldestMinor = 17;
constexpr int kBookPathRoom = 256;

// The book file, when it is a regular file: a FIFO or a device there is refused with a message
// instead of holding the open (*refused then set, when given).
FILE* OpenInDirectory(const char* book_dir, const char* name, const char* mode, bool* refused = nullptr) {
  if (refused) *refused = false;
  char path[kBookPathRoom];
  if (std::snprintf(path, sizeof path, "%s/%s", book_dir, name) >= static_cast<int>(sizeof path)) return nullptr;
  int not_regular = 0;
  FILE* book = OpenFileWithoutWaiting(path, mode, &not_regular);
  if (book && !StreamIsRegularFile(book)) {
    std::fclose(book);
    book = nullptr;
    not_regular = 1;
  }
  if (not_regular) {
    EmitText(MessageGeneral, "unable to open book file [%s/%s]: not a regular file.\n", book_dir, name);
    if (refused) *refused = true;
  }
  return book;
}

FILE** const kBookHandles[] = {&main_book, &start_book, &default_start_book, &computer_book, &special_start_book};

// Closes the stream a handle holds, once, and clears every handle that holds it.
void CloseBookStream(FILE* stream) {
  if (!stream) return;
  for (FILE** handle : kBookHandles)
    if (*handle == stream) *handle = nullptr;
  std::fclose(stream);
}

// The start book in use becomes next; the one it replaces is closed unless the main, the
// default or the computer book is that stream ("book on" and an opponent's book are no other's).
void ReplaceStartBook(FILE* next) {
  FILE* const previous = start_book;
  start_book = next;
  if (!previous || previous == next) return;
  if (previous == main_book || previous == default_start_book || previous == computer_book) return;
  CloseBookStream(previous);
}

// 0 when the main book can be used, else why not.
const char* MainBookFault(FILE* book) {
  const int64_t size = BookFileSize(book);
  if (size < kSmallestBookBytes) return "\nERROR!  book.bin is too short to be a book\n";
  uint8_t word[kBookWordBytes];
  if (std::fseek(book, static_cast<long>(size - kBookWordBytes), SEEK_SET) != 0 ||
      std::fread(word, 1, sizeof word, book) != sizeof word)
    return "\nERROR!  book.bin cannot be read\n";
  const uint32_t version = DecodeLittleEndian32(word);
  const int major = static_cast<int16_t>(version >> 16), minor = static_cast<int>(version & 0xFFFF);
  if (major < static_cast<int>(kOldestMajor) || (major == static_cast<int>(kOldestMajor) && minor < static_cast<int>(kOldestMinor)))
    return "\nERROR!  book.bin not made by version 20.17 or later\n";
  return nullptr;
}

}  // namespace

void OpenBookFiles(const char* book_dir) {
  bool refused = false;
  main_book = OpenInDirectory(book_dir, "book.bin", "rb+", &refused);
  if (!main_book && refused) {
    EmitText(MessageGeneral, "book is disabled\n");
  } else if (!main_book) {
    main_book = OpenInDirectory(book_dir, "book.bin", "rb");
    if (main_book) {
      EmitText(MessageGeneral, "unable to open book file [%s/book.bin] for \"write\".\n", book_dir);
      EmitText(MessageGeneral, "learning is disabled\n");
    } else {
      EmitText(MessageGeneral, "unable to open book file [%s/book.bin].\n", book_dir);
      EmitText(MessageGeneral, "book is disabled\n");
    }
  }
  start_book = default_start_book = OpenInDirectory(book_dir, "books.bin", "rb", &refused);
  if (!start_book && !refused) EmitText(MessageGeneral, "unable to open book file [%s/books.bin].\n", book_dir);
  computer_book = OpenInDirectory(book_dir, "bookc.bin", "rb");
  if (computer_book) EmitText(MessageGeneral, "found computer opening book file [%s/bookc.bin].\n", book_dir);
  if (!main_book) return;
  if (const char* fault = MainBookFault(main_book)) {
    EmitText(MessageAlways, "%s", fault);
    CloseMainAndStartBook();
  }
}

void SwitchBookFilesOff() {
  for (FILE** handle : kBookHandles) CloseBookStream(*handle);
  EmitText(MessageAlways, "book file disabled.\n");
}

void SwitchBookFilesOn(const char* book_dir) {
  if (main_book) return;
  main_book = OpenInDirectory(book_dir, "book.bin", "rb+");
  // The start book is only read: a read-only file serves as well.
  if (!start_book) start_book = OpenInDirectory(book_dir, "books.bin", "rb");
  EmitText(MessageAlways, "book file enabled.\n");
}

void CloseMainAndStartBook() {
  CloseBookStream(main_book);
  CloseBookStream(start_book);
}

void AdoptBuiltBook(FILE* built) {
  CloseBookStream(main_book);
  main_book = built;
}

SetAsideBooks SetBooksAside() {
  const SetAsideBooks books{main_book, start_book, special_start_book};
  main_book = start_book = special_start_book = nullptr;
  return books;
}

void PutBooksBack(const SetAsideBooks& books) {
  CloseBookStream(special_start_book);
  main_book = books.main;
  start_book = books.start;
  special_start_book = books.special;
}

int UseSpecialStartBook(const char* path) {
  FILE* book = OpenFileWithoutWaiting(path, "rb");
  if (!book) return 0;
  ReplaceStartBook(book);
  special_start_book = book;
  return 1;
}

void UseComputerStartBook() { ReplaceStartBook(computer_book ? computer_book : default_start_book); }

void UseDefaultStartBook() { ReplaceStartBook(default_start_book); }
