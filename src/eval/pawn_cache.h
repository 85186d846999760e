// The pawn-structure cache: one entry per slot, always replaced, shared by all threads.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

#include "board/search_block.h"

// A slot holds the entry as four 64-bit words, the first XORed with the other three, so
// that a slot torn by two threads writing at once reads as a miss instead of a mixture.
struct alignas(32) PawnCacheSlot {
  uint64_t words[4];
};
static_assert(sizeof(PawnCacheSlot) == sizeof(PawnHashEntry));

extern PawnCacheSlot* pawn_table_base;  // nullptr when no table exists
extern uint32_t pawn_table_bytes;
extern uint32_t pawn_table_entries;
extern int32_t pawn_table_bits;
extern uint32_t pawn_table_mask;

constexpr uint32_t kInitialPawnTableEntries = 32768;

// Clears every entry (key, scores and every byte field).
void EmptyPawnHashTable();
inline uint64_t LoadPawnCacheWord(uint64_t& word) {
  return std::atomic_ref<uint64_t>(word).load(std::memory_order_relaxed);
}
// Copies the slot of key into entry when it holds key; 1 on a hit. Inline: the evaluation
// probes whenever the pawns differ from its last position's.
inline int ProbePawnHashTable(uint64_t key, PawnHashEntry* entry) {
  if (!pawn_table_base) return 0;
  PawnCacheSlot& slot = pawn_table_base[static_cast<uint32_t>(key) & pawn_table_mask];
  // Four plain loads, then each word straight into the entry: a copy through a local array
  // was a loop of single loads read back as wider ones.
  const uint64_t checked = LoadPawnCacheWord(slot.words[0]), second = LoadPawnCacheWord(slot.words[1]);
  const uint64_t third = LoadPawnCacheWord(slot.words[2]), fourth = LoadPawnCacheWord(slot.words[3]);
  if ((checked ^ second ^ third ^ fourth) != key) return 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(entry);
  std::memcpy(bytes, &key, sizeof key);
  std::memcpy(bytes + sizeof(uint64_t), &second, sizeof second);
  std::memcpy(bytes + 2 * sizeof(uint64_t), &third, sizeof third);
  std::memcpy(bytes + 3 * sizeof(uint64_t), &fourth, sizeof fourth);
  return 1;
}

// Writes entry over the slot of its key.
void StorePawnHashTable(const PawnHashEntry& entry);
