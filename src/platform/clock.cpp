/*
 * Reads a monotonic clock and the process's CPU time as plain counts for measuring intervals.
 */
#include "platform/platform.h"

#include <ctime>

uint32_t GetCentiseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms / 10u);
}

uint64_t GetProcessorMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Spins until the count changes; the loop uses processor time itself, so the count it watches
// moves on.
uint64_t WaitForProcessorTick() {
  const uint64_t now = GetProcessorMilliseconds();
  uint64_t start = now;
  while (start == now) start = GetProcessorMilliseconds();
  return start;
}
