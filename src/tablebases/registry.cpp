/*
 * Fills the slots of tablebase_directory with the table files found under a directory list and
 * builds the tree that maps a material balance to a table. A scan first releases what an earlier
 * one left and sets each table's index functions and entry counts, then tries every usable table
 * in each directory in turn. For each file it settles on a name form, checks the size, enters the
 * material into the tree and publishes the slot. The tree and the directory are shared state, so
 * the tree must be built before a file is attached or a lookup can succeed. A file that opens but
 * fails a check ends the process.
 */
#include "tablebases/registry.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notation/emit.h"
#include "platform/files.h"
#include "platform/descriptors.h"
#include "tablebases/cache.h"
#include "tablebases/packed_file.h"

int packed_files_found = 0;

namespace {

constexpr int kNameRoom = 1024;
constexpr const char* kSideSuffix[2] = {".nbw", ".nbb"};
constexpr const char* kPackedSuffix = ".emd";
// Bytes of the index support tables, counted once with the decoders.
constexpr uint64_t kIndexSupportBytes = 6 * 4096 + 58 * 7224 + 34 * 1848;
constexpr char kDirectorySeparator = '/';
constexpr int kChunkDigits = 10;

// One array holds all nodes. A node is its max followed by max + 1 entries, one per count from 0
// to max. On the first nine levels an entry is the offset of the child node, on the last it is the
// signed table index, with 0 for no table.
int32_t* material_tree = nullptr;
int material_root = 0;

[[noreturn]] void EndRegistration() {
  std::fflush(stdout);
  std::exit(1);
}

[[noreturn]] void ReportNoMemory(uint64_t bytes) {
  PrintDirect("*** Cannot allocate %" PRIu64 " bytes of memory\n", bytes);
  EndRegistration();
}

// All sizes are in positions. For an unsplit table the first two numbers are both the entry count;
// for a chunked one they are the full chunk and the remainder.
[[noreturn]] void ReportCorrupted(const char* name, uint64_t expected, uint64_t remainder, uint64_t size) {
  PrintDirect("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", name, expected, remainder, size);
  EndRegistration();
}

[[noreturn]] void ReportUnreadable(const char* name, int code) {
  PrintDirect("*** Unable to read %s - ", name);
  switch (UnpackErrorKindOf(code)) {
    case UnpackReadError: PrintDirect("read error\n"); break;
    case UnpackOutOfMemory: PrintDirect("out of memory\n"); break;
    case UnpackFileBroken: PrintDirect("file broken\n"); break;
    default: PrintDirect("error %d\n", code); break;
  }
  EndRegistration();
}

// Entries of the nodes below one of the given max and levels, counted to size the tree once.
int TreeEntries(int max, int levels_below) {
  // One cell for the max and max + 1 for the counts. A last-level node of max 4 takes 6 cells; a
  // node of max 1 with one level below takes 3 + 3 + 2 = 8.
  int total = 1 + max + 1;
  if (levels_below > 0)
    for (int j = 0; j <= max; j++) total += TreeEntries(max - j, levels_below - 1);
  return total;
}

// Lays the nodes out parent first. The parent's cells are claimed through used before the
// recursion, so children land behind them. The shape must match TreeEntries exactly, since that
// count sized the array.
int AllocateMaterialNode(int max, int levels_below, int& used) {
  const int node = used;
  used += max + 2;
  material_tree[node] = max;
  for (int j = 0; j <= max; j++)
    material_tree[node + 1 + j] = levels_below > 0 ? AllocateMaterialNode(max - j, levels_below - 1, used) : 0;
  return node;
}

// The leaf entry of the counts, or nullptr when a count passes its node's max.
int32_t* MaterialLeaf(const int counts[kMaterialLevels]) {
  if (!material_tree) return nullptr;
  int node = material_root;
  for (int level = 0; level < kMaterialLevels; level++) {
    const int c = counts[level];
    // A child's max is what its parent's max leaves after the count, so this test also limits the
    // sum of all ten counts. With a root max of 4, three pawns lead to a node of max 1, where two
    // knights are refused.
    if (c < 0 || c > material_tree[node]) return nullptr;
    int32_t* entry = &material_tree[node + 1 + c];
    if (level == kMaterialLevels - 1) return entry;
    node = *entry;
  }
  return nullptr;
}

char ChunkCharacter(int chunk) { return static_cast<char>(chunk < kChunkDigits ? '0' + chunk : 'a' + chunk - kChunkDigits); }

// Releases everything an earlier scan left for one side.
void ReleaseSide(TablebaseDescriptor& table, int side) {
  if (BlockBucket* buckets = table.block_buckets[side]) {
    for (int i = 0; i < kBucketsPerSide; i++) buckets[i].bucket_lock.store(0);
    std::free(buckets);
    table.block_buckets[side] = nullptr;
  }
  // The available flag goes down before the name and decoder are freed, the reverse of
  // AttachTableFile, which raises it last. The null name is what lets a later scan fill the slot
  // again.
  for (int chunk = 0; chunk < kChunkSlots; chunk++) {
    table.file_available[side][chunk].store(false);
    std::free(table.file_name[side][chunk]);
    table.file_name[side][chunk] = nullptr;
    ReleasePackedDecoder(table.packed_decoder[side][chunk]);
    table.packed_decoder[side][chunk] = nullptr;
  }
}

// The size in positions of a compressed side: full blocks and the last one.
uint64_t PackedSizeInPositions(const PackedFileDecoder* decoder, bool wide) {
  // Without this test block_count - 1 would go below zero for a file with no blocks.
  if (decoder->block_count == 0) return 0;
  const uint64_t full = decoder->block_count - 1;
  // A wide entry takes two bytes, so byte counts are halved. Three blocks with 100 bytes in the
  // last give 2 * kBlockBytes + 100 positions, or 2 * (kBlockBytes / 2) + 50 when wide.
  return wide ? full * (kBlockBytes / 2) + decoder->last_block_size / 2 : full * kBlockBytes + decoder->last_block_size;
}

// The table file of that name; one that is there but no regular file (a FIFO, say) is
// refused with a message instead of holding the open.
int OpenTableName(const char* name) {
  int not_regular = 0;
  const int descriptor = OpenFileForReading(name, &not_regular);
  if (not_regular) PrintDirect("*** Unable to read %s - not a regular file\n", name);
  return descriptor;
}

// The first of the name forms that opens, with its kind; -1 when none does.
int OpenTableFile(char* name, const TablebaseDescriptor& table, bool* packed) {
  // The name is edited in place, so the caller's messages and the stored copy show the form that
  // opened. For "kqk.nbw" the order is "kqk.nbw", "kqk.nbw.emd", "kqk_nbw.emd", "kqk_nbw_emd" and
  // "kqknbw.emd". Chunked tables stop after the second form, and tables beyond kLastFiveManTable
  // after the fourth.
  const bool chunked = table.table_flags & ChunkedFiles;
  *packed = false;
  int descriptor = OpenTableName(name);
  if (descriptor >= 0) return descriptor;
  *packed = true;
  std::strcat(name, kPackedSuffix);
  descriptor = OpenTableName(name);
  if (descriptor >= 0 || chunked) return descriptor;
  const size_t length = std::strlen(name);
  name[length - 8] = '_';
  descriptor = OpenTableName(name);
  if (descriptor >= 0) return descriptor;
  name[length - 4] = '_';
  descriptor = OpenTableName(name);
  if (descriptor >= 0 || table.table_index > kLastFiveManTable) return descriptor;
  name[length - 4] = '.';
  // Drops the character before the side suffix; the 8 bytes moved are the seven remaining
  // characters and the terminating zero.
  std::memmove(name + length - 8, name + length - 7, 8);
  return OpenTableName(name);
}

}  // namespace

