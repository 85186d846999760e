/*
 * Exercises the transposition table through its store, probe, record, install and forget calls,
 * then the commands that size it and the pawn cache. The fixture starts its tests with an empty
 * minimum-size table at generation 1; its helpers put a chosen key into the root block, and the
 * tests read raw slots to see where an entry went. A bucket has one depth-preferred entry and two
 * always-replace entries, and many tests pin down which of the three a store lands in. Emptying
 * the tables also zeroes the generation, so a test that depends on it must set it again.
 */
#include "notation/format.h"
#include "driver/commands/handlers.h"
#include "notation/arguments.h"
#include "search/hash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/state.h"
#include "search/iterate.h"
#include "eval/pawn_cache.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "support/engine_state.h"
#include "support/captured_stdout.h"

namespace {

// With the minimum table (1024 buckets) the low ten key bits choose the bucket and bit 10
// the always-replace slot. All four keys share bucket 5.
constexpr uint64_t kKeyA = 0x1111000000000005ull;                 // slot bit 0
// Setting bit 10 leaves the low ten bits at 5, so the bucket stays the same and only the
// always-replace slot changes, from entry 1 to entry 2.
constexpr uint64_t kKeyB = 0x2222000000000005ull | (1ull << 10);  // slot bit 1
constexpr uint64_t kKeyC = 0x3333000000000005ull;                 // slot bit 0
constexpr uint64_t kKeyD = 0x4444000000000005ull | (1ull << 10);  // slot bit 1
constexpr size_t kBucket = 5;

// Two different nonzero words: zero means no table move, and the difference shows which store or
// source a move came from.
const MoveWord kMoveA = MakeMoveWord(12, 28, pawn);
const MoveWord kMoveB = MakeMoveWord(6, 21, knight);

// alpha is reported because a probe may raise it: an exact hit hands its value back there, not in
// result.
struct ProbeOutcome {
  int result;
  int alpha;
  MoveWord move;
};

// Takes the place of allocate_table_storage so that a resize meets a failed allocation without
// memory having to run out.
void* RefuseStorage(size_t, size_t) { return nullptr; }

class TranspositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before a test can replace it; tests that install RefuseStorage get the working source
    // back from here.
    saved_source_ = allocate_table_storage;
    test_support::ResetEngineState();
    ASSERT_EQ(ResizeTranspositionTable(kMinimumTableBytes), 1);
    ASSERT_EQ(ResizePawnCache(kInitialPawnTableBytes), 1);
    // The tests address bucket 5 and slot bit 10 directly, which fits only a table of ten bucket
    // bits.
    ASSERT_EQ(hash_tables.tt_bucket_bits, 10);
    EmptyHashTables();
    hash_tables.tt_generation = 1;
    // The ProbeNullFutile rows below depend on this value: the draft must reach depth - 3 - 1.
    null_move_plies = 3;
    block_ = RootBlock();
  }
  void TearDown() override {
    // The allocator goes back first, so that the resize below cannot be refused by RefuseStorage.
    allocate_table_storage = saved_source_;
    test_support::ResetEngineState();
    ResizeTranspositionTable(kMinimumTableBytes);
    EmptyHashTables();
  }

  void Store(uint64_t key, int ply, int depth, TableBound bound, int value, MoveWord move, Color side = white) {
    // The callers here all take the default side, white, for which the key is used as it stands;
    // for the other side the board gets the complement.
    block_->position.hash_key = side ? key : ~key;
    StoreTransposition(block_, ply, depth, side, bound, value, move);
  }
  ProbeOutcome Probe(uint64_t key, int ply, int depth, int alpha, int beta, Color side = white) {
    block_->position.hash_key = side ? key : ~key;
    // A nonzero marker, so that a probe which leaves the field alone cannot pass for a miss that
    // cleared it.
    block_->plies.table_move[ply] = 12345;
    // The probe changes alpha through a reference, so it must run before alpha is copied into the
    // outcome.
    int result = ProbeTranspositionTable(block_, ply, depth, side, alpha, beta);
    return {result, alpha, block_->plies.table_move[ply]};
  }
  // Entry 0 is the depth-preferred one; entries 1 and 2 are the always-replace ones for slot bit 0
  // and 1.
  static TranspositionEntry& Slot(int i) { return hash_tables.tt_base[kBucket].entries[i]; }
  // The check word is the key XORed with the data, so a second XOR gives the key back; an empty
  // entry gives 0.
  static uint64_t SlotKey(int i) { return Slot(i).checked_key ^ Slot(i).data; }

  SearchBlock* block_ = nullptr;
  TableStorageSource saved_source_ = nullptr;
};

