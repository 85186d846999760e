// The transposition table: probe, store, emptying, and the sizes of both hash tables.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "platform/prefetch.h"
#include "search/records.h"

enum TableBound : uint32_t {
  BoundNone = 0,   // no usable score; only the move counts
  BoundLower = 1,  // fail high
  BoundUpper = 2,  // fail low
  BoundExact = 3,
};

enum ProbeResult : int {
  ProbeNoCutoff = 0,
  ProbeLowerCutoff = 1,
  ProbeUpperCutoff = 2,
  ProbeExactValue = 3,
  ProbeNullFutile = 4,  // no cut-off, but a null move would be useless
  ProbeTablebaseValue = 5,
};

// Draft that marks a value taken from the tablebases.
constexpr int TablebaseDraft = 256;

// One entry: the two 32-bit words packed in `data` (word 0 low: value + 65536 in bits 0-16,
// draft in bits 17-31; word 1 high: move in bits 0-20, bound in 27-28, generation in 29-31)
// and the position's key XORed with `data`. Threads read and write entries without locks;
// an entry torn between two stores no longer gives back its key and reads as a miss.
struct TranspositionEntry {
  uint64_t data;
  uint64_t checked_key;
};
// Entry 0 is depth-preferred, entries 1 and 2 always-replace.
struct alignas(16) TranspositionBucket {
  TranspositionEntry entries[3];
};
static_assert(sizeof(TranspositionEntry) == 16);
static_assert(sizeof(TranspositionBucket) == 48);

struct alignas(64) HashTables {  // a cache line of its own: read at every node by every thread
  TranspositionBucket* tt_base;  // never null: a minimal static table stands in
  size_t tt_bytes;
  size_t tt_bucket_count;  // a power of two
  int32_t tt_bucket_bits;
  uint64_t tt_bucket_mask;
  int32_t tt_generation;  // 0..7
};
extern HashTables hash_tables;

constexpr size_t kMinimumTableBytes = 49152;  // 1024 buckets
constexpr size_t kInitialTableBuckets = 65536;
constexpr size_t kMinimumPawnTableBytes = 16384;
constexpr size_t kInitialPawnTableBytes = 32768 * 32;

// Adaptive sizing ("adaptive"); adaptive_nps 0 means off.
extern int32_t adaptive_nps;
extern size_t adaptive_hash_min, adaptive_hash_max, adaptive_pawn_min, adaptive_pawn_max;

// ---- entry words ----
constexpr int kEntryValueBias = 65536;
constexpr uint64_t kEmptyEntryData = uint64_t{7} << 61;  // generation 7, nothing else

inline uint64_t PackEntryData(int value, int draft, TableBound bound, MoveWord move, int generation) {
  uint32_t word0 = (static_cast<uint32_t>(value + kEntryValueBias) & 0x1FFFFu) |
                   (static_cast<uint32_t>(draft) << 17);
  uint32_t word1 = (move & 0x1FFFFFu) | (static_cast<uint32_t>(bound) << 27) |
                   (static_cast<uint32_t>(generation) << 29);
  return word0 | (static_cast<uint64_t>(word1) << 32);
}
inline int EntryValue(uint64_t data) { return static_cast<int>(data & 0x1FFFFu) - kEntryValueBias; }
inline int EntryDraft(uint64_t data) { return static_cast<int>((data >> 17) & 0x7FFFu); }
inline MoveWord EntryMove(uint64_t data) { return static_cast<MoveWord>((data >> 32) & 0x1FFFFFu); }
inline TableBound EntryBound(uint64_t data) { return static_cast<TableBound>((data >> 59) & 3u); }
inline int EntryGeneration(uint64_t data) { return static_cast<int>(data >> 61); }
inline uint64_t WithGeneration(uint64_t data, int generation) {
  return (data & ~(uint64_t{7} << 61)) | (static_cast<uint64_t>(generation) << 61);
}

inline uint64_t LoadEntryWord(const uint64_t& word) {
  return std::atomic_ref<const uint64_t>(word).load(std::memory_order_relaxed);
}
inline void StoreEntryWord(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}
inline void WriteEntry(TranspositionEntry& entry, uint64_t key, uint64_t data) {
  StoreEntryWord(entry.data, data);
  StoreEntryWord(entry.checked_key, key ^ data);
}

