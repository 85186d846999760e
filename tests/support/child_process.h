// Test-only: runs a shell command so that nothing it starts outlives it. The command gets a
// process group of its own and the test program becomes the reaper of its orphans; when the
// command ends, or its time limit passes first, every process left of it (the group, and any
// descendant that was handed to this program) gets SIGTERM, a grace, then SIGKILL, and is reaped.
// The limit only guards against a hang: a command that ends in time never meets it.
#pragma once
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace test_support {

struct ChildOutcome {
  int status = -1;         // the shell's wait status (valid when it ended on its own)
  bool timed_out = false;  // the limit passed and the command was ended
  bool Succeeded() const { return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  int ExitCode() const { return !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

constexpr std::chrono::seconds kDefaultCommandLimit{900};
constexpr std::chrono::seconds kEndGrace{5};
constexpr std::chrono::milliseconds kEndPollStep{20};
constexpr int kKillRounds = 500;

namespace child_process_detail {

// The children of this program now (orphans of earlier commands included).
inline std::set<pid_t> ChildrenOfThisProgram() {
  std::set<pid_t> children;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == self) children.insert(pid);
  }
  closedir(proc);
  return children;
}

inline bool GroupAlive(pid_t group) { return kill(-group, 0) == 0; }

// Sends signal to the group and to every child of this program not in before, reaps what has
// ended, and tells whether anything of the command is left.
inline bool SignalAndReap(pid_t group, const std::set<pid_t>& before, int signal) {
  if (signal) kill(-group, signal);
  bool left = false;
  for (pid_t child : ChildrenOfThisProgram()) {
    if (before.count(child)) continue;
    if (signal) kill(child, signal);
    if (waitpid(child, nullptr, WNOHANG) == 0) left = true;
  }
  return left || GroupAlive(group);
}

// Ends what is left of the command: TERM, up to the grace, then KILL until nothing is left.
inline void EndEverything(pid_t group, const std::set<pid_t>& before) {
  const auto grace_end = std::chrono::steady_clock::now() + kEndGrace;
  bool left = SignalAndReap(group, before, SIGTERM);
  while (left && std::chrono::steady_clock::now() < grace_end) {
    std::this_thread::sleep_for(kEndPollStep);
    left = SignalAndReap(group, before, 0);
  }
  // SIGKILL cannot be caught; the bound only covers a process stuck in the kernel.
  for (int round = 0; left && round < kKillRounds; ++round) {
    left = SignalAndReap(group, before, SIGKILL);
    if (left) std::this_thread::sleep_for(kEndPollStep);
  }
}

}  // namespace child_process_detail

// Runs command under /bin/sh; with output, its standard output (and whatever the command sends
// there) is collected, else the command's own redirections hold.
inline ChildOutcome RunCommand(const std::string& command, std::chrono::milliseconds limit = kDefaultCommandLimit,
                               std::string* output = nullptr) {
  using namespace child_process_detail;
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::fflush(stdout);
  std::fflush(stderr);
  const std::set<pid_t> before = ChildrenOfThisProgram();
  int out[2] = {-1, -1};
  if (output && pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    setpgid(0, 0);
    if (output) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before any signal is sent to it
  if (output) close(out[1]);

  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool ended = false;
  for (;;) {
    if (!ended && waitpid(pid, &outcome.status, WNOHANG) == pid) ended = true;
    const auto now = std::chrono::steady_clock::now();
    if (!ended && now >= deadline) {
      outcome.timed_out = true;
      break;
    }
    if (out[0] < 0) {
      if (ended) break;
      std::this_thread::sleep_for(kEndPollStep);
      continue;
    }
    // Once the shell has ended, what is waiting is taken without waiting for more, since a
    // process it left behind may hold the pipe open.
    pollfd readable = {out[0], POLLIN, 0};
    if (poll(&readable, 1, ended ? 0 : static_cast<int>(kEndPollStep.count())) <= 0) {
      if (ended) break;
      continue;
    }
    char chunk[4096];
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) {
      close(out[0]);
      out[0] = -1;
      continue;
    }
    if (output) output->append(chunk, static_cast<size_t>(got));
  }
  EndEverything(pid, before);
  if (out[0] >= 0) close(out[0]);
  return outcome;
}

}  // namespace test_support