TEST_F(TranspositionTest, ProbeAnswersByBoundDepthAndWindowFromEitherSlot) {
  // An exact value answers once its draft covers the depth. Failing that, a value below beta can
  // still give ProbeNullFutile if the draft reaches depth - 4: draft 5 is enough at depth 6 but
  // not at depth 10, which needs 6. An upper bound cuts off at or below alpha, a lower bound at or
  // above beta. The tablebase draft answers at depth 256 but no longer at 257.
  const struct {
    TableBound bound;
    int value, draft;
    int depth, alpha, beta;
    int result, alpha_after;
  } cases[] = {
      {BoundExact, 100, 5, 5, 0, 200, ProbeExactValue, 100},
      {BoundExact, 100, 5, 3, 0, 200, ProbeExactValue, 100},
      {BoundExact, 100, 5, 6, 0, 200, ProbeNullFutile, 0},  // 6 - 3 - 1 <= 5 and 100 < beta
      {BoundExact, 100, 5, 6, 0, 50, ProbeNoCutoff, 0},     // value not below beta
      {BoundExact, 100, 5, 10, 0, 200, ProbeNoCutoff, 0},   // 10 - 4 > 5
      {BoundUpper, 50, 5, 5, 60, 100, ProbeUpperCutoff, 60},
      {BoundUpper, 50, 5, 5, 40, 100, ProbeNullFutile, 40},
      {BoundUpper, 50, 5, 5, 40, 45, ProbeNoCutoff, 40},
      {BoundLower, 200, 5, 5, 0, 150, ProbeLowerCutoff, 0},
      {BoundLower, 200, 5, 5, 0, 250, ProbeNoCutoff, 0},
      {BoundLower, 200, 5, 6, 0, 150, ProbeNoCutoff, 0},
      {BoundNone, 0, 5, 1, -10, 10, ProbeNoCutoff, -10},
      {BoundExact, 300, TablebaseDraft, 256, 0, 500, ProbeTablebaseValue, 300},
      {BoundExact, 300, TablebaseDraft, 40, 0, 500, ProbeTablebaseValue, 300},
      {BoundExact, 300, TablebaseDraft, 257, 0, 200, ProbeNoCutoff, 0},
  };
  // kKeyA has slot bit 0, so entries 0 and 1 are the two places it can live; both must give the
  // same answers.
  for (int slot : {0, 1}) {
    for (const auto& c : cases) {
      EmptyHashTables();
      hash_tables.tt_generation = 1;
      // Written directly, because a store into an empty bucket would take entry 0 and never fill
      // the second slot.
      WriteEntry(Slot(slot), kKeyA, PackEntryData(c.value, c.draft, c.bound, kMoveA, 1));
      ProbeOutcome got = Probe(kKeyA, 1, c.depth, c.alpha, c.beta);
      SCOPED_TRACE(::testing::Message() << "slot " << slot << " bound " << c.bound << " value " << c.value
                                        << " draft " << c.draft << " depth " << c.depth);
      EXPECT_EQ(got.result, c.result);
      EXPECT_EQ(got.alpha, c.alpha_after);
      // The move is expected in every row, also without a cutoff: a matching key is enough to
      // deliver it.
      EXPECT_EQ(got.move, kMoveA);
    }
  }
}