int CountNamePieces(int counts[kMaterialKinds], const char* text) {
  for (int i = 0; i < kMaterialKinds; i++) counts[i] = 0;
  int i = 0;
  // Stops at the 'k' or at the end of the text. Any letter other than n, b, r and q counts as a
  // pawn.
  for (; text[i] && text[i] != 'k'; i++) {
    switch (text[i]) {
      case 'n': counts[1]++; break;
      case 'b': counts[2]++; break;
      case 'r': counts[3]++; break;
      case 'q': counts[4]++; break;
      default: counts[0]++; break;
    }
  }
  return i;
}

void BuildMaterialTree() {
  if (material_tree) return;
  const int entries = TreeEntries(kMostMenBesideKings, kMaterialLevels - 1);
  material_tree = static_cast<int32_t*>(std::calloc(entries, sizeof(int32_t)));
  if (!material_tree) ReportNoMemory(uint64_t{sizeof(int32_t)} * entries);
  int used = 0;
  material_root = AllocateMaterialNode(kMostMenBesideKings, kMaterialLevels - 1, used);
}

int FindMaterialEntry(const int counts[kMaterialLevels]) {
  // Counts outside the tree and counts without a recorded table both give 0.
  const int32_t* leaf = MaterialLeaf(counts);
  return leaf ? *leaf : 0;
}

