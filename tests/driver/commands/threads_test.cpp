// The thread commands through the command table, and what "mt" does to running workers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/interpreter.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"

namespace {

using namespace test_support;

// Worker threads and SMP settings outlive a single command, so each test begins with a thread
// limit of 0 and ends with the workers stopped and the settings back at fixed values.
class ThreadCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    verbosity_mask = MessageGeneral;
    thread_limit = 0;
  }
  void TearDown() override {
    // The workers are ended first, before the settings they run under are put back.
    EndAllWorkers();
    thread_limit = 0;
    smpgroup_limit = 4;
    smpmin_percent = 40;
    smpnice_enabled = 1;
    smproot_enabled = 1;
    verbosity_mask = 0;
    search_modes.searching_own_move = 0;
  }
  // The result pointer may be null when the caller wants just the text.
  static std::string Run(const char* line, CommandResult* result = nullptr) {
    std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
    CommandResult answer = CommandNotRecognised;
    std::string text = OutputOf([&] { answer = ExecuteCommand(RootBlock()); });
    if (result) *result = answer;
    return text;
  }
  // Runs a depth-4 search, which starts workers if the limit asks for them, and returns its output
  // with the start messages in it.
  static std::string SearchOnce() {
    return OutputOf([] {
      const Color side = SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
      SearchToDepth(side, 4);
    });
  }
};

TEST_F(ThreadCommands, SetTheirValuesWithTheirMessages) {
  struct Case {
    const char* line;
    const char* output;
    // Reads the setting after the command has run; a lambda without captures converts to this
    // pointer, which lets one table cover different globals.
    int32_t (*setting)();
    int value;
  };
  // A request for 20 is cut to 16 and prints the error before the value that was set. "smpmt=3"
  // shows that an equals sign separates the argument as a space does.
  const Case cases[] = {
      {"mt 4", "max threads set to 4\n", []() -> int32_t { return thread_limit; }, 4},
      {"smpmt=3", "max threads set to 3\n", []() -> int32_t { return thread_limit; }, 3},
      {"mt 20",
       "ERROR - Morvik was compiled with CPUS=16.  mt can not exceed this value.\nmax threads set to 16\n",
       []() -> int32_t { return thread_limit; }, 16},
      {"mt 0", "parallel threads disabled.\n", []() -> int32_t { return thread_limit; }, 0},
      {"smpgroup 2", "maximum thread group size set to 2\n", []() -> int32_t { return smpgroup_limit; }, 2},
      {"smpmin 30", "minimum thread depth set to 30%\n", []() -> int32_t { return smpmin_percent; }, 30},
      {"smpnice 0", "SMP keep extra processes when idle\n", []() -> int32_t { return smpnice_enabled; }, 0},
      {"smpnice 1", "SMP terminate extra processes when idle\n", []() -> int32_t { return smpnice_enabled; }, 1},
      {"smproot 0", "SMP search split at ply > 1\n", []() -> int32_t { return smproot_enabled; }, 0},
      {"smproot 1", "SMP search split at ply >= 1\n", []() -> int32_t { return smproot_enabled; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result;
    EXPECT_EQ(Run(c.line, &result), c.output);
    EXPECT_EQ(result, CommandDone);
    EXPECT_EQ(c.setting(), c.value);
  }
}

TEST_F(ThreadCommands, WithoutTheirArgumentPrintUsageAndChangeNothing) {
  const struct {
    const char* line;
    const char* usage;
  } cases[] = {
      {"mt", "usage:  smpmt=<threads>\n"},        {"smpmt", "usage:  smpmt=<threads>\n"},
      {"smpgroup", "usage:  smpgroup <threads>\n"}, {"smpmin", "usage:  smpmin <percent>\n"},
      {"smpnice", "usage:  smpnice 0|1\n"},        {"smproot", "usage:  smproot 0|1\n"},
  };
  // Differs from the fixture's 0, so a missing argument taken as zero would be noticed.
  thread_limit = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result;
    EXPECT_EQ(Run(c.line, &result), c.usage);
    EXPECT_EQ(result, CommandDone);
  }
  EXPECT_EQ(thread_limit, 5);
  EXPECT_EQ(smpgroup_limit.load(), 4);
  EXPECT_EQ(smpmin_percent.load(), 40);
  EXPECT_EQ(smpnice_enabled.load(), 1);
  EXPECT_EQ(smproot_enabled.load(), 1);
}

TEST_F(ThreadCommands, ThreadCountWaitsWhileASearchRuns) {
  thread_limit = 2;
  // With this flag up, mt prints nothing and keeps the old count; the caller learns of it through
  // CommandStopSearch.
  search_modes.searching_own_move = 1;
  CommandResult result;
  EXPECT_EQ(Run("mt 8", &result), "");
  EXPECT_EQ(result, CommandStopSearch);
  EXPECT_EQ(thread_limit, 2);
}

TEST_F(ThreadCommands, RaisingStartsWorkersAtTheNextSearchAndLoweringEndsTheSurplus) {
  // With smpnice off, idle workers stay, so they can still be counted after the search. The main
  // thread searches too, so a limit of 4 means 3 workers.
  smpnice_enabled = 0;
  Run("mt 4");
  const std::string first = SearchOnce();
  EXPECT_NE(first.find("starting thread 1\nstarting thread 2\nstarting thread 3\n"), std::string::npos) << first;
  EXPECT_EQ(running_workers.load(), 3);

  Run("mt 2");
  // The quit marker goes into every slot from 2 up, including those from 4 on, where this test has
  // started no worker.
  for (int id = 2; id < kMaxThreads; id++) EXPECT_EQ(work_slots[id].load(), kQuitMarker) << id;
  EXPECT_EQ(work_slots[1].load(), nullptr) << "worker 1 stays";
  while (running_workers.load() != 1) CpuRelax();  // workers 2 and 3 end on their own

  // Worker 1 and the main thread already fill the limit of 2, so this search starts none. Waiting
  // for workers 2 and 3 to end first keeps them out of the final count.
  const std::string second = SearchOnce();
  EXPECT_EQ(second.find("starting thread"), std::string::npos) << second;
  EXPECT_EQ(running_workers.load(), 1);
}

// Limits of 0 and 1 both leave the main thread alone, and a split_count of 0 shows that no work
// was divided.
TEST_F(ThreadCommands, NoWorkerStartsAtZeroOrOneThread) {
  for (const char* line : {"mt 0", "mt 1"}) {
    SCOPED_TRACE(line);
    Run(line);
    const std::string text = SearchOnce();
    EXPECT_EQ(text.find("starting thread"), std::string::npos);
    EXPECT_EQ(running_workers.load(), 0);
    EXPECT_EQ(idle_threads.load(), 0);
    EXPECT_EQ(split_count, 0);
  }
}

}  // namespace
