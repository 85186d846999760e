// The block cache that every table side and every search thread share, and the table reads.
#pragma once
#include <cstdint>

#include "platform/platform.h"

constexpr uint64_t kDefaultCacheBytes = 1048576;
constexpr int kSlotDataBytes = 8228;   // a block and the room a decoder may write past it
constexpr int kSlotHeaderBytes = 32;
constexpr int kSlotBytes = kSlotDataBytes + kSlotHeaderBytes;
constexpr uint64_t kSmallestCacheArea = 32;
constexpr int kUnpackerPoolSize = 16;  // one per possible search thread
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// The value of a position that cannot be had.
constexpr int kValueNotAvailable = 32767;

struct TablebaseSettings {
  int tb_ready = 0;  // tables found and the cache set up by "egtb"
  uint64_t tb_cache_bytes = kDefaultCacheBytes;
  uint8_t* tb_cache_area = nullptr;
  uint64_t tb_unpack_bytes = 0;  // decoder and support-table bytes, shown by "egtb"
};
extern TablebaseSettings tablebase_settings;

// One slot's header; headers link by slot numbers so that each stays 32 bytes.
struct CacheBlock {
  int32_t table;
  int32_t side;
  int32_t block;
  uint32_t lru_next;  // older block of the LRU list, or the next free block
  uint32_t lru_prev;
  uint32_t bucket_next;
  uint32_t bucket_prev;
  uint32_t unused;
};
static_assert(sizeof(CacheBlock) == kSlotHeaderBytes, "a slot header is 32 bytes");

struct BlockBucket {
  SpinLockWord bucket_lock;
  uint32_t bucket_head;
};

struct TablebaseCache {
  uint32_t cache_slots = 0;
  uint32_t free_list = kNoSlot;
  uint32_t lru_head = kNoSlot;
  uint32_t lru_tail = kNoSlot;
  SpinLockWord cache_lock{0};
  SpinLockWord unpacker_pool_lock{0};
  CacheBlock* headers = nullptr;
  uint8_t* data_areas = nullptr;
};
extern TablebaseCache tablebase_cache;

// Closes all table files and gives the cache the area; false (no slots) below 32 bytes.
bool SetTablebaseCache(uint8_t* area, uint64_t bytes);
// Empties the cache over its current area.
void ResetTablebaseCache();
void CloseTableFiles();
// Byte offset (0..8191) of block b of a table side as a signed value, or 32767.
int ReadTableByte(int table, int side, uint32_t block, int offset);

// The pool of block decoders: allocated once compressed files are registered.
void ReleaseUnpackerPool();
// Allocates the missing pool entries; the bytes allocated, or -1 when memory ran out.
int64_t AllocateUnpackerPool();
// Frees the lock words of the cache and the pool (registration, with no search running).
void ResetCacheLocks();
