// Sleeping until another thread rings: the blocking half of a wait that first spins.
//
// One thread sleeps on a word; any thread may ring it. The sleeper takes a ticket, then looks
// at what it waits for, and sleeps on that ticket only while no ring has come since: a ring
// that follows a change always either is seen in the word before the sleeper blocks or wakes
// it, so no wake-up is lost.
#pragma once
#include <atomic>
#include <cstdint>

struct alignas(64) WakeWord {
  // Rings counted in steps of 2; bit 0 set: the owner may be asleep and must be woken.
  std::atomic<uint32_t> value{0};
};

// Taken before the sleeper looks at what it waits for.
inline uint32_t TakeWakeTicket(const WakeWord& word) { return word.value.load(std::memory_order_acquire); }

// Blocks unless the word has been rung since ticket was taken. Returns after a ring, after
// timeout_ms when that is above 0, or now and then without cause: the caller looks again.
void SleepUntilRung(WakeWord& word, uint32_t ticket, int timeout_ms);

// Call after changing what the sleeper waits for; wakes it when it sleeps. A system call
// only when the sleeper has said it may block.
void RingWakeWord(WakeWord& word);
