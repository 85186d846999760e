// The built-in directory of the 440 endgame tables and the run-time state of each table side.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/platform.h"
#include "tablebases/index/indexer.h"

constexpr int kTableCount = 440;  // tables 1..440; record 0 ("kk") is never used
constexpr int kChunkSlots = 18;   // chunk files per side at most
constexpr int kBucketsPerSide = 32;
constexpr int kTableNameRoom = 8;
constexpr int kLastFiveManTable = 145;  // tables 1-145 also accept the fifth name form
constexpr int kFirstFourManTable = 6, kFirstFiveManTable = 36, kFirstSixManTable = 146;

enum TableFlags : int32_t {
  SymmetricMaterial = 1,  // one side-0 file serves both sides
  WideEntries = 2,        // two bytes per position
  ChunkedFiles = 4,       // each side is split into files of at most 2^31 bytes
};

// Block size of the table data, positions per chunk file.
constexpr int kBlockBytes = 8192;
constexpr uint64_t kChunkBytes = uint64_t{1} << 31;
constexpr int kBlocksPerChunkShift = 18;  // 2^18 blocks of 8192 bytes = 2^31 bytes

struct PackedFileDecoder;
struct BlockBucket;

struct TablebaseDescriptor {
  int32_t table_index;
  int32_t table_flags;
  PositionIndexer index_white;  // side 0: the first-named side to move
  PositionIndexer index_black;  // side 1: the second-named side to move
  char table_name[kTableNameRoom];
  uint64_t entry_count[2];
  // The registered file of each chunk; the text lives until the next scan.
  char* file_name[2][kChunkSlots];
  // Cleared when a read of the chunk fails; probes test it without a lock.
  std::atomic<bool> file_available[2][kChunkSlots];
  SpinLockWord file_lock[2];      // guards table_file and the file reads of the side
  int table_file[2][kChunkSlots];  // open descriptor, -1 while closed
  PackedFileDecoder* packed_decoder[2][kChunkSlots];  // nullptr for a plain file
  BlockBucket* block_buckets[2];  // kBucketsPerSide buckets, from the side's first registered file
};

extern TablebaseDescriptor tablebase_directory[kTableCount + 1];

// Fills the built-in fields (index, flags, name) once; the table's indexers and entry counts
// come from the index module at registration.
void PrepareTablebaseDirectory();
// The side whose file holds the side's values: side 0 for a symmetric table.
inline int FileSideOf(const TablebaseDescriptor& table, int side) {
  return (table.table_flags & SymmetricMaterial) ? 0 : side;
}
inline int BytesPerEntry(const TablebaseDescriptor& table) { return (table.table_flags & WideEntries) ? 2 : 1; }
// Number of chunk slots of a side: one unless the table is chunked.
int ChunkCountOf(const TablebaseDescriptor& table, int side);
// Table index of a name, or 0.
int FindTableByName(const char* name);
