/*
 * Defines the state that a search shares and manages the lifetime of its blocks. RootBlock creates
 * search_blocks[0] on first use through CreateSearchBlock and hands back the same block
 * afterwards.
 */
#include "search/records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/state.h"

SearchBlock* search_blocks[kSearchBlockCount];
PrincipalVariation prior_pv;
RootCandidate root_candidates[kRootCandidateRoom];
int32_t root_candidate_count;
int32_t side_draw_value[2];
std::atomic<int32_t> stop_search{0};
std::atomic<int32_t> stop_from_input{0};

SearchBlock* CreateSearchBlock() {
  void* storage = ::operator new(sizeof(SearchBlock), std::align_val_t{alignof(SearchBlock)}, std::nothrow);
  if (!storage) return nullptr;
  std::memset(storage, 0, sizeof(SearchBlock));
  SearchBlock* block = new (storage) SearchBlock;
  block->parent_block = nullptr;
  return block;
}

void DestroySearchBlock(SearchBlock* block) {
  if (!block) return;
  // Placement new built the block in aligned storage, so the destructor is called by hand and the
  // delete must name the same alignment.
  block->~SearchBlock();
  ::operator delete(block, std::align_val_t{alignof(SearchBlock)});
}

SearchBlock* RootBlock() {
  if (!search_blocks[0]) {
    search_blocks[0] = CreateSearchBlock();
    if (!search_blocks[0]) {
      std::perror("unable to allocate the root search block");
      ExitProgram(1);
    }
  }
  return search_blocks[0];
}