TEST_F(TranspositionTest, MissesClearTheTableMoveAndTheSideToMoveIsPartOfTheKey) {
  // One board, White to move: the same board with Black to move is another position.
  block_->position.hash_key = kKeyA;
  StoreTransposition(block_, 1, 5, white, BoundExact, 100, kMoveA);
  int alpha = 0;
  block_->plies.table_move[1] = 99;
  // The board key stays put and only the side argument changes, so this probe must miss because of
  // the side alone.
  EXPECT_EQ(ProbeTranspositionTable(block_, 1, 5, black, alpha, 200), ProbeNoCutoff);
  EXPECT_EQ(block_->plies.table_move[1], 0u);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(ProbeTranspositionTable(block_, 1, 5, white, alpha, 200), ProbeExactValue);
  EXPECT_EQ(alpha, 100);
  // kKeyC shares bucket and slot bit with kKeyA, so only the upper key bits can tell them apart.
  ProbeOutcome other_key = Probe(kKeyC, 1, 5, 0, 200);
  EXPECT_EQ(other_key.result, ProbeNoCutoff);
  EXPECT_EQ(other_key.move, 0u);
}

TEST_F(TranspositionTest, MateScoresAreStoredIndependentOfThePly) {
  // A mate score is stored relative to its own node: ply - 1 is added to its size on storing and
  // taken off on reading. 32760 at ply 5 becomes 32764 and reads as 32762 at ply 3; negative
  // scores mirror this. 32469 is still shifted, reading as 32460 at ply 10, while 32468 passes
  // through unchanged.
  const struct {
    int value, store_ply, field, read_ply, read;
  } cases[] = {
      {32760, 5, 32764, 3, 32762},    {-32760, 5, -32764, 3, -32762}, {32766, 1, 32766, 1, 32766},
      {32469, 1, 32469, 10, 32460},   {32468, 5, 32468, 3, 32468},    {-32000, 7, -32000, 2, -32000},
      {0, 9, 0, 1, 0},
  };
  for (const auto& c : cases) {
    EmptyHashTables();
    Store(kKeyA, c.store_ply, 4, BoundExact, c.value, kMoveA);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EntryValue(Slot(0).data), c.field);
    ProbeOutcome got = Probe(kKeyA, c.read_ply, 4, -InfiniteScore, InfiniteScore);
    EXPECT_EQ(got.result, ProbeExactValue);
    EXPECT_EQ(got.alpha, c.read);
  }
}

TEST_F(TranspositionTest, CurrentDeeperEntryKeepsTheDepthPreferredSlot) {
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  // Draft 3 cannot displace the current draft 8, so this store and the next go to the entry named
  // by their own slot bit.
  Store(kKeyB, 1, 3, BoundLower, 20, kMoveB);  // slot bit 1
  Store(kKeyC, 1, 3, BoundUpper, 30, 0);       // slot bit 0
  EXPECT_EQ(SlotKey(0), kKeyA);
  EXPECT_EQ(EntryDraft(Slot(0).data), 8);
  EXPECT_EQ(SlotKey(2), kKeyB);
  EXPECT_EQ(SlotKey(1), kKeyC);
  EXPECT_EQ(Probe(kKeyA, 1, 8, 0, 100).alpha, 10);
  // Lower bound 20 reaches beta 15, and on the next line upper bound 30 stays under alpha 40, so
  // both always-replace entries answer.
  EXPECT_EQ(Probe(kKeyB, 1, 3, 0, 15).result, ProbeLowerCutoff);
  EXPECT_EQ(Probe(kKeyC, 1, 3, 40, 100).result, ProbeUpperCutoff);
  // Two keys of one slot bit share the always-replace entry: the later store wins.
  Store(kKeyD, 1, 2, BoundExact, 40, 0);
  EXPECT_EQ(SlotKey(2), kKeyD);
  EXPECT_EQ(Probe(kKeyB, 1, 3, 0, 15).result, ProbeNoCutoff);
}

