// The harness that runs xboard, Xvfb, node and python for the tests: nothing a command starts
// may outlive it, however it behaves when told to end.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/child_process.h"

namespace {

using test_support::ChildOutcome;
using test_support::RunCommand;

// Long enough that a process still there afterwards was left running, not slow.
constexpr const char* kForever = "sleep 1000";

struct TeardownCase {
  const char* name;
  const char* command;  // writes the process ids to leave behind to the file "pids"
  std::chrono::milliseconds limit;
  bool times_out;
};

class ProcessTeardown : public testing::TestWithParam<TeardownCase> {};

TEST_P(ProcessTeardown, NothingOutlivesTheCommand) {
  const TeardownCase& c = GetParam();
  char pattern[] = "/tmp/morvik_teardown_XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const std::string command = "cd " + directory + " || exit 1; " + c.command;
  std::string output;
  const ChildOutcome outcome = RunCommand(command, c.limit, &output);
  EXPECT_EQ(outcome.timed_out, c.times_out) << output;
  if (!c.times_out) {
    EXPECT_TRUE(outcome.Succeeded()) << output;
  }

  std::ifstream pids(directory + "/pids");
  int count = 0;
  for (pid_t pid; pids >> pid; ++count) {
    errno = 0;
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is still running";
    EXPECT_EQ(errno, ESRCH);
  }
  EXPECT_GT(count, 0) << "the command left no process ids";
  std::filesystem::remove_all(directory);
}

const std::string kIgnoresTerm = std::string("(trap '' TERM; ") + kForever + ") & echo $! >> pids";
const std::string kLeavesTheGroup = std::string("setsid ") + kForever + " & echo $! >> pids";
const std::string kHoldsTheOutput = std::string("(exec ") + kForever + ") & echo $! >> pids; echo started";
const std::string kHangs = std::string("trap '' TERM; echo $$ >> pids; ") + kForever;

INSTANTIATE_TEST_SUITE_P(
    Commands, ProcessTeardown,
    testing::Values(
        // A process behind the command that ignores SIGTERM gets SIGKILL after the grace.
        TeardownCase{"BackgroundIgnoresTerm", kIgnoresTerm.c_str(), std::chrono::seconds(60), false},
        // One that left the command's process group is found as an orphan handed to the tests.
        TeardownCase{"BackgroundLeftTheGroup", kLeavesTheGroup.c_str(), std::chrono::seconds(60), false},
        // One that keeps the output pipe open does not hold the command up until its limit.
        TeardownCase{"BackgroundHoldsTheOutput", kHoldsTheOutput.c_str(), std::chrono::seconds(60), false},
        // A command that never ends is ended at its limit, SIGTERM ignored or not.
        TeardownCase{"CommandHangs", kHangs.c_str(), std::chrono::milliseconds(300), true}),
    [](const testing::TestParamInfo<TeardownCase>& info) { return std::string(info.param.name); });

}  // namespace
