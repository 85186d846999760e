/*
 * Wraps pthreads, processor affinity, the NUMA directory and aligned allocation. A new thread
 * spins on a flag in a heap record until its creator has set its affinity, then copies its
 * arguments, frees the record and runs its entry. Processor sets travel as 64-bit masks, bit n for
 * processor n, and are converted to cpu_set_t only at the system calls.
 */
#include "platform/threads.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <sys/mman.h>

#include "platform/platform.h"

namespace {

// What a new thread needs until it runs its entry; owned by the thread once released.
struct ThreadStart {
  ThreadEntry entry;
  int argument;
  std::atomic<int> released;
};

void* RunThread(void* raw) {
  ThreadStart* start = static_cast<ThreadStart*>(raw);
  SpinBackoff backoff;
  while (!start->released.load(std::memory_order_acquire)) backoff.Pause();
  ThreadEntry entry = start->entry;
  int argument = start->argument;
  delete start;
  entry(argument);
  return nullptr;
}

cpu_set_t MaskToSet(uint64_t mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; cpu++)
    if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  return set;
}

// "0-3,8,10-11" into a processor mask (processors above 63 are left out).
uint64_t ParseCpuList(const char* text) {
  uint64_t mask = 0;
  const char* p = text;
  // For "0-3,8,10-11" the rounds add 0xF, 0x100 and 0xC00, giving 0xD0F. Text without a leading
  // number gives 0, and a trailing newline ends the loop.
  while (*p) {
    char* end;
    long first = std::strtol(p, &end, 10);
    if (end == p) break;
    long last = first;
    p = end;
    if (*p == '-') {
      last = std::strtol(p + 1, &end, 10);
      p = end;
    }
    // Stopping at 64 keeps the shift within the mask's width and cuts short a huge range.
    for (long cpu = first; cpu <= last && cpu < 64; cpu++)
      if (cpu >= 0) mask |= uint64_t{1} << cpu;
    if (*p == ',') p++;
    else break;
  }
  return mask;
}

}  // namespace

int StartPlatformThread(PlatformThread* thread, ThreadEntry entry, int argument, uint64_t cpu_mask) {
  ThreadStart* start = new (std::nothrow) ThreadStart{entry, argument, {0}};
  if (!start) return 0;
  if (pthread_create(&thread->handle, nullptr, RunThread, start) != 0) {
    // No thread exists to free the record, so the creator still owns it.
    delete start;
    thread->started = 0;
    return 0;
  }
  thread->started = 1;
  if (cpu_mask) {
    cpu_set_t set = MaskToSet(cpu_mask);
    pthread_setaffinity_np(thread->handle, sizeof set, &set);
  }
  // After this store the thread may delete start at any moment, so nothing below may touch it.
  start->released.store(1, std::memory_order_release);
  return 1;
}

void JoinPlatformThread(PlatformThread* thread) {
  if (!thread->started) return;
  pthread_join(thread->handle, nullptr);
  thread->started = 0;
}

uint64_t GetCurrentThreadAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return 0;
  uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; cpu++)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

void SetCurrentThreadAffinity(uint64_t cpu_mask) {
  // The 0 that GetCurrentThreadAffinity returns on failure can thus be passed back without
  // changing anything.
  if (!cpu_mask) return;
  cpu_set_t set = MaskToSet(cpu_mask);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

int CurrentProcessor() { return sched_getcpu(); }

// masks needs max_node + 1 elements. Nodes that are not found leave their element untouched, so
// the caller must fill the array beforehand; a node whose cpulist cannot be read gets 0 but still
// counts towards the highest number.
int ReadNumaNodes(const char* node_root, uint64_t* masks, int max_node) {
  DIR* dir = opendir(node_root);
  if (!dir) return -1;
  int highest = -1;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, "node", 4) != 0 || name[4] < '0' || name[4] > '9') continue;
    char* end;
    long node = std::strtol(name + 4, &end, 10);
    // A name with anything after its digits, such as "node1x", is skipped.
    if (*end || node < 0 || node > max_node) continue;
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s/cpulist", node_root, name);
    uint64_t mask = 0;
    if (FILE* file = std::fopen(path, "r")) {
      char text[1024];
      if (std::fgets(text, sizeof text, file)) mask = ParseCpuList(text);
      std::fclose(file);
    }
    masks[node] = mask;
    if (node > highest) highest = static_cast<int>(node);
  }
  closedir(dir);
  return highest;
}

void* AllocateAlignedZeroed(size_t bytes, size_t alignment) {
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // alignment 64 become 128.
  const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded);
  if (!memory) return nullptr;
  std::memset(memory, 0, rounded);
  return memory;
}

void* AllocateTableMemory(size_t alignment, size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  if (bytes < kHugePage / 2 || alignment > kHugePage) return std::aligned_alloc(alignment, bytes);
  // Beyond this limit the rounding sum below would wrap round to a small size.
  if (bytes > SIZE_MAX - kHugePage) return nullptr;
  // A request for 3 MB becomes 4 MB, two whole huge pages.
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the table works the same.
  if (memory) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

// errno belongs to the calling thread and later calls may change it, so ask directly after the
// failure.
const char* LastSystemError() { return std::strerror(errno); }