TEST_F(TranspositionTest, OlderOrShallowerEntryMovesToTheSlotOfItsOwnKey) {
  // An entry of an earlier search gives way even to a shallow store.
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  hash_tables.tt_generation = 2;
  // Depth 1 wins over draft 8 only because the resident entry carries generation 1 against the
  // current 2.
  Store(kKeyB, 1, 1, BoundExact, 20, kMoveB);
  EXPECT_EQ(SlotKey(0), kKeyB);
  EXPECT_EQ(EntryGeneration(Slot(0).data), 2);
  EXPECT_EQ(SlotKey(1), kKeyA);  // kKeyA's own slot bit is 0
  EXPECT_EQ(EntryDraft(Slot(1).data), 8);
  EXPECT_EQ(EntryGeneration(Slot(1).data), 1);
  // Entry 2 is the always-replace slot of kKeyB; it stays empty because the new entry went to
  // entry 0 alone.
  EXPECT_EQ(SlotKey(2), 0u);

  // Within one search an equal depth takes the slot too.
  EmptyHashTables();
  hash_tables.tt_generation = 4;
  Store(kKeyB, 1, 5, BoundExact, 20, kMoveB);
  Store(kKeyA, 1, 5, BoundExact, 10, kMoveA);
  EXPECT_EQ(SlotKey(0), kKeyA);
  EXPECT_EQ(SlotKey(2), kKeyB);
}

TEST_F(TranspositionTest, AHitRefreshesTheGenerationAndSoProtectsTheEntry) {
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  Store(kKeyB, 1, 3, BoundExact, 20, kMoveB);
  hash_tables.tt_generation = 3;
  // A hit changes the generation inside the data word, so the check word has to change with it, or
  // the key would no longer match below.
  EXPECT_EQ(Probe(kKeyA, 1, 8, 0, 100).result, ProbeExactValue);
  EXPECT_EQ(Probe(kKeyB, 1, 3, 0, 100).result, ProbeExactValue);
  EXPECT_EQ(EntryGeneration(Slot(0).data), 3);
  EXPECT_EQ(EntryGeneration(Slot(2).data), 3);
  EXPECT_EQ(EntryDraft(Slot(0).data), 8);
  EXPECT_EQ(EntryValue(Slot(0).data), 10);
  // Without the refresh kKeyA would still carry generation 1 and lose entry 0 to this shallow
  // store.
  Store(kKeyC, 1, 2, BoundExact, 30, 0);
  EXPECT_EQ(SlotKey(0), kKeyA);
  EXPECT_EQ(SlotKey(1), kKeyC);
}

TEST_F(TranspositionTest, AnEntryTornBetweenTwoStoresReadsAsAMiss) {
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  TranspositionEntry a = Slot(0);
  EmptyHashTables();
  hash_tables.tt_generation = 1;
  Store(kKeyB, 1, 8, BoundLower, 500, kMoveB);
  TranspositionEntry b = Slot(0);
  // One thread's data word beside another thread's check word.
  Slot(0) = {a.data, b.checked_key};
  // The recovered key is now kKeyB ^ a.data ^ b.data. The data words differ in value, bound and
  // move, so this is not kKeyB, and it must not match kKeyA either.
  EXPECT_EQ(Probe(kKeyA, 1, 8, 0, 100).move, 0u);
  EXPECT_EQ(Probe(kKeyB, 1, 8, 0, 100).move, 0u);
  Slot(0) = {b.data, a.checked_key};
  EXPECT_EQ(Probe(kKeyA, 1, 8, 0, 100).result, ProbeNoCutoff);
  EXPECT_EQ(Probe(kKeyB, 1, 8, 0, 100).result, ProbeNoCutoff);
  // The whole entry hits again, with lower bound 500 above beta 100, so the misses came from the
  // mixing alone.
  Slot(0) = b;
  EXPECT_EQ(Probe(kKeyB, 1, 8, 0, 100).result, ProbeLowerCutoff);
}

