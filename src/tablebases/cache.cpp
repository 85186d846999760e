/*
 * Keeps recently used blocks of the tablebase files in memory and answers reads of single bytes
 * from them. ReadTableByte looks in the block's bucket; on a miss it takes a slot from the free
 * list or the LRU tail, fills it from a raw or packed file and links it into both lists. A slot
 * being filled is on no list, so the slow read holds neither the bucket lock nor cache_lock. Where
 * both are held, the bucket lock is taken first. SetTablebaseCache must supply the memory before
 * reads can succeed, and AllocateUnpackerPool the unpackers for packed files.
 */
#include "tablebases/cache.h"

#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/input.h"
#include "tablebases/directory.h"
#include "tablebases/packed_file.h"

TablebaseSettings tablebase_settings;
TablebaseCache tablebase_cache;

namespace {

constexpr uint8_t kNotAvailableByte = 127;
// A two-byte entry that is not available: 32767, low byte first.
constexpr uint8_t kNotAvailableLow = 0xFF, kNotAvailableHigh = 0x7F;
constexpr uint32_t kChunkBlockMask = (uint32_t{1} << kBlocksPerChunkShift) - 1;

BlockUnpacker* unpacker_pool[kUnpackerPoolSize];
bool unpacker_taken[kUnpackerPoolSize];

CacheBlock& Header(uint32_t slot) { return tablebase_cache.headers[slot]; }
uint8_t* DataOf(uint32_t slot) { return tablebase_cache.data_areas + uint64_t{slot} * kSlotDataBytes; }

// The caller holds cache_lock. In an empty list the slot becomes the tail as well.
void LinkAtLruHead(uint32_t slot) {
  TablebaseCache& c = tablebase_cache;
  Header(slot).lru_prev = kNoSlot;
  Header(slot).lru_next = c.lru_head;
  if (c.lru_head != kNoSlot) Header(c.lru_head).lru_prev = slot;
  else c.lru_tail = slot;
  c.lru_head = slot;
}

void UnlinkFromLru(uint32_t slot) {
  TablebaseCache& c = tablebase_cache;
  CacheBlock& h = Header(slot);
  if (h.lru_prev != kNoSlot) Header(h.lru_prev).lru_next = h.lru_next;
  else c.lru_head = h.lru_next;
  if (h.lru_next != kNoSlot) Header(h.lru_next).lru_prev = h.lru_prev;
  else c.lru_tail = h.lru_prev;
  h.lru_next = h.lru_prev = kNoSlot;
}

// The caller holds the bucket's lock. No tail is kept, since eviction picks its block from the LRU
// list.
void LinkAtBucketHead(BlockBucket& bucket, uint32_t slot) {
  Header(slot).bucket_prev = kNoSlot;
  Header(slot).bucket_next = bucket.bucket_head;
  if (bucket.bucket_head != kNoSlot) Header(bucket.bucket_head).bucket_prev = slot;
  bucket.bucket_head = slot;
}

void UnlinkFromBucket(BlockBucket& bucket, uint32_t slot) {
  CacheBlock& h = Header(slot);
  if (h.bucket_prev != kNoSlot) Header(h.bucket_prev).bucket_next = h.bucket_next;
  else bucket.bucket_head = h.bucket_next;
  if (h.bucket_next != kNoSlot) Header(h.bucket_next).bucket_prev = h.bucket_prev;
  h.bucket_next = h.bucket_prev = kNoSlot;
}

// The free list is linked one way through lru_next, which is unused while a slot is off the LRU
// list. The caller holds cache_lock.
void PutOnFreeList(uint32_t slot) {
  Header(slot).lru_next = tablebase_cache.free_list;
  tablebase_cache.free_list = slot;
}

// Positions past what a read or a decoding produced do not exist.
void FillNotAvailable(uint8_t* data, int produced, bool wide) {
  if (!wide) {
    if (produced < kBlockBytes) std::memset(data + produced, kNotAvailableByte, kBlockBytes - produced);
    return;
  }
  // Rounding down to an even offset overwrites an entry of which only the low byte arrived: with 5
  // bytes produced, filling starts at byte 4.
  for (int i = produced & ~1; i < kBlockBytes; i += 2) {
    data[i] = kNotAvailableLow;
    data[i + 1] = kNotAvailableHigh;
  }
}

BlockUnpacker* TakeUnpacker() {
  AcquireSpinLock(tablebase_cache.unpacker_pool_lock);
  BlockUnpacker* taken = nullptr;
  for (int i = 0; i < kUnpackerPoolSize && !taken; i++) {
    if (unpacker_pool[i] && !unpacker_taken[i]) {
      unpacker_taken[i] = true;
      taken = unpacker_pool[i];
    }
  }
  ReleaseSpinLock(tablebase_cache.unpacker_pool_lock);
  return taken;
}

void ReturnUnpacker(BlockUnpacker* unpacker) {
  AcquireSpinLock(tablebase_cache.unpacker_pool_lock);
  for (int i = 0; i < kUnpackerPoolSize; i++)
    if (unpacker_pool[i] == unpacker) unpacker_taken[i] = false;
  ReleaseSpinLock(tablebase_cache.unpacker_pool_lock);
}

// A free slot, or the least recently used block taken off its lists; kNoSlot when every
// slot is held by a read still in progress.
uint32_t TakeSlot() {
  TablebaseCache& c = tablebase_cache;
  AcquireSpinLock(c.cache_lock);
  if (c.free_list != kNoSlot) {
    const uint32_t slot = c.free_list;
    c.free_list = Header(slot).lru_next;
    ReleaseSpinLock(c.cache_lock);
    return slot;
  }
  // The bucket lock has to come before cache_lock, so cache_lock is dropped and both are taken in
  // that order. In between, another thread may have used or evicted the tail, hence the second
  // look at it and its header; on a mismatch the loop starts over with the current tail.
  for (;;) {
    const uint32_t tail = c.lru_tail;
    if (tail == kNoSlot) {
      ReleaseSpinLock(c.cache_lock);
      return kNoSlot;
    }
    const int32_t table = Header(tail).table, side = Header(tail).side;
    const uint32_t bucket_number = static_cast<uint32_t>(Header(tail).block) % kBucketsPerSide;
    ReleaseSpinLock(c.cache_lock);
    BlockBucket& bucket = tablebase_directory[table].block_buckets[side][bucket_number];
    AcquireSpinLock(bucket.bucket_lock);
    AcquireSpinLock(c.cache_lock);
    if (c.lru_tail == tail && Header(tail).table == table && Header(tail).side == side &&
        static_cast<uint32_t>(Header(tail).block) % kBucketsPerSide == bucket_number) {
      UnlinkFromLru(tail);
      ReleaseSpinLock(c.cache_lock);
      UnlinkFromBucket(bucket, tail);
      ReleaseSpinLock(bucket.bucket_lock);
      return tail;
    }
    ReleaseSpinLock(bucket.bucket_lock);
  }
}

// Reads block b of the side into data under the side's file lock; false on any failure.
bool ReadBlockIntoSlot(TablebaseDescriptor& table, int side, uint32_t b, uint8_t* data, bool* pool_empty) {
  const bool chunked = table.table_flags & ChunkedFiles;
  // The high bits of b choose the file and the low bits the block in it: with a shift of 3, block
  // 21 would be block 5 of chunk 2.
  const int chunk = chunked ? static_cast<int>(b >> kBlocksPerChunkShift) : 0;
  const uint32_t chunk_block = chunked ? b & kChunkBlockMask : b;
  const bool wide = table.table_flags & WideEntries;
  if (chunk >= kChunkSlots) return false;
  SpinLockWord& file_lock = table.file_lock[side];
  AcquireSpinLock(file_lock);
  int descriptor = table.table_file[side][chunk];
  if (descriptor < 0) {
    if (!table.file_available[side][chunk].load(std::memory_order_acquire)) {
      ReleaseSpinLock(file_lock);
      return false;
    }
    const char* name = table.file_name[side][chunk];
    descriptor = OpenFileForReading(name);
    if (descriptor < 0) {
      // Out of descriptors, perhaps: free them all and try once more.
      ReleaseSpinLock(file_lock);
      // CloseTableFiles takes this file lock too, so it has to be released first. Another thread
      // may then open the file before the lock is regained, so the descriptor is looked up again.
      CloseTableFiles();
      AcquireSpinLock(file_lock);
      descriptor = table.table_file[side][chunk];
      if (descriptor < 0) descriptor = OpenFileForReading(name);
      if (descriptor < 0) {
        ReleaseSpinLock(file_lock);
        return false;
      }
    }
    table.table_file[side][chunk] = descriptor;
  }

  if (PackedFileDecoder* decoder = table.packed_decoder[side][chunk]) {
    BlockUnpacker* unpacker = TakeUnpacker();
    if (!unpacker) {
      ReleaseSpinLock(file_lock);
      *pool_empty = true;
      return false;
    }
    PrepareBlockUnpacker(unpacker, data);
    // The packed bytes are read under the file lock but decoded after its release, so other
    // threads can use the file meanwhile. The size is copied before the unpacker goes back, as
    // another thread may take it at once.
    int error = LoadPackedBlock(unpacker, decoder, descriptor, chunk_block);
    ReleaseSpinLock(file_lock);
    if (!error) error = UnpackBlock(unpacker, decoder, unpacker->expected_size);
    const int produced = unpacker->expected_size;
    ReturnUnpacker(unpacker);
    if (error) return false;
    FillNotAvailable(data, produced, wide);
    return true;
  }

  const int64_t got = ReadFileAt(descriptor, data, kBlockBytes, uint64_t{chunk_block} * kBlockBytes);
  ReleaseSpinLock(file_lock);
  if (got < 0) return false;
  // A short read, as at the end of a file, is no error; the rest of the block is marked not
  // available.
  FillNotAvailable(data, static_cast<int>(got), wide);
  return true;
}

}  // namespace

