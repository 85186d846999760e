// The only code that knows the operating system: clocks, spin locks, bit scans.
#pragma once
#include <atomic>
#include <cstdint>

// Wall tick in centiseconds since an arbitrary origin (monotonic).
uint32_t GetCentiseconds();
// Processor time of the process in milliseconds (1000 ticks a second).
uint64_t GetProcessorMilliseconds();
// Waits for the processor clock's next tick and returns its reading, so that a timing does
// not count the part of a tick that had passed before it began.
uint64_t WaitForProcessorTick();

// 32-bit spin lock: acquired by atomic exchange, released by storing 0.
using SpinLockWord = std::atomic<uint32_t>;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

inline void AcquireSpinLock(SpinLockWord& word) {
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    while (word.load(std::memory_order_relaxed) != 0) CpuRelax();
  }
}

inline void ReleaseSpinLock(SpinLockWord& word) { word.store(0, std::memory_order_release); }
