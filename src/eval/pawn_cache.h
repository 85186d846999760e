// The pawn-structure cache: one entry per slot, always replaced, shared by all threads.
#pragma once
#include <cstdint>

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
// Copies the slot of key into entry when it holds key; 1 on a hit.
int ProbePawnHashTable(uint64_t key, PawnHashEntry* entry);
// Writes entry over the slot of its key.
void StorePawnHashTable(const PawnHashEntry& entry);