bool SetTablebaseCache(uint8_t* area, uint64_t bytes) {
  TablebaseCache& c = tablebase_cache;
  // Comes before the slot count changes, because CloseTableFiles does nothing when the count is 0.
  CloseTableFiles();
  c.lru_head = kNoSlot;
  if (bytes < kSmallestCacheArea || !area) {
    c.cache_slots = 0;
    c.headers = nullptr;
    c.data_areas = nullptr;
    return false;
  }
  c.cache_slots = static_cast<uint32_t>(bytes / kSlotBytes);
  c.headers = reinterpret_cast<CacheBlock*>(area);
  // The headers fill the front of the area and the data areas follow. The area must stay valid
  // while the cache uses it; nothing here frees it.
  c.data_areas = area + uint64_t{c.cache_slots} * kSlotHeaderBytes;
  ResetTablebaseCache();
  return true;
}

// Must not run beside reads: it empties the lists and stores 0 in the bucket locks, whoever holds
// them. Afterwards the slots are chained in the free list in rising order.
void ResetTablebaseCache() {
  TablebaseCache& c = tablebase_cache;
  if (c.cache_slots == 0) return;
  CloseTableFiles();
  for (uint32_t slot = 0; slot < c.cache_slots; slot++) {
    CacheBlock& h = Header(slot);
    h.table = h.side = h.block = 0;
    h.lru_prev = h.bucket_next = h.bucket_prev = kNoSlot;
    h.lru_next = slot + 1 < c.cache_slots ? slot + 1 : kNoSlot;
  }
  c.free_list = 0;
  c.lru_head = c.lru_tail = kNoSlot;
  for (int k = 1; k <= kTableCount; k++)
    for (int side = 0; side < 2; side++)
      if (BlockBucket* buckets = tablebase_directory[k].block_buckets[side])
        for (int i = 0; i < kBucketsPerSide; i++) {
          buckets[i].bucket_lock.store(0);
          buckets[i].bucket_head = kNoSlot;
        }
}

