#include "search/search_hooks.h"

#include "search/iterate.h"
#include "search/parallel/parallel.h"

namespace {

constexpr int kPollsPerSecond = 50;  // at most 20 ms between two polls
constexpr int kFewestPollNodes = 1000;

SearchInputHandler input_handler = nullptr;

// Thread 0 counts down its own nodes only, while the measured speed is that of all threads.
int PollNodes() {
  const int threads = thread_limit > 1 ? thread_limit : 1;
  const int nodes = iterate.measured_nps / threads / kPollsPerSecond;
  return nodes < kFewestPollNodes ? kFewestPollNodes : nodes;
}

}  // namespace

void InstallSearchInputHandler(SearchInputHandler handler) { input_handler = handler; }

void BoundInputPollInterval() {
  const int nodes = PollNodes();
  if (iterate.time_check_interval > nodes) iterate.time_check_interval = nodes;
}

void PollInputDuringSearch(int ply) {
  const int nodes = PollNodes();
  if (time_check_countdown > nodes) time_check_countdown = nodes;
  if (input_handler) input_handler(ply);
}
