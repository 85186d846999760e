// Split points without running worker threads: cloning, the move loop of one thread, merging,
// stopping a group, block shortage, the root split rule, thread 0's waiting duties, NUMA.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "notation/movetext.h"
#include "platform/threads.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"

namespace {

using namespace test_support;

// The tests run the worker's steps (clone, search, merge, wait) on their own thread, so their
// order is fixed and a result can be compared exactly. Only the hard-limit test starts a second
// thread.
class SplitPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    // Blocks 1 to kBlocksPerThread belong to thread 0 and the next kBlocksPerThread to thread 1.
    // The shortage test counts on this numbering.
    AllocateThreadBlocks(0);
    AllocateThreadBlocks(1);
    thread_limit = 2;
    stop_search = 0;
    // A null slot means an idle thread. A test that needs its owner to be busy therefore puts the
    // block into slot 0 itself.
    for (auto& slot : work_slots) slot = nullptr;
  }
  void TearDown() override {
    thread_limit = 0;
    // Some tests leave clones unmerged, so the in-use marks and the count are cleared together.
    // Otherwise later tests would find fewer free blocks. Entries of threads that never had blocks
    // are null and are skipped.
    for (int b = 1; b < kSearchBlockCount; b++)
      if (search_blocks[b]) search_blocks[b]->split.in_use = 0;
    blocks_in_use = 0;
  }

  // The root block made ready to split at ply 2 after move text at ply 1, as ExploreNode
  // leaves it after its first move; returns the side to move at ply 2.
  static Color PrepareNodeAtPly2(const char* fen, const char* first_move) {
    const Color side = SetPosition(fen);
    SearchBlock* root = RootBlock();
    std::string text = first_move;
    // The parser is handed a writable buffer. The iterator range leaves out the terminating zero,
    // so it is added by hand.
    std::vector<char> move_text(text.begin(), text.end());
    move_text.push_back(0);
    root->moves.move_list_end[0] = 0;
    const MoveWord m = ParseMoveText(root, move_text.data(), 1, side, 1, 0);
    root->plies.current_move[1] = m;
    ApplyMove(root, 1, m, side);
    root->moves.move_list_end[1] = 0;
    root->moves.move_list_end[2] = 0;
    // Selection begins at its first phase and there is no table move, so no move of ply 2 has been
    // used up yet. A split here covers the whole node, which is what makes its value comparable
    // with that of ExploreNode.
    root->moves.next_status[2].phase = PickTableMove;
    root->plies.table_move[2] = 0;
    // The side to move at ply 2 is the opponent of the one that moved at ply 1, so the check is
    // tested for side ^ 1.
    root->plies.check_at_ply[2] = static_cast<int8_t>(IsInCheck(root, side ^ 1));
    return side ^ 1;
  }
  static void SetSplit(SearchBlock* block, int alpha, int beta, Color side, int depth, int ply) {
    // The result starts at alpha and MergeWorkerBlock only raises it, so a split point where
    // nothing beats alpha ends with alpha itself.
    block->split.split_alpha = block->split.split_value = block->split.split_result = alpha;
    block->split.split_beta = beta;
    block->split.split_side = side;
    block->split.split_depth = depth;
    block->split.split_ply = ply;
  }
};

constexpr const char* kMiddleGame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -";

// One thread alone at a split point searches every remaining move: at shallow depths, where no
// pruning tells the two apart, it finds the value of the node searched without a split.
TEST_F(SplitPoint, OneThreadAloneFindsTheNodesValue) {
  for (int depth = 1; depth <= 2; depth++) {
    SCOPED_TRACE(depth);
    Color side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
    EmptyHashTables();
    // The reference value comes from the same node, depth and full window, searched by the plain
    // node search.
    const int serial = ExploreNode(RootBlock(), -MateValue, MateValue, side, depth, 2, 0);

    // Position and hash tables are set up afresh. Entries left by the reference search could
    // otherwise answer for the split search and hide a difference.
    side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
    EmptyHashTables();
    SearchBlock* parent = RootBlock();
    SetSplit(parent, -MateValue, MateValue, side, depth, 2);
    SearchBlock* w = CloneToWorkerBlock(parent, 0);
    ASSERT_NE(w, nullptr);
    // This test does not go through SplitAtNode, so it names the clone's owner and parent itself
    // before the search.
    w->split.owner_thread = 0;
    w->split.parent_block = parent;
    EXPECT_EQ(w->moves.move_list_end[2], 0) << "the worker's own lists start at its own pool";
    EXPECT_EQ(w->position.hash_key, parent->position.hash_key);
    const int v = ExploreSplitPoint(w, -MateValue, MateValue, side, depth, 2);
    EXPECT_EQ(v, serial);
    // Merging carries the value and the line up to the parent and also gives the block back, so it
    // comes last.
    MergeWorkerBlock(parent, w, v);
    EXPECT_EQ(parent->split.split_result, serial);
    EXPECT_EQ(w->split.in_use, 0);
    // Lines are indexed by ply: the line of ply 2 has its first move at line_moves[2], so a length
    // of at least 2 means that this move exists.
    const PrincipalVariation& line = parent->lines.variations[2];
    ASSERT_GE(line.pathl, 2);
    EXPECT_TRUE(VerifyPvMove(parent, 2, side, line.line_moves[2])) << "the merged line starts with a legal move";
  }
}

