// Test-only guard against a hang: while the object lives, a watcher thread waits; when the
// guarded work has not ended by the deadline, the test program ends with a message, so a
// lost wake-up fails the test instead of stalling the run.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace test_support {

class Deadline {
 public:
  Deadline(std::string what, int seconds)
      : what_(std::move(what)), watcher_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_signal_.wait_for(lock, std::chrono::seconds(seconds), [this] { return ended_; })) {
            std::fprintf(stderr, "%s did not finish within %d s\n", what_.c_str(), seconds);
            std::_Exit(1);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    ended_signal_.notify_one();
    watcher_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable ended_signal_;
  bool ended_ = false;
  std::thread watcher_;
};

}  // namespace test_support
