/*
 * Reads the NUMA layout into the shared masks once and reports it on standard output. The first
 * caller does the work under numa_lock, callers arriving meanwhile spin on it, and later ones
 * return at numa_checked without locking.
 */
#include <cstdio>

#include "platform/threads.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"

void DetectNumaNodes() {
  if (numa_checked.load(std::memory_order_acquire)) return;
  AcquireSpinLock(numa_lock);
  // Another thread may have finished the detection while this one waited for the lock.
  if (numa_checked.load(std::memory_order_relaxed)) {
    ReleaseSpinLock(numa_lock);
    return;
  }
  std::printf("\nInitializing multiple threads.\n");
  for (uint64_t& mask : numa_node_masks) mask = 0;
  // The result is used as the highest node index, so 1 means two nodes and 0 takes the SMP branch.
  const int highest = ReadNumaNodes(numa_node_root, numa_node_masks, 255);
  if (highest > 0) {
    numa_present = 1;
    numa_highest_node = static_cast<uint32_t>(highest);
    std::printf("System is NUMA. %d nodes reported by the system\n", highest + 1);
    for (int node = 0; node <= highest; node++) {
      std::printf("Node %d CPUs: ", node);
      for (int cpu = 0; cpu < 64; cpu++)
        if (numa_node_masks[node] & (uint64_t{1} << cpu)) std::printf("%d ", cpu);
      std::printf("\n");
      // One node with an empty mask turns numa_present off for the whole machine.
      if (!numa_node_masks[node]) numa_present = 0;
    }
    // Node 0 becomes the node of the thread that runs the detection (the main thread).
    const int cpu = CurrentProcessor();
    std::printf("Current ideal CPU is %u\n", static_cast<unsigned>(cpu));
    // The range check keeps the shift within 64 bits. With masks 0x0F and 0xF0 and CPU 5, bit 0x20
    // lies in node 1, so node 0 becomes 0xF0.
    if (cpu >= 0 && cpu < 64 && !(numa_node_masks[0] & (uint64_t{1} << cpu))) {
      for (int node = 1; node <= highest; node++) {
        if (numa_node_masks[node] & (uint64_t{1} << cpu)) {
          std::printf("Exchanging nodes 0 and %d\n", node);
          const uint64_t kept = numa_node_masks[0];
          numa_node_masks[0] = numa_node_masks[node];
          numa_node_masks[node] = kept;
          break;
        }
      }
    }
  } else {
    std::printf("System is SMP, not NUMA.\n");
  }
  std::fflush(stdout);
  // Stored last with release order: a thread that reads 1 without the lock also sees the finished
  // masks.
  numa_checked.store(1, std::memory_order_release);
  ReleaseSpinLock(numa_lock);
}
