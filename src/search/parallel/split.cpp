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
// Pause steps that an idle thread spins on its slot before it sleeps (some tens of
// microseconds): new work usually comes within them while cores are free.
constexpr int kIdleSpinSteps = 1024;
// A sleeping main thread wakes at least this often for the input and the clock.
constexpr int kThreadZeroSleepMs = 10;

void AddStatistics(SearchStatistics& to, const SearchStatistics& from) {
  to.node_count += from.node_count;
  to.cutoff_count += from.cutoff_count;
  to.first_move_cutoffs += from.first_move_cutoffs;
  to.eval_count += from.eval_count;
  to.tb_probe_count += from.tb_probe_count;
  to.tb_hit_count += from.tb_hit_count;
  to.check_extension_count += from.check_extension_count;
  to.quiescence_check_count += from.quiescence_check_count;
  to.reductions_tried += from.reductions_tried;
  to.reductions_made += from.reductions_made;
}

// First free block among search_blocks[first .. last].
SearchBlock* FreeBlockAmong(int first, int last) {
  for (int b = first; b <= last; b++)
    if (search_blocks[b] && !search_blocks[b]->split.in_use) return search_blocks[b];
  return nullptr;
}

// True when a waiting thread has something to do: work in its slot (the quit marker
// included), the end of the split point it waits for, or, for a worker, the order to end.
bool WaitIsOver(int thread, SearchBlock* waited) {
  if (work_slots[thread].load(std::memory_order_acquire)) return true;
  if (waited) return waited->split.worker_count.load(std::memory_order_acquire) == 0;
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
        RunThreadZeroChecks(waited, waited->split.split_ply, true);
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

int RunThreadZeroChecks(SearchBlock* block, int ply, bool merges_possible) {
  PollInputDuringSearch(ply);
  // Helpers that finish fold their counts into a waited block under its lock.
  if (merges_possible) AcquireSpinLock(block->split.block_lock);
  AcquireSpinLock(root_lock);
  const int stop = CheckTimeBudget(block, 0);
  ReleaseSpinLock(root_lock);
  if (merges_possible) ReleaseSpinLock(block->split.block_lock);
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
    const int v = ExploreSplitPoint(work, work->split.split_alpha, work->split.split_beta, static_cast<Color>(work->split.split_side),
                                    work->split.split_depth, work->split.split_ply);
    AcquireSpinLock(split_lock);
    SearchBlock* parent = work->split.parent_block;
    const int parent_owner = parent->split.owner_thread;
    AcquireSpinLock(parent->split.block_lock);
    MergeWorkerBlock(parent, work, v);
    parent->split.worker_blocks[thread] = nullptr;
    const bool last = parent->split.worker_count.fetch_sub(1, std::memory_order_release) == 1;
    ReleaseSpinLock(parent->split.block_lock);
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
  if (!any_free || block->split.stop_requested.load()) {
    ReleaseSpinLock(split_lock);
    return 0;
  }
  split_count += 1;
  const int owner = block->split.owner_thread;
  work_slots[owner].store(nullptr);
  AcquireSpinLock(block->split.block_lock);
  block->split.worker_count.store(0);
  for (SearchBlock*& w : block->split.worker_blocks) w = nullptr;
  int given = 0;
  const int group = smpgroup_limit.load();
  for (int k = 0; k < limit && given < group; k++) {
    if (work_slots[k].load() != nullptr) continue;
    SearchBlock* w = CloneToWorkerBlock(block, k);
    if (!w) continue;
    block->split.worker_blocks[k] = w;
    w->split.owner_thread = k;
    w->split.parent_block = block;
    block->split.worker_count.fetch_add(1);
    given++;
  }
  block->split.split_result = block->split.split_value;
  ReleaseSpinLock(block->split.block_lock);
  if (given == 0) {
    work_slots[owner].store(block);
    ReleaseSpinLock(split_lock);
    return 0;
  }
  // The group's ids, read under the lock: a worker may finish and leave before its ring.
  static_assert(kMaxThreads <= 32, "one bit per thread id");
  uint32_t group_ids = 0;
  for (int k = 0; k < limit; k++)
    if (block->split.worker_blocks[k]) {
      work_slots[k].store(block->split.worker_blocks[k], std::memory_order_release);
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
  w->split.in_use = 1;
  w->split.stop_requested = 0;
  for (SearchBlock*& b : w->split.worker_blocks) b = nullptr;
  w->split.worker_count = 0;

  const int p = parent->split.split_ply;
  w->position = parent->position;
  w->lines.variations[p - 1] = parent->lines.variations[p - 1];
  w->lines.variations[p] = parent->lines.variations[p];
  w->moves.next_status[p] = parent->moves.next_status[p];
  w->plies.ply_hash_keys[p] = parent->plies.ply_hash_keys[p];
  w->plies.ply_pawn_hash_keys[p] = parent->plies.ply_pawn_hash_keys[p];
  for (int c = 0; c < 2; c++) {
    w->repetition.repetition_count[c] = parent->repetition.repetition_count[c];
    std::memcpy(w->repetition.repetition_keys[c], parent->repetition.repetition_keys[c], sizeof(uint64_t) * parent->repetition.repetition_count[c]);
  }
  w->plies.table_move[p] = parent->plies.table_move[p];
  for (int j = 1; j <= p + 1; j++) {
    w->plies.ply_state[j] = parent->plies.ply_state[j];
    w->plies.current_move[j] = parent->plies.current_move[j];
    w->plies.check_at_ply[j] = parent->plies.check_at_ply[j];
    w->plies.move_phase[j] = parent->plies.move_phase[j];
  }
  std::memcpy(w->lines.killer_moves[1], parent->lines.killer_moves[1], sizeof(MoveWord) * 2 * (kMaxPly - 1));
  w->split.split_alpha = parent->split.split_alpha;
  w->split.split_beta = parent->split.split_beta;
  w->split.split_value = parent->split.split_value;
  w->split.split_side = parent->split.split_side;
  w->split.split_depth = parent->split.split_depth;
  w->split.split_ply = parent->split.split_ply;
  std::memcpy(w->root.root_move_san, parent->root.root_move_san, sizeof w->root.root_move_san);
  std::memcpy(w->root.root_progress_text, parent->root.root_progress_text, sizeof w->root.root_progress_text);

  w->moves.move_list_end[p] = 0;
  w->stats = SearchStatistics{};
  w->split.split_result = 0;
  return w;
}

void MergeWorkerBlock(SearchBlock* parent, SearchBlock* w, int value) {
  if (w->stats.node_count != 0 && !w->split.stop_requested.load() && value > parent->split.split_result) {
    const int p = parent->split.split_ply;
    parent->lines.variations[p] = w->lines.variations[p];
    parent->split.split_result = value;
    // The owner records a cut-off with its current move: make that the move that caused it,
    // not the last one its selector handed to some thread.
    parent->plies.current_move[p] = w->plies.current_move[p];
    std::memcpy(parent->lines.killer_moves[1], w->lines.killer_moves[1], sizeof(MoveWord) * 2 * (kMaxPly - 1));
  }
  AddStatistics(parent->stats, w->stats);
  w->split.in_use = 0;
  blocks_in_use--;
}

void StopBlockAndWorkers(SearchBlock* block) {
  AcquireSpinLock(block->split.block_lock);
  block->split.stop_requested = 1;
  for (SearchBlock* w : block->split.worker_blocks)
    if (w) StopBlockAndWorkers(w);
  ReleaseSpinLock(block->split.block_lock);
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
  uint64_t nodes = search_blocks[0]->stats.node_count;
  for (int b = 1; b < kSearchBlockCount; b++)
    if (search_blocks[b] && search_blocks[b]->split.in_use) nodes += search_blocks[b]->stats.node_count;
  return nodes;
}
