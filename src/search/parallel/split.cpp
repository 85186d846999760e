// Split points: handing a node's remaining moves to a group of threads, and the wait of a
// thread for work.
#include <cstring>

#include "notation/emit.h"
#include "search/iterate.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/time.h"

namespace {

// Spins of a waiting main thread between two readings of the clock; the input and the time
// are looked at once per centisecond.
constexpr int kThreadZeroSpinChecks = 256;
// Pause steps that an idle thread spins on its slot before it sleeps (about 40 microseconds):
// new work usually comes within them while cores are free.
constexpr int kIdleSpinSteps = 1024;
// A sleeping main thread wakes at least this often for the input and the clock.
constexpr int kThreadZeroSleepMs = 10;

void AddStatistics(SearchBlock* to, const SearchBlock* from) {
  to->node_count += from->node_count;
  to->cutoff_count += from->cutoff_count;
  to->first_move_cutoffs += from->first_move_cutoffs;
  to->eval_count += from->eval_count;
  to->tb_probe_count += from->tb_probe_count;
  to->tb_hit_count += from->tb_hit_count;
  to->check_extension_count += from->check_extension_count;
  to->quiescence_check_count += from->quiescence_check_count;
  to->reductions_tried += from->reductions_tried;
  to->reductions_made += from->reductions_made;
}

void ClearStatistics(SearchBlock* block) {
  block->node_count = 0;
  block->cutoff_count = block->first_move_cutoffs = block->eval_count = 0;
  block->tb_probe_count = block->tb_hit_count = 0;
  block->check_extension_count = block->quiescence_check_count = 0;
  block->reductions_tried = block->reductions_made = 0;
}

// First free block among search_blocks[first .. last].
SearchBlock* FreeBlockAmong(int first, int last) {
  for (int b = first; b <= last; b++)
    if (search_blocks[b] && !search_blocks[b]->in_use) return search_blocks[b];
  return nullptr;
}

// True when a waiting thread has something to do: work in its slot (the quit marker
// included), the end of the split point it waits for, or, for a worker, the order to end.
bool WaitIsOver(int thread, SearchBlock* waited) {
  if (work_slots[thread].load(std::memory_order_acquire)) return true;
  if (waited) return waited->worker_count.load(std::memory_order_acquire) == 0;
  return workers_quit.load(std::memory_order_acquire) != 0;
}

// Spins a while, then sleeps until rung; the main thread keeps the clock and the input in view
// meanwhile.
void AwaitWork(int thread, SearchBlock* waited) {
  const bool checks = thread == 0 && waited;
  int steps = 0;
  uint32_t checked_at = GetCentiseconds();
  for (;;) {
    const bool sleeps = steps >= kIdleSpinSteps;
    const uint32_t ticket = sleeps ? TakeWakeTicket(slot_wakes[thread]) : 0;
    if (WaitIsOver(thread, waited)) return;
    if (checks && (sleeps || steps % kThreadZeroSpinChecks == 0)) {
      const uint32_t now = GetCentiseconds();
      if (now != checked_at) {
        checked_at = now;
        RunThreadZeroChecks(waited, waited->split_ply, 1);
      }
    }
    if (sleeps) {
      SleepUntilRung(slot_wakes[thread], ticket, checks ? kThreadZeroSleepMs : 0);
    } else {
      steps++;
      CpuRelax();
    }
  }
}

}  // namespace

int RunThreadZeroChecks(SearchBlock* block, int ply, int merges_possible) {
  PollInputDuringSearch(ply);
  // Helpers that finish fold their counts into a waited block under its lock.
  if (merges_possible) AcquireSpinLock(block->block_lock);
  AcquireSpinLock(root_lock);
  const int stop = CheckTimeBudget(block, 0);
  ReleaseSpinLock(root_lock);
  if (merges_possible) ReleaseSpinLock(block->block_lock);
  if (!stop) return 0;
  time_stop_count++;
  stop_search = 1;
  return 1;
}

