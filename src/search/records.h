// The search's shared records: the blocks of every thread, the root candidates, the kept line.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/search_block.h"

constexpr int kBlocksPerThread = 64;
constexpr int kSearchBlockCount = 1 + kMaxThreads * kBlocksPerThread;

enum RootCandidateFlags : uint32_t {
  RootFailLow1 = 0x1,
  RootFailLow2 = 0x2,
  RootFailLow3 = 0x4,
  RootFailHigh1 = 0x8,
  RootFailHigh2 = 0x10,
  RootFailHigh3 = 0x20,
  RootNoSplit = 0x40,
  RootLateMove = 0x80,
  RootTaken = 0x100,
};

struct RootCandidate {
  uint64_t subtree_nodes;
  MoveWord candidate_move;
  uint32_t candidate_flags;
};

constexpr int kRootCandidateRoom = 272;

extern SearchBlock* search_blocks[kSearchBlockCount];
extern PrincipalVariation prior_pv;
extern RootCandidate root_candidates[kRootCandidateRoom];
extern int32_t root_candidate_count;
extern std::atomic<int32_t> stop_search;
// Set with stop_search when input stopped the search (a line that needs the engine idle, "?",
// input while a move to ponder on is sought); each search clears it as it starts.
extern std::atomic<int32_t> stop_from_input;
inline void StopSearchForInput() {
  stop_search = 1;
  stop_from_input = 1;
}

// Allocates a zeroed, cache-aligned block with no parent; nullptr when memory is short.
SearchBlock* CreateSearchBlock();
void DestroySearchBlock(SearchBlock* block);
// Allocates search_blocks[0] once; ends the program when that fails.
SearchBlock* RootBlock();