// The key of the table: hash_key with White to move, its complement with Black to move.
inline uint64_t TablePositionKey(const SearchBlock* block, Color side) {
  return side ? block->position.hash_key : ~block->position.hash_key;
}
inline TranspositionBucket& BucketOfKey(uint64_t key) {
  return hash_tables.tt_base[key & hash_tables.tt_bucket_mask];
}
// Starts fetching the bucket of the position side is to move in; a bucket may straddle two
// cache lines, so both are asked for.
inline void PrefetchTranspositionBucket(const SearchBlock* block, Color side) {
  const char* bucket = reinterpret_cast<const char*>(&BucketOfKey(TablePositionKey(block, side)));
  PrefetchForRead(bucket);
  PrefetchForRead(bucket + sizeof(TranspositionBucket) - 1);
}
// The always-replace entry is chosen by the lowest key bit above the bucket bits.
inline TranspositionEntry& ReplaceEntryOfKey(TranspositionBucket& bucket, uint64_t key) {
  return bucket.entries[1 + ((key >> hash_tables.tt_bucket_bits) & 1)];
}

// Mate scores are kept independent of the ply of the node that stores them.
inline int MateScoreToTable(int value, int ply) {
  if (value > MateThreshold) return value + (ply - 1);
  if (value < -MateThreshold) return value - (ply - 1);
  return value;
}
inline int MateScoreFromTable(int value, int ply) {
  if (value > MateThreshold) return value - (ply - 1);
  if (value < -MateThreshold) return value + (ply - 1);
  return value;
}

// Stores the block's position at ply with move as its best move. An entry of the current
// search keeps the depth-preferred slot against a shallower store; any other entry there
// moves to the always-replace slot of its own key first.
inline void StoreTransposition(SearchBlock* block, int ply, int depth, Color side, TableBound bound, int value,
                               MoveWord move) {
  uint64_t key = TablePositionKey(block, side);
  int draft = depth < 0 ? 0 : (depth > 0x7FFF ? 0x7FFF : depth);
  uint64_t data = PackEntryData(MateScoreToTable(value, ply), draft, bound, move, hash_tables.tt_generation);
  TranspositionBucket& bucket = BucketOfKey(key);
  TranspositionEntry& preferred = bucket.entries[0];
  uint64_t old_data = LoadEntryWord(preferred.data);
  uint64_t old_key = LoadEntryWord(preferred.checked_key) ^ old_data;
  if (EntryGeneration(old_data) == hash_tables.tt_generation && draft < EntryDraft(old_data)) {
    WriteEntry(ReplaceEntryOfKey(bucket, key), key, data);
    return;
  }
  if (old_key != key) WriteEntry(ReplaceEntryOfKey(bucket, old_key), old_key, old_data);
  WriteEntry(preferred, key, data);
}

// Sets table_move[ply] (0 when nothing matches). On ProbeExactValue and ProbeTablebaseValue
// the score is left in alpha.
int ProbeTranspositionTable(SearchBlock* block, int ply, int depth, Color side, int& alpha, int beta);
// Stores with the move the bound implies: current_move[ply] for a lower bound, the line's
// move at ply for an exact score when the line reaches that far, none otherwise.
void RecordTransposition(SearchBlock* block, int ply, int depth, Color side, TableBound bound, int value);
// The carried principal variation's move for the position at ply, written before a search.
void InstallTableMove(SearchBlock* block, int ply, Color side, MoveWord move);
// Empties the transposition table (generation back to 0) and the pawn-structure cache.
void EmptyHashTables();
// Every entry keeps its move, draft, generation and key; its score becomes 0, BoundNone.
void ForgetHashScores();
// After a change of the evaluation's terms: the pawn-structure cache and every search block's
// own pawn entry are emptied, now when no search runs, else as the next search starts (the
// running one's threads still read them).
void ForgetPawnEvaluations();
// Run as a search starts, before any other thread has work: empties what a change of terms
// during the last search left behind.
void ForgetStalePawnEvaluations();

// Where both tables get their storage (released with free); a test may set its own to
// see a failed allocation.
using TableStorageSource = void* (*)(size_t alignment, size_t bytes);
extern TableStorageSource allocate_table_storage;
// log2 of the bucket count that a table of bytes gets: the largest power of two of 48-byte
// buckets that fits, at most what size_t and the key's slot bit allow.
int TableBitsForBytes(size_t bytes);

// Start-up: both tables at their start sizes, then emptied. A table that cannot be had
// keeps the minimal one it has.
void AllocateHashTables();
// Allocates the new table before releasing the old one. 1 done; 0 the allocation failed and
// the old table stays; -1 below the minimum size, nothing changed. Messages as the
// commands print them.
int ResizeTranspositionTable(size_t bytes);
int ResizePawnCache(size_t bytes);

// The size lines of the "hash" and "hashp" commands.
void ReportTranspositionTableSize();
void ReportPawnCacheSize();
// Sizes both tables from the target time of the next move; "level" calls it while
// adaptive sizing is on.
void SizeTablesAdaptively();
