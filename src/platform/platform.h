// The only code that knows the operating system: clocks, spin locks, bit scans.
#pragma once
#include <atomic>
#include <cstdint>

#include <sched.h>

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

// Lets another runnable thread have this processor; returns at once when none waits for it.
inline void YieldThread() { sched_yield(); }

// Pause steps in one run of a spin before the spinner yields: some tens of microseconds (a
// step takes from about 10 to 70 ns, by processor).
constexpr int kSpinStepsBeforeYield = 1024;

// Waiting on a word that another thread changes: pause steps while cores are free, and a
// yield after every bounded run of them, so that a waiter whose partner has been preempted
// gives its processor back instead of spinning out its time slice.
struct SpinBackoff {
  int steps = 0;
  int yields = 0;  // runs finished so far
  void Pause() {
    if (++steps < kSpinStepsBeforeYield) {
      CpuRelax();
      return;
    }
    steps = 0;
    yields++;
    YieldThread();
  }
};

inline void AcquireSpinLock(SpinLockWord& word) {
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    SpinBackoff backoff;
    while (word.load(std::memory_order_relaxed) != 0) backoff.Pause();
  }
}

inline void ReleaseSpinLock(SpinLockWord& word) { word.store(0, std::memory_order_release); }