// With a group of one the lowest idle id takes the split point: here the owner itself (its
// slot is emptied for the split), so the idle thread 1 is given nothing.
TEST_F(SplitPoint, GroupOfOneIsTheLowestIdleIdEvenTheOwner) {
  Color side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
  EmptyHashTables();
  const int serial = ExploreNode(RootBlock(), -MateValue, MateValue, side, 2, 2, 0);

  side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
  EmptyHashTables();
  SearchBlock* block = RootBlock();
  block->split.owner_thread = 0;
  SetSplit(block, -MateValue, MateValue, side, 2, 2);
  work_slots[0] = block;
  // No thread runs behind id 1. A block put into its slot would never be searched, so the split
  // can only finish if the owner takes it.
  work_slots[1] = nullptr;
  smpgroup_limit = 1;
  split_count = 0;
  idle_threads = 0;
  EXPECT_EQ(SplitAtNode(block), 1);
  // TearDown does not restore this limit, so the test does.
  smpgroup_limit = 4;
  EXPECT_EQ(block->split.split_result, serial);
  EXPECT_EQ(split_count, 1);
  EXPECT_EQ(work_slots[0].load(), block) << "the owner's slot holds its block again";
  EXPECT_EQ(work_slots[1].load(), nullptr);
  EXPECT_EQ(block->split.worker_count.load(), 0);
  EXPECT_EQ(idle_threads.load(), 0);
  EXPECT_EQ(blocks_in_use, 0);
  for (SearchBlock* w : block->split.worker_blocks) EXPECT_EQ(w, nullptr);
}

TEST_F(SplitPoint, NoSplitWithoutAnIdleThreadOrOnAStoppedBlock) {
  const Color side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
  SearchBlock* block = RootBlock();
  block->split.owner_thread = 0;
  SetSplit(block, -MateValue, MateValue, side, 2, 2);
  work_slots[0] = block;
  // The quit marker is not null, so an ending thread does not count as idle.
  work_slots[1] = kQuitMarker;
  split_count = 0;
  EXPECT_EQ(SplitAtNode(block), 0) << "every slot is busy or ending";
  // Now thread 1 is idle, so the second refusal can only come from the stop request on the block.
  work_slots[1] = nullptr;
  block->split.stop_requested = 1;
  EXPECT_EQ(SplitAtNode(block), 0);
  block->split.stop_requested = 0;
  EXPECT_EQ(split_count, 0);
  EXPECT_EQ(work_slots[0].load(), block);
}

