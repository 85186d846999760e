// The search run by several threads: exact mate scores and legal lines at 1, 2 and 8
// threads, splits made, workers started, ended and started again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/input.h"
#include "driver/ponder.h"
#include "driver/state.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/search_hooks.h"
#include "support/engine_state.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/mate_oracle.h"
#include "support/shared_data.h"

namespace {

using namespace test_support;

struct MateRecord {
  std::string fen;
  int distance;
};

// Mate announcements ("dm") of a published suite.
std::vector<MateRecord> ReadSuiteMates(int most, int longest) {
  std::vector<MateRecord> records;
  std::ifstream in(std::string(MORVIK_DATA_DIR) + "/epd/wac.epd");
  std::string line;
  while (std::getline(in, line) && static_cast<int>(records.size()) < most) {
    const size_t dm = line.find(" dm ");
    if (dm == std::string::npos) continue;
    const int distance = std::atoi(line.c_str() + dm + 4);
    if (distance < 1 || distance > longest) continue;
    std::istringstream words(line);
    std::string placement, side, castling, ep;
    words >> placement >> side >> castling >> ep;
    records.push_back({placement + " " + side + " " + castling + " " + ep, distance});
  }
  return records;
}

std::vector<std::string> ReadSuitePositions(const char* name, int most) {
  std::vector<std::string> fens;
  std::ifstream in(std::string(MORVIK_DATA_DIR) + "/epd/" + name);
  std::string line;
  while (std::getline(in, line) && static_cast<int>(fens.size()) < most) {
    std::istringstream words(line);
    std::string placement, side, castling, ep;
    words >> placement >> side >> castling >> ep;
    fens.push_back(placement + " " + side + " " + castling + " " + ep);
  }
  return fens;
}

class ThreadSweep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    thread_limit = GetParam();
    smpnice_enabled = 0;  // the workers stay between the searches of one test
    // Split wherever the depth allows so that even shallow searches share their nodes.
    smpmin_percent = 0;
  }
  void TearDown() override {
    EndAllWorkers();
    thread_limit = 0;
    smpmin_percent = 40;
    smpnice_enabled = 1;
  }
};

TEST_P(ThreadSweep, SuiteMatesAreExactAndLinesLegal) {
  REQUIRE_SHARED_DATA();
  const std::vector<MateRecord> mates = ReadSuiteMates(10, 3);
  ASSERT_GE(mates.size(), 8u);
  for (const MateRecord& r : mates) {
    SCOPED_TRACE(r.fen);
    EmptyHashTables();
    const Color side = SetPosition(r.fen);
    EXPECT_EQ(SearchToDepth(side, 2 * r.distance + 1), MateValue - 2 * r.distance);
    EXPECT_TRUE(LineIsLegal(RootBlock()->lines.variations[0], side));
  }
}

// Short mates whose distance the oracle gives; the searched line runs to the mate.
TEST_P(ThreadSweep, OracleMatesAreExactWithTheirWholeLine) {
  const char* const positions[] = {
      "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
      "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -",
      "8/8/8/8/2K4Q/8/2k5/8 w - -",
      "8/1N6/8/3K4/8/2Q5/8/1k6 w - -",
      "N7/8/1Q6/3K2k1/8/8/8/8 w - -",
      "5N2/4Q3/8/8/8/8/2K5/7k w - -",
  };
  for (const char* fen : positions) {
    SCOPED_TRACE(fen);
    const Color side = SetPosition(fen);
    int n = 0;
    for (int k = 1; k <= 4 && !n; k++)
      if (ForcesMateWithin(RootBlock(), 1, side, k)) n = k;
    ASSERT_GT(n, 0);
    EmptyHashTables();
    SetPosition(fen);
    EXPECT_EQ(SearchToDepth(side, 2 * n + 1), MateValue - 2 * n);
    const PrincipalVariation& line = RootBlock()->lines.variations[0];
    EXPECT_TRUE(LineIsLegal(line, side));
    if (line.path_origin == 0) EXPECT_EQ(line.pathl, 2 * n - 1);
    else EXPECT_LE(line.pathl, 2 * n - 1);
  }
}

