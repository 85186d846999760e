/*
 * Turns numbers into the little-endian bytes of a book file and back, and reads, searches and
 * rewrites clusters. A lookup runs from position key to slot, index word, count word and entries,
 * and nothing is decoded until offset and count have been checked against the file size. Each step
 * leaves the stream where the next one starts, so the order of seek, count and entries matters.
 * The cluster reader and writer each use a static byte buffer, so calls to either must not
 * overlap.
 */
#include "book/book_format.h"

#include <bit>
#include <cstdlib>

#include "board/board.h"
#include "platform/files.h"

BookEntry cluster_buffer[kClusterEntryLimit];

namespace {

constexpr int kByteBits = 8;

// Shifts instead of a memory copy make the result independent of the host: 0x0102 with count 4
// becomes 02 01 00 00.
void EncodeBytes(uint64_t value, int count, uint8_t* bytes) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (kByteBits * i));
}

// Starts at the last byte so that byte 0 ends up lowest: 02 01 00 00 gives 0x0102 again.
uint64_t DecodeBytes(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << kByteBits) | bytes[i];
  return value;
}

// Entry layout: key, status word, learned value.
constexpr int kKeyAt = 0, kStatusAt = 8, kLearnAt = 12;

// The cluster's count word and entries, read from offset; count -1 when any of it is damaged.
// A cluster lies between the index and the version word.
int ReadCountAt(FILE* book, int64_t offset, int64_t size) {
  // A size of -1 makes this negative, so the range test below also turns down a file whose size is
  // unknown.
  const int64_t clusters_end = size - kBookWordBytes;
  if (offset < kBookIndexBytes || offset + kBookWordBytes > clusters_end) return -1;
  if (std::fseek(book, static_cast<long>(offset), SEEK_SET) != 0) return -1;
  uint8_t word[kBookWordBytes];
  if (std::fread(word, 1, sizeof word, book) != sizeof word) return -1;
  const uint32_t count = DecodeLittleEndian32(word);
  if (count > kClusterEntryLimit) return -1;
  // The entries must end before the version word: 3 entries need 4 + 48 = 52 bytes from offset.
  if (offset + kBookWordBytes + int64_t{kBookEntryBytes} * count > clusters_end) return -1;
  return static_cast<int>(count);
}

}  // namespace

// "20.17" gives (20 << 16) + 17 = 1310737; a text with no dot after the first number gets minor 0.
uint32_t BookVersionWord(const char* version_text) {
  char* rest = nullptr;
  const unsigned long major = std::strtoul(version_text, &rest, 10);
  const unsigned long minor = *rest == '.' ? std::strtoul(rest + 1, nullptr, 10) : 0;
  return static_cast<uint32_t>((major << 16) + minor);
}

void EncodeLittleEndian64(uint64_t value, uint8_t* bytes) { EncodeBytes(value, 8, bytes); }
void EncodeLittleEndian32(uint32_t value, uint8_t* bytes) { EncodeBytes(value, 4, bytes); }
void EncodeLittleEndianFloat(float value, uint8_t* bytes) { EncodeBytes(std::bit_cast<uint32_t>(value), 4, bytes); }
uint64_t DecodeLittleEndian64(const uint8_t* bytes) { return DecodeBytes(bytes, 8); }
uint32_t DecodeLittleEndian32(const uint8_t* bytes) { return static_cast<uint32_t>(DecodeBytes(bytes, 4)); }
float DecodeLittleEndianFloat(const uint8_t* bytes) { return std::bit_cast<float>(DecodeLittleEndian32(bytes)); }

// The slot is the top 15 bits, all taken from before, so the moves of one position share a
// cluster; the low bits of after tell them apart.
uint64_t BookEntryKey(uint64_t before, uint64_t after, Color mover) {
  return ((after ^ side_keys[mover]) & kKeyLowBits) | (before & ~kKeyLowBits);
}

bool ReadBookCluster(FILE* stream, int n, BookEntry* entries) {
  static uint8_t bytes[kClusterEntryLimit * kBookEntryBytes];
  // Zero entries pass and succeed, since nothing is wanted and nothing is read.
  if (n < 0 || n > kClusterEntryLimit) return false;
  const size_t wanted = static_cast<size_t>(n) * kBookEntryBytes;
  if (std::fread(bytes, 1, wanted, stream) != wanted) return false;
  for (int i = 0; i < n; ++i) {
    const uint8_t* record = bytes + i * kBookEntryBytes;
    entries[i].entry_key = DecodeLittleEndian64(record + kKeyAt);
    entries[i].status_word = DecodeLittleEndian32(record + kStatusAt);
    entries[i].learn_value = DecodeLittleEndianFloat(record + kLearnAt);
  }
  return true;
}

bool WriteBookCluster(FILE* stream, int n, const BookEntry* entries) {
  static uint8_t bytes[kClusterEntryLimit * kBookEntryBytes];
  if (n < 0 || n > kClusterEntryLimit) return false;
  for (int i = 0; i < n; ++i) {
    uint8_t* record = bytes + i * kBookEntryBytes;
    EncodeLittleEndian64(entries[i].entry_key, record + kKeyAt);
    EncodeLittleEndian32(entries[i].status_word, record + kStatusAt);
    EncodeLittleEndianFloat(entries[i].learn_value, record + kLearnAt);
  }
  const size_t wanted = static_cast<size_t>(n) * kBookEntryBytes;
  return std::fwrite(bytes, 1, wanted, stream) == wanted;
}

int64_t BookFileSize(FILE* book) { return book ? OpenFileSize(book) : -1; }

BookClusterPlace LoadBookClusterAt(FILE* book, int64_t offset, BookEntry* entries) {
  const BookClusterPlace none{0, 0};
  const int count = ReadCountAt(book, offset, BookFileSize(book));
  // ReadCountAt has left the stream just behind the count word, where the entries begin.
  if (count < 0 || !ReadBookCluster(book, count, entries)) return none;
  return {offset, count};
}

BookClusterPlace LoadBookCluster(FILE* book, uint64_t position_key, BookEntry* entries) {
  const BookClusterPlace none{0, 0};
  if (!book) return none;
  uint8_t word[kBookWordBytes];
  if (std::fseek(book, static_cast<long>(int64_t{BookSlotOf(position_key)} * kBookWordBytes), SEEK_SET) != 0 ||
      std::fread(word, 1, sizeof word, book) != sizeof word)
    return none;
  // Read as signed, kNoClusterWord becomes -1, so the single test below catches an empty slot as
  // well as a zero word.
  const int32_t offset = static_cast<int32_t>(DecodeLittleEndian32(word));
  if (offset <= 0) return none;
  return LoadBookClusterAt(book, offset, entries);
}

BookEntry* FindBookEntry(BookEntry* entries, int count, uint64_t key) {
  for (int i = 0; i < count; ++i)
    if (entries[i].entry_key == key) return &entries[i];
  return nullptr;
}

// The count word is skipped and stays as it is, so count must be the one the cluster was loaded
// with; a larger one would run into the next cluster. The seek is also what lets a stream switch
// from reading to writing.
bool RewriteBookCluster(FILE* book, int64_t offset, int count, const BookEntry* entries) {
  if (std::fseek(book, static_cast<long>(offset + kBookWordBytes), SEEK_SET) != 0) return false;
  const bool written = WriteBookCluster(book, count, entries);
  return std::fflush(book) == 0 && written;
}