TEST_F(SplitPoint, FailHighStopsTheOtherBlocksOfTheGroupAndTheirSplitPoints) {
  const Color side = PrepareNodeAtPly2(kMiddleGame, "Bg5");
  SearchBlock* parent = RootBlock();
  SetSplit(parent, -MateValue, -MateValue + 1, side, 1, 2);  // any move fails high
  SearchBlock* mine = CloneToWorkerBlock(parent, 0);
  SearchBlock* sibling = CloneToWorkerBlock(parent, 1);
  ASSERT_TRUE(mine && sibling);
  mine->split.owner_thread = 0;
  sibling->split.owner_thread = 1;
  mine->split.parent_block = sibling->split.parent_block = parent;
  // Stopping the group reaches the other blocks through the parent's worker_blocks, so both clones
  // have to be entered there.
  parent->split.worker_blocks[0] = mine;
  parent->split.worker_blocks[1] = sibling;
  // The sibling owns a split point of its own further down.
  SearchBlock* nested = CloneToWorkerBlock(parent, 1);
  // The nested block hangs only from the sibling. It can be stopped only if the stop goes down the
  // tree, not just across the parent's own list.
  sibling->split.worker_blocks[1] = nested;
  split_stop_count = 0;

  const int v = ExploreSplitPoint(mine, -MateValue, -MateValue + 1, side, 1, 2);
  EXPECT_GE(v, -MateValue + 1);
  // Meanwhile the sibling took the next move; the merged result names the move that failed high.
  const MoveWord failed = mine->plies.current_move[2];
  // Selecting on the parent overwrites its current move at ply 2, as another thread fetching a
  // move would. The merge must then put the failing move back from the worker's block.
  ASSERT_NE(SelectMove(parent, 2, side), PickNone);
  ASSERT_NE(parent->plies.current_move[2], failed);
  MergeWorkerBlock(parent, mine, v);
  EXPECT_EQ(parent->split.split_result, v);
  EXPECT_EQ(parent->plies.current_move[2], failed) << "the cut-off is recorded with its own move";
  // The block that failed high must stay unstopped, since the merge drops the value of a stopped
  // block.
  EXPECT_EQ(mine->split.stop_requested.load(), 0);
  EXPECT_EQ(sibling->split.stop_requested.load(), 1);
  EXPECT_EQ(nested->split.stop_requested.load(), 1);
  // Two blocks were stopped, but the count goes up once for the whole group.
  EXPECT_EQ(split_stop_count, 1);
  // TearDown clears the in-use marks but not these pointers, so the links to the clones are cut
  // here.
  for (auto*& w : parent->split.worker_blocks) w = nullptr;
  sibling->split.worker_blocks[1] = nullptr;
}

TEST_F(SplitPoint, MergeKeepsTheBestFinishedResultAndAllCounts) {
  SetPosition(kMiddleGame);
  SearchBlock* parent = RootBlock();
  SetSplit(parent, 10, 100, white, 5, 3);
  parent->stats.node_count = 1000;
  parent->stats.cutoff_count = 7;
  struct Case {
    const char* what;
    uint64_t nodes;
    int stopped;
    int value;
    int expected_result;
  };
  // The cases share one parent and depend on their order. The result starts at 10; both 90s are
  // dropped, one for having no nodes and one for being stopped; 10 is not above 10; 40 replaces
  // 10; and 30 then loses to 40.
  const Case cases[] = {
      {"ended before its first node", 0, 0, 90, 10},
      {"stopped by a sibling", 500, 1, 90, 10},
      {"no better than alpha", 500, 0, 10, 10},
      {"better", 500, 0, 40, 40},
      {"worse than the best so far", 500, 0, 30, 40},
  };
  uint64_t nodes = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchBlock* w = CloneToWorkerBlock(parent, 1);
    ASSERT_NE(w, nullptr);
    w->stats.node_count = c.nodes;
    w->stats.cutoff_count = 1;
    w->split.stop_requested = c.stopped;
    w->lines.variations[3].pathl = 3;
    // The value doubles as the move in the worker's line, so a copied line can be recognised in
    // the parent.
    w->lines.variations[3].line_moves[3] = static_cast<MoveWord>(c.value);
    const MoveWord before = parent->lines.variations[3].line_moves[3];
    MergeWorkerBlock(parent, w, c.value);
    // Nodes count even when the value is dropped, because the work was done.
    nodes += c.nodes;
    EXPECT_EQ(parent->split.split_result, c.expected_result);
    EXPECT_EQ(parent->stats.node_count, nodes);
    // Equality with the expected result is not enough: in the "no better than alpha" case both are
    // 10, yet the line must not be copied. Only the case with 40 hands its line over.
    if (c.expected_result == c.value && c.value == 40) EXPECT_EQ(parent->lines.variations[3].line_moves[3], 40u);
    else EXPECT_EQ(parent->lines.variations[3].line_moves[3], before) << "the line stays with the value";
    EXPECT_EQ(w->split.in_use, 0);
  }
  // Each of the five workers adds its one cutoff, including the stopped one and the one without
  // nodes: 7 + 5 = 12.
  EXPECT_EQ(parent->stats.cutoff_count, 7u + 5u);
}