TEST_P(ThreadSweep, FiftyMoveRuleOutweighsAMate) {
  Color side = SetPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  EXPECT_EQ(SearchToDepth(side, 3), MateValue - 2);
  side = SetPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  RootBlock()->plies.ply_state[0].rule50_count = 99;
  RootBlock()->plies.ply_state[1].rule50_count = 99;
  EmptyHashTables();
  EXPECT_EQ(SearchToDepth(side, 3), 1);
}

TEST_P(ThreadSweep, DeeperLinesStayLegalAndWorkIsShared) {
  REQUIRE_SHARED_DATA();
  const std::vector<std::string> fens = ReadSuitePositions("bratko-kopec.epd", 6);
  ASSERT_EQ(fens.size(), 6u);
  int splits = 0;
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    EmptyHashTables();
    const Color side = SetPosition(fen);
    SearchToDepth(side, 7);
    const PrincipalVariation& line = RootBlock()->lines.variations[0];
    EXPECT_GE(line.pathl, 1);
    EXPECT_TRUE(LineIsLegal(line, side));
    splits += split_count;
    EXPECT_EQ(blocks_in_use, 0) << "every worker block is given back";
    for (int k = 0; k < kMaxThreads; k++) EXPECT_EQ(RootBlock()->split.worker_blocks[k], nullptr);
  }
  if (GetParam() > 1) EXPECT_GT(splits, 0) << "idle threads were offered work";
  else EXPECT_EQ(splits, 0) << "no split without a second thread";
}