int IdleUntilWork(int thread, SearchBlock* waited) {
  std::atomic<SearchBlock*>& slot = work_slots[thread];
  for (;;) {
    AcquireSpinLock(split_lock);
    idle_threads += 1;
    ReleaseSpinLock(split_lock);
    AwaitWork(thread, waited);
    if (!waited && workers_quit.load() && !slot.load()) {
      AcquireSpinLock(split_lock);
      running_workers -= 1;
      ReleaseSpinLock(split_lock);
      return 0;
    }
    AcquireSpinLock(split_lock);
    if (!slot.load()) slot.store(waited);
    idle_threads -= 1;
    ReleaseSpinLock(split_lock);
    SearchBlock* work = slot.load();
    if (waited && work == waited) return 0;
    if (work == kQuitMarker || (!waited && workers_quit.load() && !work)) {
      AcquireSpinLock(split_lock);
      running_workers -= 1;
      ReleaseSpinLock(split_lock);
      return 0;
    }
    const int v = ExploreSplitPoint(work, work->split_alpha, work->split_beta, static_cast<Color>(work->split_side),
                                    work->split_depth, work->split_ply);
    AcquireSpinLock(split_lock);
    SearchBlock* parent = work->parent_block;
    const int parent_owner = parent->owner_thread;
    AcquireSpinLock(parent->block_lock);
    MergeWorkerBlock(parent, work, v);
    parent->worker_blocks[thread] = nullptr;
    const bool last = parent->worker_count.fetch_sub(1, std::memory_order_release) == 1;
    ReleaseSpinLock(parent->block_lock);
    slot.store(nullptr);
    ReleaseSpinLock(split_lock);
    // The owner waits for the last one.
    if (last && parent_owner != thread) WakeThread(parent_owner);
  }
}

int SplitAtNode(SearchBlock* block) {
  AcquireSpinLock(split_lock);
  const int limit = thread_limit > kMaxThreads ? kMaxThreads : thread_limit;
  bool any_free = false;
  for (int k = 0; k < limit && !any_free; k++) any_free = work_slots[k].load() == nullptr;
  if (!any_free || block->stop_requested.load()) {
    ReleaseSpinLock(split_lock);
    return 0;
  }
  split_count += 1;
  const int owner = block->owner_thread;
  work_slots[owner].store(nullptr);
  AcquireSpinLock(block->block_lock);
  block->worker_count.store(0);
  for (SearchBlock*& w : block->worker_blocks) w = nullptr;
  int given = 0;
  const int group = smpgroup_limit.load();
  for (int k = 0; k < limit && given < group; k++) {
    if (work_slots[k].load() != nullptr) continue;
    SearchBlock* w = CloneToWorkerBlock(block, k);
    if (!w) continue;
    block->worker_blocks[k] = w;
    w->owner_thread = k;
    w->parent_block = block;
    block->worker_count.fetch_add(1);
    given++;
  }
  block->split_result = block->split_value;
  ReleaseSpinLock(block->block_lock);
  if (given == 0) {
    work_slots[owner].store(block);
    ReleaseSpinLock(split_lock);
    return 0;
  }
  uint32_t group_ids = 0;
  for (int k = 0; k < limit; k++)
    if (block->worker_blocks[k]) {
      work_slots[k].store(block->worker_blocks[k], std::memory_order_release);
      group_ids |= 1u << k;
    }
  ReleaseSpinLock(split_lock);
  for (int k = 0; k < limit; k++)
    if (k != owner && (group_ids & (1u << k))) WakeThread(k);
  IdleUntilWork(owner, block);
  return 1;
}

