/*
 * Writes and clears pawn cache slots with relaxed atomic word stores, so threads share the table
 * without a lock; both functions do nothing while no table exists.
 */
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

void StoreWord(uint64_t& word, uint64_t value) {
  std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

}  // namespace

void EmptyPawnHashTable() {
  if (!pawn_table_base) return;
  for (uint32_t i = 0; i < pawn_table_entries; i++)
    for (uint64_t& word : pawn_table_base[i].words) StoreWord(word, 0);
}

void StorePawnHashTable(const PawnHashEntry& entry) {
  if (!pawn_table_base) return;
  uint64_t words[4];
  std::memcpy(words, &entry, sizeof(words));
  // The low key bits pick the slot, so pawn_table_mask must stay below pawn_table_entries. The
  // previous occupant is not examined.
  PawnCacheSlot& slot = pawn_table_base[static_cast<uint32_t>(entry.key) & pawn_table_mask];
  StoreWord(slot.words[0], words[0] ^ words[1] ^ words[2] ^ words[3]);
  for (int i = 1; i < 4; i++) StoreWord(slot.words[i], words[i]);
}