TEST_F(TranspositionTest, RecordTranspositionStoresTheMoveTheBoundImplies) {
  const int ply = 4;
  // At ply 4 the line supplies a move only if pathl is at least 4. BoundUpper and BoundNone store
  // 0 even when the line is long enough.
  const struct {
    TableBound bound;
    int pathl;
    MoveWord stored;
  } cases[] = {
      {BoundLower, 0, kMoveA},   // the move that failed high
      {BoundExact, 6, kMoveB},   // the line's move at this ply
      {BoundExact, 4, kMoveB},   // the line ends exactly here
      {BoundExact, 3, 0},        // the line ends before this ply
      {BoundUpper, 6, 0},
      {BoundNone, 6, 0},
  };
  for (const auto& c : cases) {
    EmptyHashTables();
    block_->position.hash_key = kKeyA;
    // The two possible sources hold different moves, so the stored one shows which was read.
    block_->plies.current_move[ply] = kMoveA;
    block_->lines.variations[ply].line_moves[ply] = kMoveB;
    block_->lines.variations[ply].pathl = static_cast<uint8_t>(c.pathl);
    RecordTransposition(block_, ply, 3, white, c.bound, 7);
    SCOPED_TRACE(::testing::Message() << "bound " << c.bound << " pathl " << c.pathl);
    EXPECT_EQ(EntryMove(Slot(0).data), c.stored);
    EXPECT_EQ(EntryBound(Slot(0).data), c.bound);
    EXPECT_EQ(EntryDraft(Slot(0).data), 3);
  }
}

TEST_F(TranspositionTest, ForgetHashScoresKeepsMovesDraftsAndKeysButNeverCutsOff) {
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  // kKeyA keeps entry 0, so this goes to entry 2 and the wipe is checked in both kinds of slot.
  Store(kKeyB, 1, 3, BoundLower, 900, kMoveB);
  // Wiping value and bound changes the data word, so the check word must be rewritten with it for
  // the keys to survive.
  ForgetHashScores();
  EXPECT_EQ(SlotKey(0), kKeyA);
  EXPECT_EQ(EntryDraft(Slot(0).data), 8);
  EXPECT_EQ(EntryGeneration(Slot(0).data), 1);
  EXPECT_EQ(EntryValue(Slot(0).data), 0);
  EXPECT_EQ(EntryBound(Slot(0).data), BoundNone);
  for (int depth : {1, 3, 8}) {
    ProbeOutcome a = Probe(kKeyA, 1, depth, -InfiniteScore, InfiniteScore);
    EXPECT_EQ(a.result, ProbeNoCutoff);
    EXPECT_EQ(a.move, kMoveA);
    // With beta just above -InfiniteScore even the wiped value 0 would cut off as a lower bound,
    // so only BoundNone can prevent it.
    ProbeOutcome b = Probe(kKeyB, 1, depth, -InfiniteScore, -InfiniteScore + 1);
    EXPECT_EQ(b.result, ProbeNoCutoff);
    EXPECT_EQ(b.move, kMoveB);
  }
}

TEST_F(TranspositionTest, EmptyHashTablesClearsBothTablesAndTheGeneration) {
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  PawnHashEntry pawns{};
  pawns.key = 0x55AA55AA12345678ull;
  pawns.score_mg = 17;
  StorePawnHashTable(pawns);
  PawnHashEntry read{};
  // The pawn entry must be present first, or the miss after emptying would prove nothing.
  ASSERT_EQ(ProbePawnHashTable(pawns.key, &read), 1);
  hash_tables.tt_generation = 5;
  EmptyHashTables();
  EXPECT_EQ(hash_tables.tt_generation, 0);
  EXPECT_EQ(ProbePawnHashTable(pawns.key, &read), 0);
  for (size_t i = 0; i < hash_tables.tt_bucket_count; i++)
    for (const TranspositionEntry& e : hash_tables.tt_base[i].entries) {
      // An empty entry holds kEmptyEntryData in both words, so its recovered key is 0.
      ASSERT_EQ(e.data, kEmptyEntryData);
      ASSERT_EQ(e.checked_key ^ e.data, 0u);
    }
  EXPECT_EQ(Probe(kKeyA, 1, 1, 0, 100).move, 0u);
}

