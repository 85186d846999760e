#include "platform/wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace {

constexpr uint32_t kAsleepBit = 1;
constexpr uint32_t kRingStep = 2;

uint32_t* FutexAddress(WakeWord& word) { return reinterpret_cast<uint32_t*>(&word.value); }

}  // namespace

void SleepUntilRung(WakeWord& word, uint32_t ticket, int timeout_ms) {
  const uint32_t asleep = ticket | kAsleepBit;
  // Saying so fails when a ring came after the ticket: nothing to wait for then.
  if (!(ticket & kAsleepBit) &&
      !word.value.compare_exchange_strong(ticket, asleep, std::memory_order_acq_rel, std::memory_order_acquire))
    return;
  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  // The kernel compares the word with asleep and blocks in one step; a ring in between makes
  // it return at once.
  syscall(SYS_futex, FutexAddress(word), FUTEX_WAIT_PRIVATE, asleep, timeout_ms > 0 ? &timeout : nullptr, nullptr, 0);
}

void RingWakeWord(WakeWord& word) {
  uint32_t old = word.value.load(std::memory_order_relaxed);
  while (!word.value.compare_exchange_weak(old, (old + kRingStep) & ~kAsleepBit, std::memory_order_acq_rel,
                                           std::memory_order_relaxed)) {
  }
  if (old & kAsleepBit) syscall(SYS_futex, FutexAddress(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