bool RecordMaterialKey(const TablebaseDescriptor& table) {
  int counts[kMaterialLevels];
  const char* name = table.table_name;
  // Skips the leading king letter, then the second one. For "kqkr" the first call reads "q" and
  // stops at 1, so the second starts at offset 3 and reads "r".
  const int stop = CountNamePieces(counts, name + 1);
  CountNamePieces(counts + kMaterialKinds, name + 1 + stop + 1);
  int32_t* leaf = MaterialLeaf(counts);
  if (!leaf) return false;
  *leaf = table.table_index;
  // Swapped counts would reach the same leaf here, and the negative index would overwrite the
  // positive one.
  if (table.table_flags & SymmetricMaterial) return true;
  int swapped[kMaterialLevels];
  for (int i = 0; i < kMaterialKinds; i++) {
    swapped[i] = counts[i + kMaterialKinds];
    swapped[i + kMaterialKinds] = counts[i];
  }
  leaf = MaterialLeaf(swapped);
  if (!leaf) return false;
  *leaf = -table.table_index;
  return true;
}

void VerifyTableSize(int k, int side, int chunk, uint64_t size, const char* name) {
  (void)chunk;
  const TablebaseDescriptor& table = tablebase_directory[k];
  const uint64_t e = table.entry_count[side];
  if (e == 0) return;
  if (!(table.table_flags & ChunkedFiles)) {
    if (size == e) return;
    ReportCorrupted(name, e, e, size);
  }
  const uint64_t chunk_size = (table.table_flags & WideEntries) ? kChunkBytes / 2 : kChunkBytes;
  // Either size is accepted whatever the chunk number. With chunks of 4 positions and 10 entries,
  // a file must hold 4 or 2.
  if (size == chunk_size || size == e % chunk_size) return;
  ReportCorrupted(name, chunk_size, e % chunk_size, size);
}

bool AttachTableFile(const char* directory, int k, int side, int chunk) {
  TablebaseDescriptor& table = tablebase_directory[k];
  const int slot_side = FileSideOf(table, side);
  // A filled slot is kept, so for the same file the earlier directory in the path wins.
  if (table.file_name[slot_side][chunk]) return true;

  char name[kNameRoom];
  const size_t length = std::strlen(directory);
  const bool separator = length > 0 && directory[length - 1] != kDirectorySeparator;
  if (table.table_flags & ChunkedFiles)
    std::snprintf(name, sizeof name, "%s%s%s.%c%s", directory, separator ? "/" : "", table.table_name,
                  ChunkCharacter(chunk), kSideSuffix[slot_side]);
  else
    std::snprintf(name, sizeof name, "%s%s%s%s", directory, separator ? "/" : "", table.table_name,
                  kSideSuffix[slot_side]);

  bool packed = false;
  const int descriptor = OpenTableFile(name, table, &packed);
  if (descriptor < 0) return false;

  const bool wide = table.table_flags & WideEntries;
  const int64_t file_length = FileLengthOf(descriptor);
  if (file_length < 0) {
    PrintDirect("*** Seek in %s failed\n", name);
    EndRegistration();
  }
  PackedFileDecoder* decoder = nullptr;
  if (!packed) {
    const uint64_t bytes = static_cast<uint64_t>(file_length);
    // Halving would hide an odd byte: 2001 bytes would pass as 1000 positions.
    if (wide && bytes % 2) ReportCorrupted(name, table.entry_count[slot_side], table.entry_count[slot_side], bytes / 2);
    VerifyTableSize(k, slot_side, chunk, wide ? bytes / 2 : bytes, name);
  } else {
    packed_files_found++;
    const int error = ReadPackedFileHeader(&decoder, descriptor, static_cast<uint64_t>(file_length));
    if (error) ReportUnreadable(name, error);
    // PackedSizeInPositions multiplies by kBlockBytes, so its result holds only for files with
    // that block size.
    if (decoder->block_size != static_cast<uint32_t>(kBlockBytes)) {
      PrintDirect("*** %s: Unsupported block size %d\n", name, static_cast<int>(decoder->block_size));
      EndRegistration();
    }
    VerifyTableSize(k, slot_side, chunk, PackedSizeInPositions(decoder, wide), name);
    tablebase_settings.tb_unpack_bytes += PackedDecoderBytes(decoder);
  }
  CloseDescriptor(descriptor);

  if (!RecordMaterialKey(table)) {
    PrintDirect("*** Unable to register %s\n", name);
    EndRegistration();
  }
  const size_t name_bytes = std::strlen(name) + 1;
  char* copy = static_cast<char*>(std::malloc(name_bytes));
  if (!copy) ReportNoMemory(name_bytes);
  std::memcpy(copy, name, name_bytes);
  table.file_name[slot_side][chunk] = copy;
  // The chunks of a side share one bucket array, allocated with the first chunk attached.
  if (!table.block_buckets[slot_side]) {
    auto* buckets = static_cast<BlockBucket*>(std::calloc(kBucketsPerSide, sizeof(BlockBucket)));
    if (!buckets) ReportNoMemory(kBucketsPerSide * sizeof(BlockBucket));
    for (int i = 0; i < kBucketsPerSide; i++) buckets[i].bucket_head = kNoSlot;
    table.block_buckets[slot_side] = buckets;
  }
  table.packed_decoder[slot_side][chunk] = decoder;
  // Stored last and with release order, so a thread that reads true with acquire order also sees
  // the name, buckets and decoder written above.
  table.file_available[slot_side][chunk].store(true, std::memory_order_release);
  return true;
}