TEST_F(TranspositionTest, InstallTableMoveWritesOnlyTheMoveOfAKnownPosition) {
  // Depth-preferred entry of the key, generation not 0: its move alone changes.
  Store(kKeyA, 1, 8, BoundLower, 77, kMoveA);
  // No key is passed: InstallTableMove works on the board key that Store has just left in block_.
  InstallTableMove(block_, 1, white, kMoveB);
  EXPECT_EQ(EntryMove(Slot(0).data), kMoveB);
  EXPECT_EQ(EntryValue(Slot(0).data), 77);
  EXPECT_EQ(EntryDraft(Slot(0).data), 8);
  EXPECT_EQ(EntryBound(Slot(0).data), BoundLower);
  EXPECT_EQ(SlotKey(0), kKeyA);

  // Generation 0 in the depth-preferred slot counts as another position: a fresh entry
  // goes to the always-replace slot.
  EmptyHashTables();
  // Emptying set the generation to 0, so this entry is stored with 0; the later change to 6 marks
  // the installed one.
  Store(kKeyB, 1, 8, BoundLower, 77, kMoveA);
  hash_tables.tt_generation = 6;
  InstallTableMove(block_, 1, white, kMoveB);
  // The old entry is left as it was, so the bucket now holds kKeyB twice, with different moves.
  EXPECT_EQ(EntryMove(Slot(0).data), kMoveA);
  EXPECT_EQ(SlotKey(2), kKeyB);
  EXPECT_EQ(EntryMove(Slot(2).data), kMoveB);
  EXPECT_EQ(EntryValue(Slot(2).data), 0);
  EXPECT_EQ(EntryDraft(Slot(2).data), 0);
  EXPECT_EQ(EntryBound(Slot(2).data), BoundNone);
  EXPECT_EQ(EntryGeneration(Slot(2).data), 6);

  // An always-replace entry of the key keeps everything but its move.
  WriteEntry(Slot(2), kKeyB, PackEntryData(-40, 2, BoundUpper, kMoveA, 6));
  // Entry 0 still holds kKeyB at generation 0 and is passed over again, so the update lands on
  // entry 2.
  InstallTableMove(block_, 1, white, kMoveB);
  EXPECT_EQ(EntryMove(Slot(2).data), kMoveB);
  EXPECT_EQ(EntryValue(Slot(2).data), -40);
  EXPECT_EQ(EntryBound(Slot(2).data), BoundUpper);
}

