// Runs build/morvik in a fresh temporary directory and talks to it over pipes, as an
// interface does. Every read has a deadline, so a hang fails the test instead of blocking.
// The environment variable MORVIK_BINARY names another build to run (a sanitizer build).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct EngineRun {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;  // added to a clean one
  std::string rc_file;  // written as morvik.rc in the run directory when not empty
  bool rc_path = false;  // MORVIK_RC_PATH points to the run directory
  // Runs there instead of in a fresh temporary directory, which it then leaves in place.
  std::string directory;
  std::vector<std::pair<std::string, std::string>> files;  // name and bytes, written before the start
  std::function<void()> in_child;  // runs in the child just before the binary starts
};

// The binary the tests run: MORVIK_BINARY from the environment, else the one of this build.
inline std::string EngineBinary() {
  const char* named = std::getenv("MORVIK_BINARY");
  return named && named[0] ? named : MORVIK_BINARY;
}

inline EngineRun EngineWith(std::vector<std::string> arguments = {},
                            std::vector<std::pair<std::string, std::string>> environment = {}, std::string rc_file = "",
                            bool rc_path = false) {
  EngineRun run;
  run.arguments = std::move(arguments);
  run.environment = std::move(environment);
  run.rc_file = std::move(rc_file);
  run.rc_path = rc_path;
  return run;
}

class EngineProcess {
 public:
  explicit EngineProcess(const EngineRun& run, int timeout_ms = 20000) : timeout_ms_(timeout_ms) {
    char pattern[] = "/tmp/morvik_e2e_XXXXXX";
    owns_directory_ = run.directory.empty();
    directory_ = owns_directory_ ? mkdtemp(pattern) : run.directory;
    if (!run.rc_file.empty()) WriteFile("morvik.rc", run.rc_file);
    for (const auto& [name, bytes] : run.files) WriteFile(name, bytes);
    const std::string binary = EngineBinary();
    int to_engine[2], from_engine[2];
    if (pipe(to_engine) != 0 || pipe(from_engine) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_engine[0], 0);
      dup2(from_engine[1], 1);
      dup2(from_engine[1], 2);
      close(to_engine[0]);
      close(to_engine[1]);
      close(from_engine[0]);
      close(from_engine[1]);
      if (chdir(directory_.c_str()) != 0) _exit(127);
      std::vector<std::string> env_text = {"PATH=/usr/bin:/bin", "MORVIK_LOG_PATH=" + directory_};
      if (run.rc_path) env_text.push_back("MORVIK_RC_PATH=" + directory_);
      for (const auto& [name, value] : run.environment) env_text.push_back(name + "=" + value);
      std::vector<char*> env;
      for (std::string& e : env_text) env.push_back(e.data());
      env.push_back(nullptr);
      std::vector<std::string> argument_text = {binary};
      argument_text.insert(argument_text.end(), run.arguments.begin(), run.arguments.end());
      std::vector<char*> argv;
      for (std::string& a : argument_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (run.in_child) run.in_child();
      execve(binary.c_str(), argv.data(), env.data());
      _exit(127);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    input_ = to_engine[1];
    output_ = from_engine[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineProcess() {
    CloseInput();
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    std::error_code ignored;
    if (owns_directory_) std::filesystem::remove_all(directory_, ignored);
  }

  void Send(const std::string& line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Sends each line of text.
  void SendLines(const std::string& text) {
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      Send(text.substr(start, end - start));
      start = end + 1;
    }
  }

  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // Reads until marker appears after what earlier calls consumed; returns the text up to and
  // including the marker, or "" (and a test failure) when the deadline passes first.
  std::string ReadThrough(const std::string& marker) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    for (;;) {
      size_t found = output_text_.find(marker, consumed_);
      if (found != std::string::npos) {
        size_t end = found + marker.size();
        std::string text = output_text_.substr(consumed_, end - consumed_);
        consumed_ = end;
        return text;
      }
      if (!ReadMore(deadline)) {
        ADD_FAILURE() << "no \"" << marker << "\" in the output; unread output:\n" << output_text_.substr(consumed_);
        return "";
      }
    }
  }

  // Closes the engine's input and reads until it exits; returns its exit status (-1 on a hang).
  int Finish() {
    CloseInput();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
    while (ReadMore(deadline)) {
    }
    int status = 0;
    for (;;) {
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the engine did not exit";
        return -1;
      }
      usleep(10000);
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_text_; }
  std::string Unread() const { return output_text_.substr(consumed_); }
  const std::string& Directory() const { return directory_; }
  pid_t Pid() const { return pid_; }

  std::string ReadFile(const std::string& name) const {
    std::ifstream file(directory_ + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream file(directory_ + "/" + name, std::ios::binary);
    file << text;
  }

 private:
  // One read of waiting output; false at the end of the output or at the deadline.
  bool ReadMore(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd probe{output_, POLLIN, 0};
      int ready = poll(&probe, 1, static_cast<int>(left.count()));
      if (ready <= 0) continue;
      char buffer[4096];
      ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_text_.append(buffer, static_cast<size_t>(n));
      return true;
    }
  }

  int timeout_ms_;
  std::string directory_;
  bool owns_directory_ = true;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string output_text_;
  size_t consumed_ = 0;
};