TEST_F(SplitPoint, ShortBlocksAreBorrowedThenRefusedAndReportedFiveTimes) {
  SetPosition(kMiddleGame);
  SearchBlock* parent = RootBlock();
  SetSplit(parent, 0, 1, white, 5, 2);
  verbosity_mask = MessageGeneral;
  // Reports depend on this running count, so it has to start at zero for the messages below to
  // appear.
  block_shortage_count = 0;
  for (int i = 1; i <= kBlocksPerThread; i++) search_blocks[kBlocksPerThread + i]->split.in_use = 1;  // thread 1's own
  SearchBlock* borrowed = nullptr;
  EXPECT_EQ(OutputOf([&] { borrowed = CloneToWorkerBlock(parent, 1); }),
            "WARNING.  optimal SMP block cannot be allocated, thread 1\n");
  EXPECT_EQ(borrowed, search_blocks[1]) << "the first free block of any thread";
  for (int b = 1; b <= 2 * kBlocksPerThread; b++) search_blocks[b]->split.in_use = 1;
  // Starting from a non-null pointer shows that the null afterwards really came from the call.
  SearchBlock* none = borrowed;
  EXPECT_EQ(OutputOf([&] { none = CloneToWorkerBlock(parent, 1); }),
            "WARNING.  optimal SMP block cannot be allocated, thread 1\n"
            "ERROR.  no SMP block can be allocated\n");
  EXPECT_EQ(none, nullptr);
  // The borrowed block was shortage 1 and the refused one shortage 2, so these six calls are
  // shortages 3 to 8. Each failing call that still reports prints one warning and one error.
  const std::string text = OutputOf([&] {
    for (int i = 0; i < 6; i++) CloneToWorkerBlock(parent, 1);
  });
  int warnings = 0, errors = 0;
  for (size_t at = 0; (at = text.find("WARNING", at)) != std::string::npos; at++) warnings++;
  for (size_t at = 0; (at = text.find("ERROR", at)) != std::string::npos; at++) errors++;
  // Shortages 3 to 5 still print; the sixth and later print nothing.
  EXPECT_EQ(warnings, 3) << text;
  EXPECT_EQ(errors, 3) << text;
  // The count goes on after the messages have ended: 1 + 1 + 6 = 8.
  EXPECT_EQ(block_shortage_count, 8);
  verbosity_mask = 0;
}

TEST_F(SplitPoint, RootSplitWaitsForACloseValueOrAThirdOfTheMoves) {
  iterate.settled_value = 50;
  root_candidate_count = 9;
  struct Case {
    int iteration_value;
    int taken;
    bool next_no_split;
    int expected;
  };
  // With a settled value of 50, 17 is 33 below and close enough, while 16 is 34 below and is not.
  // Of nine moves, 3 taken are not more than a third, but 4 are. A next move marked RootNoSplit
  // forbids the split even when both conditions hold, as with 90 and 5 taken.
  const Case cases[] = {
      {17, 1, false, 1}, {16, 1, false, 0}, {16, 3, false, 0}, {16, 4, false, 1},
      {17, 1, true, 0},  {90, 5, true, 0},  {16, 9, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iteration_value << " " << c.taken << " " << c.next_no_split);
    // The flags are assigned whole, which also wipes a RootNoSplit left by the case before.
    for (int i = 0; i < 9; i++) root_candidates[i].candidate_flags = i < c.taken ? static_cast<uint32_t>(RootTaken) : 0u;
    // The mark goes on the first move not yet taken. With all nine taken there is no such move.
    if (c.next_no_split && c.taken < 9) root_candidates[c.taken].candidate_flags |= RootNoSplit;
    iterate.iteration_value = c.iteration_value;
    EXPECT_EQ(MaySplitAtRoot(), c.expected);
  }
}

TEST(SplitDepth, RemainingDepthMustReachTheShareOfDepthPlusPly) {
  smpmin_percent = 40;
  // The share is cut to a whole number: 16 x 40 / 100 is 6.4 and becomes 6, so a depth of 6 is
  // just enough. For depth 5, 15 x 40 / 100 is exactly 6.
  EXPECT_TRUE(SplitDepthAllows(6, 10)) << "(6 + 10) x 40 / 100 = 6";
  EXPECT_FALSE(SplitDepthAllows(5, 10)) << "(5 + 10) x 40 / 100 = 6";
  smpmin_percent = 0;
  EXPECT_TRUE(SplitDepthAllows(1, 60));
  smpmin_percent = 40;
}

