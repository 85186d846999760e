#include "search/search_hooks.h"

#include "driver/input.h"
#include "driver/ponder.h"
#include "search/iterate.h"

namespace {

constexpr int kPollsPerSecond = 50;  // at most 20 ms between two polls
constexpr int kFewestPollNodes = 1000;

int PollNodes() {
  const int nodes = iterate.measured_nps / kPollsPerSecond;
  return nodes < kFewestPollNodes ? kFewestPollNodes : nodes;
}

}  // namespace

void BoundInputPollInterval() {
  const int nodes = PollNodes();
  if (iterate.time_check_interval > nodes) iterate.time_check_interval = nodes;
}

void PollInputDuringSearch(int ply) {
  const int nodes = PollNodes();
  if (time_check_countdown > nodes) time_check_countdown = nodes;
  if (InputWaiting()) HandleInputDuringSearch(ply);
}