void CloseTableFiles() {
  if (tablebase_cache.cache_slots == 0) return;
  for (int k = 1; k <= kTableCount; k++) {
    TablebaseDescriptor& table = tablebase_directory[k];
    for (int side = 0; side < 2; side++) {
      // Reads hold the file lock as well, so a descriptor is not closed in the middle of one.
      AcquireSpinLock(table.file_lock[side]);
      for (int chunk = 0; chunk < kChunkSlots; chunk++) {
        if (table.table_file[side][chunk] >= 0) {
          CloseDescriptor(table.table_file[side][chunk]);
          table.table_file[side][chunk] = -1;
        }
      }
      ReleaseSpinLock(table.file_lock[side]);
    }
  }
}

// Returns the byte at offset in block b as a signed number, so a stored 255 comes back as -1.
// kValueNotAvailable also reports a failed read or a lack of slots.
int ReadTableByte(int k, int side, uint32_t b, int offset) {
  TablebaseDescriptor& table = tablebase_directory[k];
  TablebaseCache& c = tablebase_cache;
  BlockBucket& bucket = table.block_buckets[side][b % kBucketsPerSide];

  AcquireSpinLock(bucket.bucket_lock);
  for (uint32_t slot = bucket.bucket_head; slot != kNoSlot; slot = Header(slot).bucket_next) {
    // A bucket belongs to one table and side, so the block number is enough to tell its blocks
    // apart.
    if (static_cast<uint32_t>(Header(slot).block) != b) continue;
    AcquireSpinLock(c.cache_lock);
    if (c.lru_head != slot) {
      UnlinkFromLru(slot);
      LinkAtLruHead(slot);
    }
    ReleaseSpinLock(c.cache_lock);
    if (bucket.bucket_head != slot) {
      UnlinkFromBucket(bucket, slot);
      LinkAtBucketHead(bucket, slot);
    }
    // The byte is read before the bucket lock is released: eviction needs that lock, so the slot
    // cannot be refilled during the read.
    const int value = static_cast<int8_t>(DataOf(slot)[offset]);
    ReleaseSpinLock(bucket.bucket_lock);
    return value;
  }
  ReleaseSpinLock(bucket.bucket_lock);

  // Two threads that miss the same block at once read it into a slot each, and both copies are
  // linked. Lookups find the one nearer the bucket's head, and the other ages towards the LRU
  // tail.
  const uint32_t slot = TakeSlot();
  if (slot == kNoSlot) return kValueNotAvailable;
  CacheBlock& header = Header(slot);
  header.table = k;
  header.side = side;
  header.block = static_cast<int32_t>(b);
  uint8_t* data = DataOf(slot);

  bool pool_empty = false;
  if (!ReadBlockIntoSlot(table, side, b, data, &pool_empty)) {
    AcquireSpinLock(c.cache_lock);
    // After a failure the file is marked so that it is not opened again. A shortage of unpackers
    // says nothing about the file, so then it stays available.
    if (!pool_empty) {
      const int chunk = (table.table_flags & ChunkedFiles) ? static_cast<int>(b >> kBlocksPerChunkShift) : 0;
      if (chunk < kChunkSlots) table.file_available[side][chunk].store(false, std::memory_order_release);
    }
    PutOnFreeList(slot);
    ReleaseSpinLock(c.cache_lock);
    return kValueNotAvailable;
  }

  AcquireSpinLock(bucket.bucket_lock);
  AcquireSpinLock(c.cache_lock);
  LinkAtLruHead(slot);
  ReleaseSpinLock(c.cache_lock);
  LinkAtBucketHead(bucket, slot);
  const int value = static_cast<int8_t>(data[offset]);
  ReleaseSpinLock(bucket.bucket_lock);
  return value;
}

// No read may be using an unpacker, since no lock is taken and the memory is freed at once.
void ReleaseUnpackerPool() {
  for (int i = 0; i < kUnpackerPoolSize; i++) {
    std::free(unpacker_pool[i]);
    unpacker_pool[i] = nullptr;
    unpacker_taken[i] = false;
  }
}

int64_t AllocateUnpackerPool() {
  int64_t bytes = 0;
  for (int i = 0; i < kUnpackerPoolSize; i++) {
    // Unpackers from an earlier call are kept and not counted, so a call with a full pool returns
    // 0. After -1 those already allocated stay in the pool.
    if (unpacker_pool[i]) continue;
    unpacker_pool[i] = static_cast<BlockUnpacker*>(std::calloc(1, sizeof(BlockUnpacker)));
    if (!unpacker_pool[i]) return -1;
    PrepareBlockUnpacker(unpacker_pool[i], nullptr);
    bytes += sizeof(BlockUnpacker);
  }
  return bytes;
}

// Clears both locks whoever holds them, so no thread may be inside the cache.
void ResetCacheLocks() {
  tablebase_cache.cache_lock.store(0);
  tablebase_cache.unpacker_pool_lock.store(0);
}
