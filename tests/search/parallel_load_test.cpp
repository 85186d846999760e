// The parallel search on a crowded machine: many short "mt 8" searches while 30 processes
// spin beside them. Idle threads sleep there; each search must still finish, which it cannot
// when a new split point, a stop or a quit marker misses a sleeping thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/input.h"
#include "driver/ponder.h"
#include "driver/state.h"
#include "platform/descriptors.h"
#include "search/parallel/parallel.h"
#include "search/search_hooks.h"
#include "support/captured_stdout.h"
#include "support/deadline.h"
#include "support/engine_fixture.h"

namespace {

using namespace test_support;

constexpr int kBusyProcesses = 30;
constexpr int kSearchThreads = 8;
// Far more than any search here needs, even under a sanitizer: only a hang comes near it.
constexpr int kSearchDeadlineSeconds = 300;

// Processes that spin until they are killed; they also die with the test program.
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    const pid_t parent = getpid();
    for (int i = 0; i < count; i++) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        for (;;) asm volatile("" ::: "memory");
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  int Count() const { return static_cast<int>(pids_.size()); }

 private:
  std::vector<pid_t> pids_;
};

constexpr const char* kPositions[] = {
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
};
constexpr int kPositionCount = sizeof kPositions / sizeof kPositions[0];

class CrowdedMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    EndAllWorkers();  // no thread of an earlier test is copied into the busy processes
    busy_ = std::make_unique<BusyProcesses>(kBusyProcesses);
    ASSERT_EQ(busy_->Count(), kBusyProcesses);
    thread_limit = kSearchThreads;
    smpmin_percent = 0;  // splits wherever the depth allows: many hand-outs and wake-ups
    search_modes.ponder_enabled = 0;
  }
  void TearDown() override {
    EndAllWorkers();
    busy_.reset();
    thread_limit = 0;
    smpmin_percent = 40;
    smpnice_enabled = 1;
    driver = DriverFlags{};
    time_control.fixed_move_time = 0;
  }

  std::unique_ptr<BusyProcesses> busy_;
};

// Every way the workers are left between two searches: ended after each search (smpnice),
// kept asleep, told to end by "new" and by a lower "mt", each followed by more searches.
TEST_F(CrowdedMachine, ShortSearchesAtEightThreadsEachFinish) {
  constexpr int kSearches = 16;
  constexpr int kDepth = 5;
  int splits = 0;
  for (int search = 0; search < kSearches; search++) {
    const int round = search % 4;
    smpnice_enabled = round == 0;
    if (round == 2) EndWorkersForNewGame();
    if (round == 3) MarkWorkersToQuit(kSearchThreads / 2);
    const char* fen = kPositions[search % kPositionCount];
    SCOPED_TRACE(std::to_string(search) + ": " + fen);
    EmptyHashTables();
    const Color side = SetPosition(fen);
    {
      Deadline deadline("search " + std::to_string(search), kSearchDeadlineSeconds);
      SearchToDepth(side, kDepth);
    }
    splits += split_count;
    EXPECT_TRUE(LineIsLegal(RootBlock()->lines.variations[0], side));
    EXPECT_EQ(blocks_in_use, 0) << "every worker block is given back";
    EXPECT_EQ(running_workers.load(), round == 0 ? 0 : kSearchThreads - 1);
  }
  EXPECT_GT(splits, kSearches) << "the threads shared the work";
}

// Deep searches that only the clock or "?" can end: thread 0 keeps its checks while it waits
// at split points among sleeping and preempted threads.
TEST_F(CrowdedMachine, TheClockAndMoveNowEndDeepSearches) {
  constexpr int kTimedSearches = 4;
  constexpr int kMoveTimeCentiseconds = 30;
  constexpr int kMoveNowAfterMs = 300;
  smpnice_enabled = 0;
  search_modes.xboard_mode = 1;  // input is polled from the pipe below
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int saved_input = dup(kStandardInputDescriptor);
  ASSERT_GE(dup2(ends[0], kStandardInputDescriptor), 0);
  close(ends[0]);
  DiscardPendingInput();
  InstallSearchInputHandler(HandleWaitingInput);
  search_limits.depth_limit = 40;
  for (int search = 0; search < 2 * kTimedSearches; search++) {
    const bool by_clock = search % 2 == 0;
    const char* fen = kPositions[search % kPositionCount];
    SCOPED_TRACE(std::string(by_clock ? "clock: " : "move now: ") + fen);
    EmptyHashTables();
    const Color side = SetPosition(fen);
    time_control.fixed_move_time = by_clock ? kMoveTimeCentiseconds : 0;
    time_control.own_clock = time_control.opponent_clock = 100000000;
    search_modes.searching_own_move = 1;
    driver.search_input_state = InputNone;
    BoundInputPollInterval();
    std::thread typist;
    if (!by_clock)
      typist = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kMoveNowAfterMs));
        EXPECT_EQ(write(ends[1], "?\n", 2), 2);
      });
    {
      CapturedStdout out;
      Deadline deadline(std::string(by_clock ? "timed search " : "search ended by ?, ") + std::to_string(search),
                        kSearchDeadlineSeconds);
      RunIterations(side, kSearchForMove, false);
    }
    if (typist.joinable()) typist.join();
    if (!by_clock) {
      EXPECT_GT(time_stop_count, 0) << "ended by \"?\"";
    }
    EXPECT_LT(iterate.iteration, 40) << "ended before its depth";
    EXPECT_TRUE(LineIsLegal(RootBlock()->lines.variations[0], side));
    EXPECT_EQ(blocks_in_use, 0);
    search_modes.searching_own_move = 0;
  }
  search_limits.depth_limit = 0;
  dup2(saved_input, kStandardInputDescriptor);
  close(saved_input);
  close(ends[1]);
  DiscardPendingInput();
  InstallSearchInputHandler(nullptr);
}

}  // namespace