// Several threads store into one bucket while others probe it, without locks: every hit
// must give back the score and move stored with that very key.
TEST_F(TranspositionTest, ConcurrentStoresNeverYieldAnotherPositionsEntry) {
  constexpr int kKeysPerWriter = 64;
  constexpr int kWriters = 3, kReaders = 3, kRounds = 200000;
  // Makes 192 distinct keys that all fall into bucket 5. The sums differ because 63 * 7919 is
  // below 1000003, and multiplying by an odd number modulo 2^64 keeps them distinct. The low 11
  // bits are then filled with the slot bit, i & 1, and the bucket number.
  auto key_of = [](int writer, int i) {
    uint64_t upper = (static_cast<uint64_t>(writer) * 1000003u + static_cast<uint64_t>(i) * 7919u + 1) << 11;
    return ((upper * 0x9E3779B97F4A7C15ull) & ~uint64_t{0x7FF}) | (static_cast<uint64_t>(i & 1) << 10) | kBucket;
  };
  // Value and move follow from the key alone, so a reader can check a hit without hearing from the
  // writers. Values run from -1000 to 999, well clear of the mate scores that are shifted by ply.
  auto value_of = [](uint64_t key) { return static_cast<int>((key >> 20) % 2000) - 1000; };
  // The low bit is forced on because the readers take a move of 0 for a miss.
  auto move_of = [](uint64_t key) { return static_cast<MoveWord>((key >> 40) & 0x1FFFFF) | 1u; };
  std::atomic<int> mismatches{0}, hits{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; w++)
    threads.emplace_back([&, w] {
      // Each thread needs its own block, since the board key and the table move pass through it.
      SearchBlock* block = CreateSearchBlock();
      for (int round = 0; round < kRounds; round++) {
        uint64_t key = key_of(w, round % kKeysPerWriter);
        block->position.hash_key = key;
        // Depths cycle through 1, 2 and 3, so entries keep displacing one another, and every draft
        // still covers the readers' depth of 1.
        StoreTransposition(block, 1, 1 + round % 3, white, BoundExact, value_of(key), move_of(key));
      }
      DestroySearchBlock(block);
    });
  for (int r = 0; r < kReaders; r++)
    threads.emplace_back([&, r] {
      SearchBlock* block = CreateSearchBlock();
      for (int round = 0; round < kRounds; round++) {
        // 3 and 64 share no factor and 13 is odd, so each reader meets all 192 keys in every 192
        // rounds.
        uint64_t key = key_of((round + r) % kWriters, (round * 13) % kKeysPerWriter);
        block->position.hash_key = key;
        int alpha = -InfiniteScore;
        int result = ProbeTranspositionTable(block, 1, 1, white, alpha, InfiniteScore);
        if (block->plies.table_move[1] == 0) continue;
        hits++;
        if (result != ProbeExactValue || alpha != value_of(key) || block->plies.table_move[1] != move_of(key)) mismatches++;
      }
      DestroySearchBlock(block);
    });
  // The threads use locals of this function by reference, and the counts are final only after the
  // join.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Keeps the test from passing merely because no probe ever hit.
  EXPECT_GT(hits.load(), 0);
}

TEST(TableSizeText, SizeWordsAndBucketBits) {
  // Suffixes multiply, so 1KM is 1024 * 1M = 1G. A negative size becomes 0 and one too large
  // becomes SIZE_MAX; in 20000000000G the digits fit into 64 bits and only the factor 2^30
  // overflows.
  const struct {
    const char* word;
    size_t bytes;
  } words[] = {
      {"12", 12},
      {"40K", 40u << 10},
      {"48k", 48u << 10},
      {"64M", size_t{64} << 20},
      {"4G", size_t{4} << 30},
      {"4g", size_t{4} << 30},
      {"1KM", size_t{1} << 30},
      {"-5", 0},
      {"99999999999999999999999999", SIZE_MAX},
      {"20000000000G", SIZE_MAX},
  };
  for (const auto& w : words) EXPECT_EQ(ParseSizeText(w.word), w.bytes) << w.word;

  // A bucket takes 48 bytes and the count rounds down to a power of two: 64M / 48 is 1398101,
  // giving 2^20, while 98303 is one byte short of 2048 buckets and stays at 10 bits.
  EXPECT_EQ(TableBitsForBytes(size_t{64} << 20), 20);
  EXPECT_EQ(TableBitsForBytes(49152), 10);
  EXPECT_EQ(TableBitsForBytes(98303), 10);
  if (sizeof(size_t) == 8) {
    EXPECT_EQ(TableBitsForBytes(size_t{4} << 30), 26);
    EXPECT_EQ(TableBitsForBytes(SIZE_MAX), 58);
    EXPECT_STREQ(FormatSize(size_t{48} << 26, 1), "3072M");
    EXPECT_STREQ(FormatSize(size_t{48} << 30, 1), "49152M");
  }
  // Short sizes are padded on the left to five characters; 49152M above needs six and is not cut.
  EXPECT_STREQ(FormatSize(size_t{48} << 20, 1), "  48M");
}

