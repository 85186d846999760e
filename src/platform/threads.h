// Threads, processor affinity, the NUMA layout and aligned memory: the system services
// that the parallel search needs.
#pragma once
#include <cstddef>
#include <cstdint>

#include <pthread.h>

using ThreadEntry = int (*)(int argument);

struct PlatformThread {
  pthread_t handle;
  int started;  // 1 while a thread has been created and not yet joined
};

// Creates a thread that runs entry(argument). With a non-zero cpu_mask the thread is bound
// to those processors before it is let go: it waits on a flag until its affinity is set.
// 1 on success, 0 when the system refused the thread.
int StartPlatformThread(PlatformThread* thread, ThreadEntry entry, int argument, uint64_t cpu_mask);
// Waits for the thread to end; nothing when none was started.
void JoinPlatformThread(PlatformThread* thread);

// Processor masks of the calling thread (processors 0-63); 0 when unknown.
uint64_t GetCurrentThreadAffinity();
void SetCurrentThreadAffinity(uint64_t cpu_mask);
// The processor the calling thread runs on now, or -1.
int CurrentProcessor();

// The NUMA nodes the system reports under /sys/devices/system/node (node_root for tests):
// masks[n] = processors of node n (those below 64). Returns the highest node number found,
// at most max_node, or -1 when the system reports no nodes.
int ReadNumaNodes(const char* node_root, uint64_t* masks, int max_node);

// Zeroed memory of bytes starting on an alignment boundary; nullptr when memory is short.
void* AllocateAlignedZeroed(size_t bytes, size_t alignment);
// Memory for a table probed at random (released with free), not zeroed. From half a huge
// page up it comes in whole huge pages, marked for the system to back with them: fewer
// misses in the processor's address cache.
void* AllocateTableMemory(size_t alignment, size_t bytes);
// The reason of the last failed system call, as text.
const char* LastSystemError();