bool AttachTableSide(const char* directory, int k, int side) {
  const TablebaseDescriptor& table = tablebase_directory[k];
  const int chunks = ChunkCountOf(table, side);
  for (int chunk = 0; chunk < chunks; chunk++) {
    // Chunks are taken in order up to the first gap, and a partial set counts as found. Slots
    // filled from an earlier directory return true, so if one directory holds chunks 0 and 1, a
    // later one can still supply chunk 2.
    if (!AttachTableFile(directory, k, side, chunk)) return chunk > 0;
  }
  return true;
}

int ScanTablebasePaths(const char* tbpath) {
  TablebaseSettings& settings = tablebase_settings;
  settings.tb_unpack_bytes = 0;
  PrepareTablebaseDirectory();
  CloseTableFiles();
  ResetCacheLocks();
  for (int k = 1; k <= kTableCount; k++)
    for (int side = 0; side < 2; side++) tablebase_directory[k].file_lock[side].store(0);

  static bool index_tables_built = false;
  if (!index_tables_built) {
    index_tables_built = true;
    BuildIndexSupportTables();
    settings.tb_unpack_bytes += kIndexSupportBytes;
  }
  BuildMaterialTree();

  for (int k = 1; k <= kTableCount; k++) {
    TablebaseDescriptor& table = tablebase_directory[k];
    for (int side = 0; side < 2; side++) ReleaseSide(table, side);
    const TableIndexing* indexing = FindTableIndexing(table.table_name);
    // Null index functions make the directory loop below pass the table over, so no file is opened
    // for a table without indexing.
    table.index_white = indexing ? indexing->index_white : nullptr;
    table.index_black = indexing ? indexing->index_black : nullptr;
    table.entry_count[0] = indexing ? indexing->entry_count[0] : 0;
    table.entry_count[1] = indexing ? indexing->entry_count[1] : 0;
  }
  ReleaseUnpackerPool();
  packed_files_found = 0;
  ResetTablebaseCache();
  // A null path still releases everything from the last scan before returning.
  if (!tbpath) return 0;

  int largest = 0;
  char directory[kNameRoom];
  const char* start = tbpath;
  for (;;) {
    // For "a;b" the length is 1, the directory is "a", and start moves on by 2 to "b". An empty
    // piece is tried as well and gives names relative to the current directory.
    const size_t length = std::strcspn(start, ",;");
    const size_t kept = length < sizeof directory - 1 ? length : sizeof directory - 1;
    std::memcpy(directory, start, kept);
    directory[kept] = 0;
    for (int k = 1; k <= kTableCount; k++) {
      const TablebaseDescriptor& table = tablebase_directory[k];
      if (!table.index_white || !table.index_black) continue;
      if (AttachTableSide(directory, k, 0) && k > largest) largest = k;
      // A symmetric table is attached for side 0 alone.
      if (!(table.table_flags & SymmetricMaterial) && AttachTableSide(directory, k, 1) && k > largest) largest = k;
    }
    if (start[length] == 0) break;
    start += length + 1;
  }

  // The pool is needed only for compressed files, and their number is known only after all
  // directories are done.
  if (packed_files_found > 0) {
    const int64_t bytes = AllocateUnpackerPool();
    if (bytes < 0) {
      PrintDirect("*** Cannot allocate decode block: error code %d\n", 204549);
      EndRegistration();
    }
    settings.tb_unpack_bytes += static_cast<uint64_t>(bytes);
  }
  // Blocks of the bucket arrays released above must not stay on the cache's lists.
  ResetTablebaseCache();
  // largest is a table index, not a number of men. The thresholds work because the directory is
  // ordered by men, so the highest index found decides the result.
  if (largest >= kFirstSixManTable) return 6;
  if (largest >= kFirstFiveManTable) return 5;
  if (largest >= kFirstFourManTable) return 4;
  return largest >= 1 ? 3 : 0;
}