SearchBlock* CloneToWorkerBlock(SearchBlock* parent, int thread) {
  const int limit = thread_limit > kMaxThreads ? kMaxThreads : thread_limit;
  SearchBlock* w = FreeBlockAmong(1 + kBlocksPerThread * thread, kBlocksPerThread * (thread + 1));
  if (!w) {
    if (block_shortage_count++ < 5)
      EmitText(MessageGeneral, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", thread);
    w = FreeBlockAmong(1, kBlocksPerThread * limit);
    if (!w) {
      if (block_shortage_count < 6) EmitText(MessageGeneral, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  if (blocks_in_use > blocks_high_water) blocks_high_water = blocks_in_use;
  blocks_in_use++;
  w->in_use = 1;
  w->stop_requested = 0;
  for (SearchBlock*& b : w->worker_blocks) b = nullptr;
  w->worker_count = 0;

  const int p = parent->split_ply;
  w->position = parent->position;
  w->variations[p - 1] = parent->variations[p - 1];
  w->variations[p] = parent->variations[p];
  w->next_status[p] = parent->next_status[p];
  w->ply_hash_keys[p] = parent->ply_hash_keys[p];
  w->ply_pawn_hash_keys[p] = parent->ply_pawn_hash_keys[p];
  for (int c = 0; c < 2; c++) {
    w->repetition_count[c] = parent->repetition_count[c];
    std::memcpy(w->repetition_keys[c], parent->repetition_keys[c], sizeof(uint64_t) * parent->repetition_count[c]);
  }
  w->table_move[p] = parent->table_move[p];
  for (int j = 1; j <= p + 1; j++) {
    w->ply_state[j] = parent->ply_state[j];
    w->current_move[j] = parent->current_move[j];
    w->check_at_ply[j] = parent->check_at_ply[j];
    w->move_phase[j] = parent->move_phase[j];
  }
  std::memcpy(w->killer_moves[1], parent->killer_moves[1], sizeof(MoveWord) * 2 * (kMaxPly - 1));
  w->split_alpha = parent->split_alpha;
  w->split_beta = parent->split_beta;
  w->split_value = parent->split_value;
  w->split_side = parent->split_side;
  w->split_depth = parent->split_depth;
  w->split_ply = parent->split_ply;
  std::memcpy(w->root_move_san, parent->root_move_san, sizeof w->root_move_san);
  std::memcpy(w->root_progress_text, parent->root_progress_text, sizeof w->root_progress_text);

  w->move_list_end[p] = 0;
  ClearStatistics(w);
  w->split_result = 0;
  return w;
}

void MergeWorkerBlock(SearchBlock* parent, SearchBlock* w, int value) {
  if (w->node_count != 0 && !w->stop_requested.load() && value > parent->split_result) {
    const int p = parent->split_ply;
    parent->variations[p] = w->variations[p];
    parent->split_result = value;
    // The owner records a cut-off with its current move: make that the move that caused it,
    // not the last one its selector handed to some thread.
    parent->current_move[p] = w->current_move[p];
    std::memcpy(parent->killer_moves[1], w->killer_moves[1], sizeof(MoveWord) * 2 * (kMaxPly - 1));
  }
  AddStatistics(parent, w);
  w->in_use = 0;
  blocks_in_use--;
}

void StopBlockAndWorkers(SearchBlock* block) {
  AcquireSpinLock(block->block_lock);
  block->stop_requested = 1;
  for (SearchBlock* w : block->worker_blocks)
    if (w) StopBlockAndWorkers(w);
  ReleaseSpinLock(block->block_lock);
}

int MaySplitAtRoot() {
  int i = 0;
  while (i < root_candidate_count && (root_candidates[i].candidate_flags & RootTaken)) i++;
  if (i < root_candidate_count && (root_candidates[i].candidate_flags & RootNoSplit)) return 0;
  return iterate.iteration_value >= iterate.settled_value - 33 || i > root_candidate_count / 3;
}

// The counts are read while their threads raise them; a figure a few nodes off is all the
// progress line needs.
__attribute__((no_sanitize("thread"))) uint64_t CountSearchNodes() {
  uint64_t nodes = search_blocks[0]->node_count;
  for (int b = 1; b < kSearchBlockCount; b++)
    if (search_blocks[b] && search_blocks[b]->in_use) nodes += search_blocks[b]->node_count;
  return nodes;
}
