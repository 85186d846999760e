#include "eval/pawn_cache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "notation/emit.h"

PawnCacheSlot* pawn_table_base = nullptr;
uint32_t pawn_table_bytes = 0;
uint32_t pawn_table_entries = 0;
int32_t pawn_table_bits = 0;
uint32_t pawn_table_mask = 0;

namespace {

uint64_t LoadWord(uint64_t& word) { return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed); }
void StoreWord(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

}  // namespace

int AllocatePawnHashTable(uint64_t bytes) {
  std::free(pawn_table_base);
  pawn_table_base = nullptr;
  pawn_table_bytes = pawn_table_entries = pawn_table_mask = 0;
  pawn_table_bits = 0;
  uint64_t wanted = bytes / sizeof(PawnCacheSlot);
  int bits = 0;
  while (bits < 31 && (uint64_t{1} << (bits + 1)) <= wanted) bits++;
  uint64_t size = (uint64_t{1} << bits) * sizeof(PawnCacheSlot);
  void* storage = std::aligned_alloc(alignof(PawnCacheSlot), size);
  if (!storage) {
    PrintDirect("malloc() failed, not enough memory.\n");
    return 0;
  }
  std::memset(storage, 0, size);
  pawn_table_base = static_cast<PawnCacheSlot*>(storage);
  pawn_table_entries = uint32_t{1} << bits;
  pawn_table_bits = bits;
  pawn_table_mask = pawn_table_entries - 1;
  pawn_table_bytes = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  return 1;
}

void EmptyPawnHashTable() {
  if (!pawn_table_base) return;
  for (uint32_t i = 0; i < pawn_table_entries; i++)
    for (uint64_t& word : pawn_table_base[i].words) StoreWord(word, 0);
}

int ProbePawnHashTable(uint64_t key, PawnHashEntry* entry) {
  if (!pawn_table_base) return 0;
  PawnCacheSlot& slot = pawn_table_base[static_cast<uint32_t>(key) & pawn_table_mask];
  uint64_t words[4];
  for (int i = 0; i < 4; i++) words[i] = LoadWord(slot.words[i]);
  if ((words[0] ^ words[1] ^ words[2] ^ words[3]) != key) return 0;
  words[0] = key;
  std::memcpy(entry, words, sizeof(words));
  return 1;
}

void StorePawnHashTable(const PawnHashEntry& entry) {
  if (!pawn_table_base) return;
  uint64_t words[4];
  std::memcpy(words, &entry, sizeof(words));
  PawnCacheSlot& slot = pawn_table_base[static_cast<uint32_t>(entry.key) & pawn_table_mask];
  StoreWord(slot.words[0], words[0] ^ words[1] ^ words[2] ^ words[3]);
  for (int i = 1; i < 4; i++) StoreWord(slot.words[i], words[i]);
}
