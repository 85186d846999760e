// The quiescence search keeps thread 0's input in view: each of its node kinds, the evasions
// after a check among them, counts down to the poll, and a stop read there ends it at once.
#include <gtest/gtest.h>

#include "search/search_hooks.h"
#include "support/engine_fixture.h"

namespace {

using namespace test_support;

using QuiescenceNode = int (*)(SearchBlock*, int, int, Color, int);

// Nodes before the poll: far fewer than the position's quiescence search visits.
constexpr int kNodesBeforePoll = 500;
// After the stop only the nodes already on the path may finish.
constexpr uint64_t kNodesAfterStop = 64;

struct PollRecord {
  int polls = 0;
  uint64_t nodes_at_poll = 0;
};
PollRecord record;

// Notes where the poll came and stops the search, as a line that needs the engine idle does.
void StopAtFirstPoll(int) {
  if (record.polls++ == 0) record.nodes_at_poll = RootBlock()->stats.node_count;
  stop_search = 1;
}

class QuiescencePoll : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    // Only the input may stop these searches: the clock does not run in analysis.
    search_modes = SearchModes{};
    search_modes.analysis_mode = 1;
    search_limits = SearchLimits{};
    iterate.iteration = 1;
    stop_search = 0;
    record = PollRecord{};
    InstallSearchInputHandler(StopAtFirstPoll);
  }
  void TearDown() override {
    InstallSearchInputHandler(nullptr);
    search_modes = SearchModes{};
    stop_search = 0;
  }
};

TEST_F(QuiescencePoll, EveryNodeKindCountsDownToThePollAndStopsThere) {
  // A crowded position whose quiescence search runs to hundreds of millions of nodes; White is
  // in check from the queen on c1, so in the evasion node every reply is an evasion.
  const char* const kCrowded = "1QqQqQ2/1qQq1qb1/2B1NbR1/3Q2N1/Q2Qq3/6qq/nR1K1BQn/k1qQr2r w - -";
  struct Case {
    const char* name;
    QuiescenceNode node;
  } cases[] = {
      {"captures and checks", ExploreCapturesAndChecks},
      {"captures", ExploreCaptures},
      {"evasions", ExploreQuiescentEvasions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Color side = SetUpFen(kCrowded, RootBlock(), FenChecks::kUnchecked);
    SearchBlock* block = RootBlock();
    block->stats.node_count = 0;
    stop_search = 0;
    record = PollRecord{};
    time_check_countdown = kNodesBeforePoll;
    const int value = c.node(block, -MateValue, MateValue, side, 1);
    ASSERT_EQ(record.polls, 1);
    EXPECT_EQ(record.nodes_at_poll, static_cast<uint64_t>(kNodesBeforePoll));
    EXPECT_LE(block->stats.node_count - record.nodes_at_poll, kNodesAfterStop);
    EXPECT_EQ(value, 0);
  }
}

}  // namespace
