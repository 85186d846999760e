// Start and end of the worker threads and their blocks.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notation/logfiles.h"
#include "notation/emit.h"
#include "platform/threads.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"

BlockStorageSource allocate_block_storage = AllocateAlignedZeroed;

namespace {

PlatformThread worker_threads[kMaxThreads];
// Per id: 1 from the launch until the thread has left its loop.
std::atomic<int32_t> worker_alive[kMaxThreads];
bool blocks_made[kMaxThreads];
bool exit_handler_installed = false;

SearchBlock*& BlockOf(int thread, int i) { return search_blocks[1 + kBlocksPerThread * thread + i]; }

// Every field 0, free and without a parent.
void ClearBlock(SearchBlock* block) {
  std::memset(static_cast<void*>(block), 0, sizeof(SearchBlock));
  block->split.in_use = 0;
  block->split.parent_block = nullptr;
  block->split.block_lock = 0;
}

// The program's end waits for the workers unless it comes from inside a search, where a
// thread that owns a split point may still wait for the ending one.
void EndWorkersAtExit() {
  if (!search_running.load()) EndAllWorkers();
}

// Launches thread id, on the next NUMA node in turn when the machine has nodes.
void LaunchWorkerThread(ThreadEntry entry, int thread) {
  DetectNumaNodes();
  uint64_t mask = 0;
  if (numa_present) {
    int node = numa_next_node + 1;
    if (node > static_cast<int>(numa_highest_node)) node = 0;
    numa_next_node = node;
    mask = numa_node_masks[node];
    std::printf("Starting thread on node %d CPU mask %" PRIu64 "\n", node, mask);
  }
  worker_alive[thread] = 1;
  if (!StartPlatformThread(&worker_threads[thread], entry, thread, mask)) {
    std::printf("unable to start thread %d: %s\n", thread, LastSystemError());
    std::fflush(stdout);
    ExitProgram(1);
  }
  // The main thread itself stays on node 0, the node it detected the layout from.
  if (numa_present) SetCurrentThreadAffinity(numa_node_masks[0]);
}

// Returns when every thread of the search has finished its start-up.
void AwaitThreadStart(int limit) {
  SpinBackoff backoff;
  while (ready_threads.load() < limit) backoff.Pause();
}

// A worker that ended (or was told to end) is joined before its id starts again.
void RetireWorker(int thread) {
  JoinPlatformThread(&worker_threads[thread]);
  worker_alive[thread] = 0;
}

}  // namespace

void AllocateThreadBlocks(int thread) {
  if (blocks_made[thread]) return;
  DetectNumaNodes();
  uint64_t kept_mask = 0;
  if (numa_present) {
    kept_mask = GetCurrentThreadAffinity();
    SetCurrentThreadAffinity(numa_node_masks[thread % (numa_highest_node + 1)]);
  }
  for (int i = 0; i < kBlocksPerThread; i++) {
    void* memory = allocate_block_storage(sizeof(SearchBlock), 128);
    if (!memory) {
      std::fprintf(stderr, "unable to allocate the search blocks of thread %d: %s\n", thread, LastSystemError());
      std::fflush(stdout);
      if (thread == 0) ExitProgram(1);
      std::_Exit(1);  // the other threads still run: no orderly end from here
    }
    SearchBlock* block = static_cast<SearchBlock*>(memory);
    ClearBlock(block);
    BlockOf(thread, i) = block;
  }
  if (numa_present) SetCurrentThreadAffinity(kept_mask);
  blocks_made[thread] = true;
}

int RunWorkerThread(int thread) {
  AllocateThreadBlocks(thread);
  for (int i = 0; i < kBlocksPerThread; i++) ClearBlock(BlockOf(thread, i));
  // Read before the thread counts itself ready: once every thread is, "mt" may change it.
  const int limit = thread_limit;
  AcquireSpinLock(split_lock);
  ready_threads += 1;
  ReleaseSpinLock(split_lock);
  // A later search counts its ready threads afresh, to its own limit: a thread slow to get here
  // would wait for ever unless its end marker, or work a split gave it, also ends the wait.
  SpinBackoff backoff;
  while (ready_threads.load() < limit && !work_slots[thread].load() && !workers_quit.load()) backoff.Pause();
  IdleUntilWork(thread, nullptr);
  worker_alive[thread].store(0, std::memory_order_release);
  return 0;
}

void StartMissingWorkers() {
  const int limit = thread_limit;
  if (limit <= 1) return;
  AllocateThreadBlocks(0);
  if (!exit_handler_installed) {
    exit_handler_installed = true;
    std::atexit(EndWorkersAtExit);
  }
  // Ids that still run and were not told to end keep running: they are ready.
  bool missing[kMaxThreads] = {};
  int ready = 1;
  for (int id = 1; id < limit; id++) {
    missing[id] = !worker_alive[id].load(std::memory_order_acquire) || work_slots[id].load() == kQuitMarker;
    if (!missing[id]) ready++;
  }
  ready_threads = ready;
  for (int id = 1; id < limit; id++) {
    if (!missing[id]) continue;
    RetireWorker(id);
    EmitText(MessageGeneral, "starting thread %d\n", id);
    work_slots[id] = nullptr;
    LaunchWorkerThread(RunWorkerThread, id);
    AcquireSpinLock(split_lock);
    running_workers += 1;
    ReleaseSpinLock(split_lock);
  }
  AwaitThreadStart(limit);
}

void EndAllWorkers() {
  workers_quit = 1;
  for (int id = 1; id < kMaxThreads; id++) WakeThread(id);
  SpinBackoff backoff;
  while (running_workers.load() > 0) backoff.Pause();
  for (int id = 1; id < kMaxThreads; id++) RetireWorker(id);
  workers_quit = 0;
  idle_threads = 0;
}

void EndWorkersAfterSearch(int ponder_enabled) {
  if (!smpnice_enabled.load() || ponder_enabled || running_workers.load() <= 0) return;
  EmitText(MessageGeneral, "terminating SMP processes.");
  EndAllWorkers();
}

void MarkWorkersToQuit(int first_id) {
  for (int id = first_id < 1 ? 1 : first_id; id < kMaxThreads; id++) {
    work_slots[id] = kQuitMarker;
    WakeThread(id);
  }
}

void EndWorkersForNewGame() {
  if (thread_limit != 0) EmitText(MessageGeneral, "parallel threads terminated.\n");
  MarkWorkersToQuit(1);
}

void ExitProgram(int status) {
  stop_search = 1;
  // From inside a search a worker may be waiting for this very thread: the process ends at
  // once. Otherwise no worker thread may still run while it ends.
  const bool inside_search = search_running.load() != 0;
  if (!inside_search) EndAllWorkers();
  fflush(stdout);
  CloseLogPair();
  if (inside_search) std::_Exit(status);
  std::exit(status);
}
