// The book file: an index of 32768 cluster offsets, the clusters of 16-byte entries in slot
// order, and the version word, every number little-endian whatever the host's byte order.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/types.h"

constexpr int kBookIndexSlots = 32768;
constexpr int kBookWordBytes = 4;
constexpr int64_t kBookIndexBytes = int64_t{kBookIndexSlots} * kBookWordBytes;
constexpr int kBookEntryBytes = 16;
// The smallest file that can be a book: the index and the version word.
constexpr int64_t kSmallestBookBytes = kBookIndexBytes + kBookWordBytes;
// Offsets are read as signed 32-bit numbers: a book stays below 2^31 bytes.
constexpr int64_t kBookSizeLimit = int64_t{1} << 31;
// Entries a cluster may hold: the room of every reader's buffer.
constexpr int kClusterEntryLimit = 8000;
constexpr uint32_t kNoClusterWord = 0xFFFFFFFF;
// The slot of a position (and of each of its moves' keys) is its key's top 15 bits.
constexpr int kBookSlotShift = 49;
constexpr uint64_t kKeyLowBits = 0x0000FFFFFFFFFFFFull;
constexpr int kStatusFlagShift = 24;
// The low bits of a status word: played_count (main book) or play_weight (start books).
constexpr uint32_t kStatusCountMask = 0x00FFFFFF;

// The top byte of an entry's status word.
enum BookStatusFlags : uint32_t {
  BookMarkBlunder = 0x01,    // "??"
  BookMarkMistake = 0x02,    // "?"
  BookMarkEqual = 0x04,      // "="
  BookMarkGood = 0x08,       // "!"
  BookMarkBrilliant = 0x10,  // "!!"
  BookBlackWon = 0x20,
  BookDrawnGame = 0x40,
  BookWhiteWon = 0x80,
};

struct BookEntry {
  uint64_t entry_key;
  uint32_t status_word;
  float learn_value;  // pawns, White's point of view
};

inline uint32_t EntryFlags(const BookEntry& entry) { return entry.status_word >> kStatusFlagShift; }
inline int EntryCount(const BookEntry& entry) { return static_cast<int>(entry.status_word & kStatusCountMask); }

// The version word this program writes: (major << 16) + minor of its version text.
uint32_t BookVersionWord(const char* version_text);

// ---- byte order ----
void EncodeLittleEndian64(uint64_t value, uint8_t* bytes);
void EncodeLittleEndian32(uint32_t value, uint8_t* bytes);
void EncodeLittleEndianFloat(float value, uint8_t* bytes);
uint64_t DecodeLittleEndian64(const uint8_t* bytes);
uint32_t DecodeLittleEndian32(const uint8_t* bytes);
float DecodeLittleEndianFloat(const uint8_t* bytes);

// The key of the move from the position keyed before to the one keyed after, made by mover:
// the top 16 bits from the position before, the low 48 from the one after and the mover.
uint64_t BookEntryKey(uint64_t before, uint64_t after, Color mover);
inline int BookSlotOf(uint64_t key) { return static_cast<int>(key >> kBookSlotShift); }

// ---- clusters ----
// The one buffer every reader and writer of clusters shares.
extern BookEntry cluster_buffer[kClusterEntryLimit];

// Reads and decodes n entries (n <= kClusterEntryLimit) at the stream's position; false on
// a short read.
bool ReadBookCluster(FILE* stream, int n, BookEntry* entries);
// Encodes and writes n entries in one write at the stream's position; false on a short write.
bool WriteBookCluster(FILE* stream, int n, const BookEntry* entries);

// Where a position's cluster stands and how many entries it holds.
struct BookClusterPlace {
  int64_t offset;  // 0: the position has no cluster
  int count;
};

// Looks the position keyed position_key up and reads its cluster into entries. A slot with
// no cluster, and any damage (an offset inside the index or past the clusters, a count above
// kClusterEntryLimit or reaching the version word, a short read), give offset 0: no book
// moves here.
BookClusterPlace LoadBookCluster(FILE* book, uint64_t position_key, BookEntry* entries);
// The same for the cluster at a known offset (as an index word gives it).
BookClusterPlace LoadBookClusterAt(FILE* book, int64_t offset, BookEntry* entries);
// The first of count entries with key, or nullptr.
BookEntry* FindBookEntry(BookEntry* entries, int count, uint64_t key);
// Rewrites the count entries of the cluster at offset in place, flushed; false on failure.
bool RewriteBookCluster(FILE* book, int64_t offset, int count, const BookEntry* entries);
// The size of the open file, or -1.
int64_t BookFileSize(FILE* book);