// Thread X took the second candidate; thread Y's new best move (the third) goes to the front and
// moves X's candidate one place down. X's node count and, when X is stopped, the return of its
// move to the list still reach X's move, not the one now at X's old index.
TEST_F(SplitPoint, RootCandidatesAreNamedByMoveWhileAnotherThreadReordersThem) {
  const Color side = SetPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  PrepareRootCandidates(side);
  ASSERT_GE(root_candidate_count, 3);
  const MoveWord first = root_candidates[0].candidate_move;
  const MoveWord taken_by_x = root_candidates[1].candidate_move;
  const MoveWord best_of_y = root_candidates[2].candidate_move;
  // All three count as being searched, so the flag checks at the end can tell the one move that
  // was returned from those that were not.
  for (int i = 0; i < 3; i++) root_candidates[i].candidate_flags |= RootTaken;

  SetSplit(RootBlock(), 0, 50, side, 5, 1);
  SearchBlock* y = CloneToWorkerBlock(RootBlock(), 1);
  ASSERT_NE(y, nullptr);
  y->plies.current_move[1] = best_of_y;
  stop_search = 0;
  // The value 100 is above the beta of 50. The order first, X's, Y's becomes Y's, first, X's, so
  // X's old index 1 now holds the first move.
  AdoptRootBest(y, 100, 50);  // a fail high: no line to show
  ASSERT_EQ(root_candidates[0].candidate_move, best_of_y);
  ASSERT_EQ(root_candidates[1].candidate_move, first);
  ASSERT_EQ(root_candidates[2].candidate_move, taken_by_x);

  // Cleared so that a nonzero count below can only come from the one call to RecordRootMoveNodes.
  for (int i = 0; i < root_candidate_count; i++) root_candidates[i].subtree_nodes = 0;
  RecordRootMoveNodes(taken_by_x, 12345);
  ReturnRootMove(taken_by_x);
  EXPECT_EQ(root_candidates[2].subtree_nodes, 12345u);
  EXPECT_EQ(root_candidates[1].subtree_nodes, 0u) << "the candidate now at X's old index";
  EXPECT_EQ(root_candidates[2].candidate_flags & RootTaken, 0u) << "X's move is taken again";
  EXPECT_NE(root_candidates[1].candidate_flags & RootTaken, 0u) << "the searched first move is not";
}

// While its helpers search, the main thread keeps the clock in view: the hard limit stops the
// search even though no node of its own is visited.
uint32_t LateClock() { return 100000; }

TEST_F(SplitPoint, WaitingMainThreadStillStopsTheSearchAtTheHardLimit) {
  SetPosition(kMiddleGame);
  SearchBlock* block = RootBlock();
  SetSplit(block, 0, 1, white, 8, 4);
  iterate.iteration = 6;
  root_candidate_count = 20;
  move_budget.search_started_at = 0;
  // The clock reads 100000 from a start of 0, far beyond both the target of 50 and the cap of 100.
  // Pondering and analysis are off so that the clock applies.
  move_budget.hard_time_cap = 100;
  move_budget.target_time = 50;
  search_modes.searching_ponder = 0;
  search_modes.analysis_mode = 0;
  const CentisecondSource kept = read_centiseconds;
  read_centiseconds = LateClock;
  block->split.worker_count = 1;  // a helper that ends only when the search is stopped
  // The helper waits for the stop and the main thread waits for the helper. If the waiting thread
  // did not watch the clock, this test would hang instead of failing an expectation.
  std::thread helper([block] {
    while (!stop_search.load()) std::this_thread::yield();
    block->split.worker_count = 0;
  });
  // The call returns once worker_count is zero, which here happens only after the stop.
  IdleUntilWork(0, block);
  helper.join();
  read_centiseconds = kept;
  EXPECT_EQ(stop_search.load(), 1);
  EXPECT_GE(time_stop_count.load(), 1);
  EXPECT_EQ(work_slots[0].load(), block) << "the owner's slot holds its block again";
  // Both are global, and a stop left standing would reach into later tests.
  stop_search = 0;
  time_stop_count = 0;
}

// Has the signature of the block allocator, so it can be put in its place through
// allocate_block_storage, and fails as an exhausted system does: null, with errno set.
void* NoMemory(size_t, size_t) {
  errno = ENOMEM;
  return nullptr;
}