TEST_F(TranspositionTest, HashCommandSizesRefusesAndSurvivesAFailedAllocation) {
  CommandResult result = CommandDone;
  // The argument is an upper limit: 2^20 buckets of 48 bytes make the 48M reported here.
  EXPECT_EQ(test_support::CommandOutput(RunHashCommand, {"hash", "64M"}, &result), "hash table memory =   48M bytes.\n");
  EXPECT_EQ(result, CommandDone);
  EXPECT_EQ(hash_tables.tt_bucket_count, size_t{1} << 20);
  EXPECT_EQ(hash_tables.tt_bucket_bits, 20);
  EXPECT_EQ(hash_tables.tt_bucket_mask, (uint64_t{1} << 20) - 1);
  EXPECT_EQ(hash_tables.tt_bytes, size_t{48} << 20);

  EXPECT_EQ(test_support::CommandOutput(RunHashCommand, {"hash", "40K"}), "ERROR.  Minimum hash table size is 48K bytes.\n");
  EXPECT_EQ(hash_tables.tt_bucket_count, size_t{1} << 20);

  // A failed allocation keeps the table and its entries.
  TranspositionBucket* kept = hash_tables.tt_base;
  Store(kKeyA, 1, 8, BoundExact, 10, kMoveA);
  allocate_table_storage = RefuseStorage;
  // Two lines are expected: the failure, then the size still in force.
  EXPECT_EQ(test_support::CommandOutput(RunHashCommand, {"hash", "1G"}),
            "malloc() failed, not enough memory.\nhash table memory =   48M bytes.\n");
  allocate_table_storage = saved_source_;
  EXPECT_EQ(hash_tables.tt_base, kept);
  EXPECT_EQ(hash_tables.tt_bucket_count, size_t{1} << 20);
  EXPECT_EQ(Probe(kKeyA, 1, 8, 0, 100).result, ProbeExactValue);

  EXPECT_EQ(test_support::CommandOutput(RunHashCommand, {"hash"}), "hash table memory =   48M bytes.\n");

  search_modes.searching_ponder = 1;
  // With the pondering flag set the command must print nothing, report CommandNotNow and leave the
  // size alone.
  EXPECT_EQ(test_support::CommandOutput(RunHashCommand, {"hash", "1M"}, &result), "");
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(hash_tables.tt_bucket_count, size_t{1} << 20);
}

TEST_F(TranspositionTest, PawnHashCommandSizesAndKeepsTheOldCacheOnFailure) {
  EXPECT_EQ(test_support::CommandOutput(RunPawnHashCommand, {"hashp", "1M"}), "pawn hash table memory =    1M bytes.\n");
  // 1M at 32 bytes an entry is 32768 entries, or 2^15.
  EXPECT_EQ(pawn_table_entries, 32768u);
  EXPECT_EQ(pawn_table_bits, 15);
  EXPECT_EQ(test_support::CommandOutput(RunPawnHashCommand, {"hashp", "8K"}),
            "ERROR.  Minimum pawn hash table size is 16K bytes.\n");
  EXPECT_EQ(pawn_table_entries, 32768u);

  PawnHashEntry pawns{};
  pawns.key = 0x0102030405060708ull;
  StorePawnHashTable(pawns);
  allocate_table_storage = RefuseStorage;
  // The request is smaller than the current cache but still needs new storage, so the refusal
  // strikes here too and the stored entry must survive.
  EXPECT_EQ(test_support::CommandOutput(RunPawnHashCommand, {"hashp", "100000"}),
            "malloc() failed, not enough memory.\npawn hash table memory =    1M bytes.\n");
  allocate_table_storage = saved_source_;
  PawnHashEntry read{};
  EXPECT_EQ(ProbePawnHashTable(pawns.key, &read), 1);

  EXPECT_EQ(test_support::CommandOutput(RunPawnHashCommand, {"hashp", "100000"}), "pawn hash table memory =   64K bytes.\n");
  EXPECT_EQ(pawn_table_entries, 2048u);  // 100000 / 32 rounds down to 2^11
  // A successful resize starts with an empty cache, so the entry that outlived the refusal is now
  // gone.
  EXPECT_EQ(ProbePawnHashTable(pawns.key, &read), 0);

  search_modes.searching_own_move = 1;
  CommandResult result = CommandDone;
  test_support::CommandOutput(RunPawnHashCommand, {"hashp", "1M"}, &result);
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(pawn_table_entries, 2048u);
}

}  // namespace