TEST_P(ThreadSweep, RootWithoutMovesScoresAtOnce) {
  Color side = SetPosition("7k/5Q2/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(SearchToDepth(side, 5), 1);
  side = SetPosition("7k/6Q1/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(SearchToDepth(side, 5), -(MateValue - 1));
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadSweep, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    verbosity_mask = MessageGeneral;
  }
  void TearDown() override {
    EndAllWorkers();
    thread_limit = 0;
    smpnice_enabled = 1;
    verbosity_mask = 0;
  }
  static std::string SearchOnce() {
    CapturedStdout out;
    const Color side = SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    SearchToDepth(side, 4);
    return out.Text();
  }
};

TEST_F(Workers, SmpniceEndsThemAfterEachSearchAndTheNextStartsThemAgain) {
  thread_limit = 3;
  smpnice_enabled = 1;
  search_modes.ponder_enabled = 0;
  for (int search = 0; search < 2; search++) {
    const std::string text = SearchOnce();
    EXPECT_NE(text.find("starting thread 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("starting thread 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("starting thread 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("terminating SMP processes."), std::string::npos) << text;
    EXPECT_EQ(running_workers.load(), 0);
    EXPECT_EQ(idle_threads.load(), 0);
  }
  search_modes.ponder_enabled = 1;
}

TEST_F(Workers, KeptWorkersAreNotStartedAgain) {
  thread_limit = 3;
  smpnice_enabled = 0;
  EXPECT_NE(SearchOnce().find("starting thread 2\n"), std::string::npos);
  const std::string second = SearchOnce();
  EXPECT_EQ(second.find("starting thread"), std::string::npos) << second;
  EXPECT_EQ(running_workers.load(), 2);
}

TEST_F(Workers, RaisingTheCountStartsOnlyTheMissingIds) {
  thread_limit = 2;
  smpnice_enabled = 0;
  EXPECT_NE(SearchOnce().find("starting thread 1\n"), std::string::npos);
  thread_limit = 4;
  const std::string text = SearchOnce();
  EXPECT_EQ(text.find("starting thread 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("starting thread 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("starting thread 3\n"), std::string::npos) << text;
  EXPECT_EQ(running_workers.load(), 3);
}

TEST_F(Workers, IdsToldToEndAreStartedAgainByTheNextSearch) {
  // The quit markers of "new" may still be unseen when the next search starts: each such id
  // is joined and started again, so the search has all its threads.
  thread_limit = 4;
  smpnice_enabled = 0;
  SearchOnce();
  EndWorkersForNewGame();
  const std::string text = SearchOnce();
  for (int id = 1; id <= 3; id++)
    EXPECT_NE(text.find("starting thread " + std::to_string(id) + "\n"), std::string::npos) << text;
  EXPECT_EQ(running_workers.load(), 3);
}

TEST_F(Workers, OneToldToEndWhileItWaitsForTheOthersToStartEnds) {
  // A worker slow to start may still wait for its search's other threads when the next search
  // counts the ready ones afresh without the ids told to end: it must end, or joining it hangs.
  thread_limit = 4;
  ready_threads = 1;  // of its search only the main thread is counted
  running_workers += 1;
  work_slots[3] = nullptr;
  std::thread worker(RunWorkerThread, 3);
  MarkWorkersToQuit(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (running_workers.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool ended = running_workers.load() == 0;
  ready_threads = thread_limit;  // lets a worker that did not end go on to its end marker
  worker.join();
  EXPECT_TRUE(ended) << "the worker kept waiting for the others to start";
}

TEST_F(Workers, NewGameTellsEveryWorkerToEndAndSaysSoOnlyWithAThreadCount) {
  thread_limit = 0;
  EXPECT_EQ(OutputOf(EndWorkersForNewGame), "");
  thread_limit = 3;
  EXPECT_EQ(OutputOf(EndWorkersForNewGame), "parallel threads terminated.\n");
  for (int id = 1; id < kMaxThreads; id++) EXPECT_EQ(work_slots[id].load(), kQuitMarker) << id;
  EXPECT_EQ(work_slots[0].load() == kQuitMarker, false) << "the main thread never ends here";
}

TEST_F(Workers, ALineThatEndsTheProgramStopsTheSearchAndWaitsForItsEnd) {
  // Read in the tree, "quit" may not end the process there: a worker may be waiting for the
  // very thread that read it. The search stops; the line waits until every thread has left.
  thread_limit = 4;
  smpnice_enabled = 0;
  smpmin_percent = 0;  // splits everywhere: the main thread often helps a worker
  search_modes.xboard_mode = 1;
  InstallSearchInputHandler(HandleWaitingInput);
  const Color side = SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  // The line after it must neither run nor take its place while the threads leave the tree.
  std::snprintf(input.pending_input, sizeof input.pending_input, "quit\nping 1\n");
  input.pending_length = static_cast<int>(std::strlen(input.pending_input));
  search_limits.depth_limit = 40;
  time_control.fixed_move_time = 0;
  time_control.own_clock = time_control.opponent_clock = 100000000;
  search_modes.searching_own_move = 1;
  driver.search_input_state = InputNone;
  BoundInputPollInterval();
  {
    CapturedStdout out;
    RunIterations(side, kSearchForMove, false);
  }
  EXPECT_EQ(driver.search_input_state, InputLineWaiting);
  EXPECT_STREQ(input.command_line, "quit");
  EXPECT_EQ(stop_search.load(), 1);
  EndAllWorkers();
  EXPECT_EQ(running_workers.load(), 0);
  search_limits.depth_limit = 0;
  smpmin_percent = 40;
  EXPECT_STREQ(input.pending_input, "ping 1\n");
  EXPECT_STREQ(driver.pending_pongs, "");
  test_support::ResetEngineState();
  InstallSearchInputHandler(nullptr);
  input.command_line[0] = 0;
  DiscardPendingInput();
}

TEST(WorkerBlocks, AreAlignedAndKeptAcrossStarts) {
  PrepareEngineForTest();
  thread_limit = 2;
  smpnice_enabled = 1;
  search_modes.ponder_enabled = 0;
  const Color side = SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  SearchToDepth(side, 3);
  SearchBlock* first = search_blocks[1 + kBlocksPerThread];
  ASSERT_NE(first, nullptr);
  SearchToDepth(side, 3);
  EXPECT_EQ(search_blocks[1 + kBlocksPerThread], first);
  for (int b = 1; b <= 2 * kBlocksPerThread; b++) {
    ASSERT_NE(search_blocks[b], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(search_blocks[b]) % 128, 0u);
  }
  search_modes.ponder_enabled = 1;
  thread_limit = 0;
}

}  // namespace