TEST(WorkerBlockAllocation, FailureEndsTheProgramWithStatusOne) {
  allocate_block_storage = NoMemory;
  // The death test runs the call in a child process, so the exit ends only the child. The hook is
  // put back in this process afterwards.
  EXPECT_EXIT(AllocateThreadBlocks(5), ::testing::ExitedWithCode(1), "unable to allocate the search blocks of thread 5");
  allocate_block_storage = AllocateAlignedZeroed;
}

// A node tree like the one the system publishes, written to a temporary directory.
class NumaTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable array and not a string literal.
    char pattern[] = "/tmp/morvik_numa_XXXXXX";
    root_ = mkdtemp(pattern);
    // This points into the buffer of root_, which must therefore stay unchanged until TearDown
    // sets the path back.
    numa_node_root = root_.c_str();
    // Detection runs once per process. Clearing the mark lets each test read its own tree.
    numa_checked = 0;
    numa_present = 0;
  }
  void TearDown() override {
    std::system(("rm -rf " + root_).c_str());
    numa_node_root = "/sys/devices/system/node";
    numa_checked = 0;
  }
  // Writes nodeN/cpulist with one line, such as "0-63". An empty string leaves just the line end,
  // which describes a node without processors.
  void AddNode(int node, const std::string& cpus) {
    const std::string dir = root_ + "/node" + std::to_string(node);
    mkdir(dir.c_str(), 0700);
    FILE* f = std::fopen((dir + "/cpulist").c_str(), "w");
    std::fprintf(f, "%s\n", cpus.c_str());
    std::fclose(f);
  }
  std::string root_;
};

TEST_F(NumaTree, NoNodesMeansSmp) {
  EXPECT_EQ(OutputOf(DetectNumaNodes), "\nInitializing multiple threads.\nSystem is SMP, not NUMA.\n");
  EXPECT_EQ(numa_present, 0);
  EXPECT_EQ(OutputOf(DetectNumaNodes), "") << "detected once";
}

TEST_F(NumaTree, OneNodeMeansSmp) {
  AddNode(0, "0-63");
  EXPECT_NE(OutputOf(DetectNumaNodes).find("System is SMP, not NUMA.\n"), std::string::npos);
  EXPECT_EQ(numa_present, 0);
}

TEST_F(NumaTree, NodesAreListedAndTheMainThreadsNodeBecomesNodeZero) {
  // Pin this thread to one processor and put that processor on node 1.
  const uint64_t kept = GetCurrentThreadAffinity();
  // A zero mask would also keep the loop below from finding a processor.
  ASSERT_NE(kept, 0u);
  int cpu = 0;
  while (!(kept & (uint64_t{1} << cpu))) cpu++;
  SetCurrentThreadAffinity(uint64_t{1} << cpu);
  // A neighbouring number that fits the 64-bit mask: 5 gives 6, and 63 gives 62. It is only
  // written to the file, so the machine need not have it.
  const int other = cpu == 63 ? 62 : cpu + 1;
  AddNode(0, std::to_string(other));
  AddNode(1, std::to_string(cpu));
  const std::string text = OutputOf(DetectNumaNodes);
  // The thread's own affinity is restored before the checks, so a failing one cannot leave it
  // pinned.
  SetCurrentThreadAffinity(kept);
  EXPECT_EQ(numa_present, 1);
  EXPECT_EQ(numa_highest_node, 1u);
  EXPECT_NE(text.find("System is NUMA. 2 nodes reported by the system\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Node 0 CPUs: " + std::to_string(other) + " \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Node 1 CPUs: " + std::to_string(cpu) + " \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Current ideal CPU is " + std::to_string(cpu) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exchanging nodes 0 and 1\n"), std::string::npos) << text;
  // The nodes are listed under their numbers in the tree, but the masks are checked after the
  // exchange: this thread's processor, listed under node 1, is now in mask 0.
  EXPECT_EQ(numa_node_masks[0], uint64_t{1} << cpu);
  EXPECT_EQ(numa_node_masks[1], uint64_t{1} << other);
}

TEST_F(NumaTree, ANodeWithoutProcessorsIsNoNumaLayout) {
  AddNode(0, "0-1");
  AddNode(1, "");
  // The empty node is still listed, with nothing after the colon, although the system then counts
  // as not NUMA.
  EXPECT_NE(OutputOf(DetectNumaNodes).find("Node 1 CPUs: \n"), std::string::npos);
  EXPECT_EQ(numa_present, 0);
}

}  // namespace
