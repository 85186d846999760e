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

void EmptyPawnHashTable() {
  if (!pawn_table_base) return;
  for (uint32_t i = 0; i < pawn_table_entries; i++)
    for (uint64_t& word : pawn_table_base[i].words) StoreWord(word, 0);
}

int ProbePawnHashTable(uint64_t key, PawnHashEntry* entry) {
  if (!pawn_table_base) return 0;
  PawnCacheSlot& slot = pawn_table_base[static_cast<uint32_t>(key) & pawn_table_mask];
  // Four plain loads, then each word straight into the entry: a copy through a local array
  // was a loop of single loads read back as wider ones.
  const uint64_t checked = LoadWord(slot.words[0]), second = LoadWord(slot.words[1]);
  const uint64_t third = LoadWord(slot.words[2]), fourth = LoadWord(slot.words[3]);
  if ((checked ^ second ^ third ^ fourth) != key) return 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(entry);
  std::memcpy(bytes, &key, sizeof key);
  std::memcpy(bytes + sizeof(uint64_t), &second, sizeof second);
  std::memcpy(bytes + 2 * sizeof(uint64_t), &third, sizeof third);
  std::memcpy(bytes + 3 * sizeof(uint64_t), &fourth, sizeof fourth);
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
