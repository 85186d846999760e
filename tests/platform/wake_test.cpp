// The sleep-until-rung word under the idle threads of the parallel search: a ring is never
// lost, whether it comes before the sleeper blocks or while it sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/wake.h"
#include "support/deadline.h"

namespace {

using test_support::Deadline;

constexpr int kDeadlineSeconds = 120;

TEST(WakeWord, ARingAfterTheTicketKeepsTheSleeperAwake) {
  WakeWord word;
  Deadline deadline("a sleep on a stale ticket", kDeadlineSeconds);
  uint32_t ticket = TakeWakeTicket(word);
  RingWakeWord(word);
  SleepUntilRung(word, ticket, 0);  // blocks for ever if the ring were lost
  // Once more after the sleeper has said it may block (the bit a ring clears).
  ticket = TakeWakeTicket(word);
  SleepUntilRung(word, ticket, 1);
  ticket = TakeWakeTicket(word);
  RingWakeWord(word);
  SleepUntilRung(word, ticket, 0);
}

TEST(WakeWord, ATimedSleepEndsWithoutARing) {
  WakeWord word;
  Deadline deadline("a timed sleep", kDeadlineSeconds);
  SleepUntilRung(word, TakeWakeTicket(word), 1);
}

// Two threads hand a turn back and forth, each sleeping on its own word between turns, as a
// worker sleeps on its slot: every hand-over must reach the other.
TEST(WakeWord, ManyHandOversBetweenTwoSleepersAllArrive) {
  constexpr int kHandOvers = 20000;
  WakeWord words[2];
  std::atomic<int> turn{0};  // the count of hand-overs; even: thread 0's turn
  int handed_data = 0;       // written only by the thread whose turn it is
  auto play = [&](int me) {
    for (;;) {
      int seen;
      for (;;) {
        const uint32_t ticket = TakeWakeTicket(words[me]);
        seen = turn.load(std::memory_order_acquire);
        if (seen >= kHandOvers || seen % 2 == me) break;
        SleepUntilRung(words[me], ticket, 0);
      }
      if (seen >= kHandOvers) return;
      handed_data++;
      turn.store(seen + 1, std::memory_order_release);
      RingWakeWord(words[1 - me]);
    }
  };
  Deadline deadline("the hand-overs", kDeadlineSeconds);
  std::thread other(play, 1);
  play(0);
  other.join();
  EXPECT_EQ(turn.load(), kHandOvers);
  EXPECT_EQ(handed_data, kHandOvers);
}

}  // namespace
