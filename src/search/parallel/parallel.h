// The parallel search: the thread table and its counters, split points shared by a group of
// threads, and the start and end of the worker threads.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/wake.h"
#include "search/records.h"

// ---- settings ("mt", "smpgroup", "smpmin", "smproot", "smpnice") ----
// Threads of a search, the main thread included; 0 and 1: none besides it. Changed only while no
// search runs.
extern int32_t thread_limit;
extern std::atomic<int32_t> smpgroup_limit;
extern std::atomic<int32_t> smpmin_percent;
extern std::atomic<int32_t> smproot_enabled;
extern std::atomic<int32_t> smpnice_enabled;

// ---- thread table; work_slots, the counters and the split fields change under split_lock ----
extern std::atomic<int32_t> running_workers;  // worker threads started and not yet ended
extern std::atomic<int32_t> ready_threads;    // threads past their start-up, the main thread included
extern std::atomic<int32_t> idle_threads;     // threads waiting for work
extern std::atomic<int32_t> workers_quit;     // nonzero: every waiting worker ends
// Per thread id: the block it works on, nullptr while idle, or kQuitMarker.
extern std::atomic<SearchBlock*> work_slots[kMaxThreads];
inline SearchBlock* const kQuitMarker = reinterpret_cast<SearchBlock*>(~uintptr_t{0});
// Per thread id: what a thread blocked in IdleUntilWork sleeps on. Whoever fills its slot,
// ends the split point it waits for, or tells it to quit rings it afterwards.
extern WakeWord slot_wakes[kMaxThreads];
inline void WakeThread(int thread) { RingWakeWord(slot_wakes[thread]); }

// Statistics of the current search (cleared as each search starts) and of the whole run.
extern int32_t split_count, split_stop_count, blocks_high_water;
extern int32_t block_shortage_count;
extern int32_t blocks_in_use;  // worker blocks taken at this moment

// ---- NUMA layout, detected once ----
extern std::atomic<int32_t> numa_checked;
extern int32_t numa_present;
extern uint32_t numa_highest_node;
extern uint64_t numa_node_masks[256];
extern int32_t numa_next_node;
// Where the node directories are read from; a test may point it elsewhere.
extern const char* numa_node_root;

// ---- threads ----
// Where the worker blocks get their zeroed, aligned memory; a test may set its own to see a
// failed allocation, which ends the program with status 1.
using BlockStorageSource = void* (*)(size_t bytes, size_t alignment);
extern BlockStorageSource allocate_block_storage;
// Thread's 64 worker blocks, made once per id and kept for later starts.
void AllocateThreadBlocks(int thread);
void DetectNumaNodes();
// Starts the worker threads that the next search is missing (ids 1 .. thread_limit - 1 that do
// not run or were told to end) and returns when every thread of the search is ready.
void StartMissingWorkers();
// After a search: with smpnice on and pondering off, every worker ends ("terminating SMP
// processes.") and the main thread waits for all of them.
void EndWorkersAfterSearch(int ponder_enabled);
// Every worker with an id from first_id up gets the quit marker (no search may be running).
void MarkWorkersToQuit(int first_id);
// "new" while no search runs: idle workers end; the next search starts them again.
void EndWorkersForNewGame();
// Makes every worker end and waits for them; the program's end runs it.
void EndAllWorkers();
// Set while a search runs on the main thread (RunIterations).
extern std::atomic<int32_t> search_running;
int RunWorkerThread(int thread);

// ---- split points ----
// A node may hand out its remaining moves only where its remaining depth is at least
// smpmin_percent of depth + ply.
inline bool SplitDepthAllows(int depth, int ply) {
  return depth >= (depth + ply) * smpmin_percent.load(std::memory_order_relaxed) / 100;
}
int IdleUntilWork(int thread, SearchBlock* waited);
int SplitAtNode(SearchBlock* block);
SearchBlock* CloneToWorkerBlock(SearchBlock* parent, int thread);
int ExploreSplitPoint(SearchBlock* worker, int alpha, int beta, Color side, int depth, int ply);
// Under root_lock: the subtree size of the root candidate of move; a root move whose search a
// stop cut short goes back to the list (loses RootTaken).
void RecordRootMoveNodes(MoveWord move, uint64_t nodes);
void ReturnRootMove(MoveWord move);
void MergeWorkerBlock(SearchBlock* parent, SearchBlock* worker, int value);
void StopBlockAndWorkers(SearchBlock* block);
int MaySplitAtRoot();
// Nodes of the root block and of every worker block in use: a display figure read while the
// other threads count on.
uint64_t CountSearchNodes();
// Thread 0's duties that may not wait for a node: the input poll and the time check.
// Returns 1 when the time is up (the search has been told to stop). merges_possible: block is
// a split point whose helpers may still fold their results into it.
int RunThreadZeroChecks(SearchBlock* block, int ply, int merges_possible);

// ---- commands; words[0] is the command word; each returns a CommandResult ----
int RunThreadsCommand(int word_count, const char* const* words);
int RunGroupCommand(int word_count, const char* const* words);
int RunMinimumDepthCommand(int word_count, const char* const* words);
int RunNiceCommand(int word_count, const char* const* words);
int RunRootSplitCommand(int word_count, const char* const* words);
