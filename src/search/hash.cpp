/*
 * Keeps the transposition table and sizes it together with the pawn cache. A key selects a bucket,
 * in which a probe looks first at the depth-preferred entry and then at one always-replace entry
 * chosen by the key. Each entry holds a data word and a check word, the key xored with that data,
 * so words from two different writes do not match. Resizing swaps in new storage only once it has
 * been obtained, and pawn evaluations that go stale during a search are marked and emptied later.
 */
#include "search/hash.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/pawn_cache.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "platform/threads.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/records.h"
#include "search/time.h"

namespace {

// Stands in until start-up allocates the real table, and whenever no larger one can be
// had, so that the search always finds a table.
constexpr size_t kMinimumBuckets = kMinimumTableBytes / sizeof(TranspositionBucket);
TranspositionBucket minimal_table[kMinimumBuckets];

void EmptyEntries(TranspositionBucket* base, size_t bucket_count) {
  for (size_t i = 0; i < bucket_count; i++)
    for (TranspositionEntry& entry : base[i].entries) WriteEntry(entry, 0, kEmptyEntryData);
}

// Largest b with 2^b <= bytes / unit, kept where 2^b x unit fits in size_t and where bit b
// of a key still exists (the always-replace slot bit).
int PowerOfTwoBits(size_t bytes, size_t unit, int lowest, int highest) {
  size_t count = bytes / unit;
  // With 3000 units the loop stops at 11, since 3000 >> 12 is 0, so 2048 units are used. Fewer
  // than 2^lowest units still give lowest, so callers check their minimum size first.
  int bits = lowest;
  while (bits < highest && (count >> (bits + 1)) != 0) bits++;
  return bits;
}

int HighestTableBits() {
  int bits = 1;
  while (bits < 62 && (SIZE_MAX / sizeof(TranspositionBucket)) >> (bits + 1) != 0) bits++;
  return bits;
}

}  // namespace

// Both resize functions take their storage through this pointer. Whatever it points to must return
// memory that std::free accepts, because the old tables are released that way.
TableStorageSource allocate_table_storage = AllocateTableMemory;

int TableBitsForBytes(size_t bytes) {
  return PowerOfTwoBits(bytes, sizeof(TranspositionBucket), 1, HighestTableBits());
}

HashTables hash_tables = {minimal_table, sizeof(minimal_table), kMinimumBuckets, 10, kMinimumBuckets - 1, 0};

int32_t adaptive_nps = 0;
size_t adaptive_hash_min = 0, adaptive_hash_max = 0, adaptive_pawn_min = 0, adaptive_pawn_max = 0;

// The initial hash_tables states 10 bucket bits outright, which fits only while the built-in table
// has 2^10 = 1024 buckets.
static_assert(kMinimumBuckets == 1024);

namespace {

// Refreshes a matching entry to the current generation and judges it for the node: a cut-off
// or exact result, or -1 when it decides nothing (result may then become ProbeNullFutile).
int JudgeEntry(TranspositionEntry& entry, uint64_t key, uint64_t data, int ply, int depth, int& alpha, int beta,
               int& result) {
  const int generation = hash_tables.tt_generation;
  // A hit marks the entry as belonging to the current generation. The whole entry is rewritten
  // because its check word depends on the data word.
  if (EntryGeneration(data) != generation) {
    data = WithGeneration(data, generation);
    WriteEntry(entry, key, data);
  }
  int value = EntryValue(data);
  const int draft = EntryDraft(data);
  const TableBound bound = EntryBound(data);
  // This stands before the draft test because a shallower entry suffices here: at depth 10 with
  // null_move_plies at 3, a draft of 6 is enough. The hint says that the score stays below beta,
  // so a null move is unlikely to pay.
  if ((bound == BoundUpper || bound == BoundExact) && depth - null_move_plies - 1 <= draft && value < beta)
    result = ProbeNullFutile;
  if (depth > draft) return -1;
  // Mate scores are converted for this ply before they are compared with the window.
  value = MateScoreFromTable(value, ply);
  switch (bound) {
    case BoundExact:
      // Only an exact result changes alpha; the bound cases leave the caller's window alone.
      alpha = value;
      return draft == TablebaseDraft ? ProbeTablebaseValue : ProbeExactValue;
    case BoundUpper:
      return value <= alpha ? ProbeUpperCutoff : -1;
    case BoundLower:
      return value >= beta ? ProbeLowerCutoff : -1;
    default:
      return -1;
  }
}

}  // namespace

// Returns a deciding verdict, or else ProbeNullFutile or ProbeNoCutoff. Even without a cut-off,
// table_move[ply] receives the move of a matching entry for move ordering; it is cleared first so
// that no move from an earlier node remains.
int ProbeTranspositionTable(SearchBlock* block, int ply, int depth, Color side, int& alpha, int beta) {
  block->plies.table_move[ply] = 0;
  const uint64_t key = TablePositionKey(block, side);
  TranspositionBucket& bucket = BucketOfKey(key);
  int result = ProbeNoCutoff;

  TranspositionEntry& preferred = bucket.entries[0];
  uint64_t data = LoadEntryWord(preferred.data);
  // Xoring the two words recovers the key. If another thread's write came between the two loads,
  // the result does not match and the entry is passed over.
  if ((LoadEntryWord(preferred.checked_key) ^ data) == key) {
    block->plies.table_move[ply] = EntryMove(data);
    const int verdict = JudgeEntry(preferred, key, data, ply, depth, alpha, beta, result);
    if (verdict >= 0) return verdict;
  }

  TranspositionEntry& replace = ReplaceEntryOfKey(bucket, key);
  data = LoadEntryWord(replace.data);
  if ((LoadEntryWord(replace.checked_key) ^ data) != key) return result;
  // The depth-preferred entry's move takes precedence; this one only fills a gap.
  if (block->plies.table_move[ply] == 0) block->plies.table_move[ply] = EntryMove(data);
  const int verdict = JudgeEntry(replace, key, data, ply, depth, alpha, beta, result);
  // result may still hold ProbeNullFutile from the first entry, even when the second decides
  // nothing.
  return verdict >= 0 ? verdict : result;
}

// A lower bound stores the move that caused the cut-off, and an exact score the line's move at
// this ply, provided the line reaches that far. An upper bound singles out no move, so 0 is
// stored.
void RecordTransposition(SearchBlock* block, int ply, int depth, Color side, TableBound bound, int value) {
  MoveWord move = 0;
  if (bound == BoundLower)
    move = block->plies.current_move[ply];
  else if (bound == BoundExact && block->lines.variations[ply].pathl >= ply)
    move = block->lines.variations[ply].line_moves[ply];
  StoreTransposition(block, ply, depth, side, bound, value, move);
}

void InstallTableMove(SearchBlock* block, int /*ply*/, Color side, MoveWord move) {
  uint64_t key = TablePositionKey(block, side);
  TranspositionBucket& bucket = BucketOfKey(key);
  TranspositionEntry& preferred = bucket.entries[0];
  uint64_t data = LoadEntryWord(preferred.data);
  // A depth-preferred entry of generation 0 counts as another position's.
  if ((LoadEntryWord(preferred.checked_key) ^ data) == key && EntryGeneration(data) != 0) {
    // The move occupies 21 bits from bit 32 up. Only those are replaced, so the entry keeps its
    // score, draft, bound and generation.
    WriteEntry(preferred, key, (data & ~(uint64_t{0x1FFFFF} << 32)) | (static_cast<uint64_t>(move) << 32));
    return;
  }
  TranspositionEntry& replace = ReplaceEntryOfKey(bucket, key);
  data = LoadEntryWord(replace.data);
  if ((LoadEntryWord(replace.checked_key) ^ data) == key) {
    WriteEntry(replace, key, (data & ~(uint64_t{0x1FFFFF} << 32)) | (static_cast<uint64_t>(move) << 32));
    return;
  }
  // With BoundNone the new entry offers a move to try but can never end a node in JudgeEntry.
  WriteEntry(replace, key, PackEntryData(0, 0, BoundNone, move, hash_tables.tt_generation));
}

void EmptyHashTables() {
  hash_tables.tt_generation = 0;
  EmptyEntries(hash_tables.tt_base, hash_tables.tt_bucket_count);
  EmptyPawnHashTable();
}

namespace {

std::atomic<bool> pawn_evaluations_stale{false};

// Each search block keeps a pawn entry of its own, which would outlive the shared table if it were
// not reset too. The mark is cleared first, so one set during the emptying survives for the next
// check.
void EmptyPawnEvaluations() {
  pawn_evaluations_stale = false;
  EmptyPawnHashTable();
  for (SearchBlock* block : search_blocks)
    if (block) block->eval.pawn_entry = PawnHashEntry{};
}

}  // namespace

// While a search runs its threads may be using the pawn table, so the request is only marked;
// ForgetStalePawnEvaluations carries it out when called later.
void ForgetPawnEvaluations() {
  if (search_running.load())
    pawn_evaluations_stale = true;
  else
    EmptyPawnEvaluations();
}

void ForgetStalePawnEvaluations() {
  if (pawn_evaluations_stale.load()) EmptyPawnEvaluations();
}

void ForgetHashScores() {
  // Value field 65536 (a score of 0) and BoundNone; key, draft, move and generation stay.
  constexpr uint64_t kScoreBits = 0x1FFFFull | (uint64_t{3} << 59);
  for (size_t i = 0; i < hash_tables.tt_bucket_count; i++) {
    for (TranspositionEntry& entry : hash_tables.tt_base[i].entries) {
      uint64_t data = LoadEntryWord(entry.data);
      // The key must be recovered before the data changes, since the check word has to be rebuilt
      // from the new data. Replacing the data alone would make the entry unfindable.
      uint64_t key = LoadEntryWord(entry.checked_key) ^ data;
      WriteEntry(entry, key, (data & ~kScoreBits) | static_cast<uint64_t>(kEntryValueBias));
    }
  }
}

// If the first allocation fails, the built-in table stays in use and is the one emptied here.
void AllocateHashTables() {
  ResizeTranspositionTable(kInitialTableBuckets * sizeof(TranspositionBucket));
  ResizePawnCache(kInitialPawnTableBytes);
  EmptyHashTables();
}

// Returns 1 on success, 0 when memory is short and -1 when the request is too small; in the last
// two cases the old table stays intact. Success discards all entries. No search may be using the
// table, because its storage is freed.
int ResizeTranspositionTable(size_t bytes) {
  if (bytes < kMinimumTableBytes) {
    PrintDirect("ERROR.  Minimum hash table size is 48K bytes.\n");
    return -1;
  }
  int bits = TableBitsForBytes(bytes);
  size_t count = size_t{1} << bits;
  size_t size = count * sizeof(TranspositionBucket);
  void* storage = allocate_table_storage(64, size);
  if (!storage) {
    PrintDirect("malloc() failed, not enough memory.\n");
    return 0;
  }
  TranspositionBucket* base = static_cast<TranspositionBucket*>(storage);
  EmptyEntries(base, count);
  // The built-in table is static storage and must not reach free.
  if (hash_tables.tt_base != minimal_table) std::free(hash_tables.tt_base);
  hash_tables.tt_base = base;
  hash_tables.tt_bytes = size;
  hash_tables.tt_bucket_count = count;
  hash_tables.tt_bucket_bits = bits;
  // The count is a power of two, so count - 1 has all index bits set: 2048 buckets give mask 2047.
  hash_tables.tt_bucket_mask = count - 1;
  return 1;
}

int ResizePawnCache(size_t bytes) {
  if (bytes < kMinimumPawnTableBytes) {
    PrintDirect("ERROR.  Minimum pawn hash table size is 16K bytes.\n");
    return -1;
  }
  // At most 31 bits, so that the slot count and its mask fit their 32-bit fields.
  int bits = PowerOfTwoBits(bytes, sizeof(PawnCacheSlot), 0, 31);
  size_t count = size_t{1} << bits;
  size_t size = count * sizeof(PawnCacheSlot);
  void* storage = allocate_table_storage(alignof(PawnCacheSlot), size);
  if (!storage) {
    PrintDirect("malloc() failed, not enough memory.\n");
    return 0;
  }
  // An all-zero slot is the starting state, and the allocator does not promise zeroed memory.
  std::memset(storage, 0, size);
  std::free(pawn_table_base);
  pawn_table_base = static_cast<PawnCacheSlot*>(storage);
  pawn_table_entries = static_cast<uint32_t>(count);
  pawn_table_bits = bits;
  pawn_table_mask = static_cast<uint32_t>(count - 1);
  // The byte count is capped rather than truncated when the table exceeds 32 bits; the report
  // therefore multiplies the slot count instead.
  pawn_table_bytes = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  return 1;
}

void ReportTranspositionTableSize() {
  EmitText(MessageGeneral, "hash table memory = %s bytes.\n",
           FormatSize(hash_tables.tt_bucket_count * sizeof(TranspositionBucket), 1));
}

void ReportPawnCacheSize() {
  EmitText(MessageGeneral, "pawn hash table memory = %s bytes.\n",
           FormatSize(static_cast<size_t>(pawn_table_entries) * sizeof(PawnCacheSlot), 1));
}

void SizeTablesAdaptively() {
  if (adaptive_nps == 0) return;
  ComputeMoveBudget(kSearchForMove, false);
  uint64_t seconds = move_budget.target_time > 0 ? static_cast<uint64_t>(move_budget.target_time) / 100 : 0;
  // A target of 3000 hundredths of a second at 1,000,000 nodes a second gives 30 x 1,000,000 / 16
  // = 1,875,000, times 32 = 60,000,000 bytes, before the limits apply.
  uint64_t h = 32 * (seconds * static_cast<uint64_t>(adaptive_nps) / 16);
  PrintDirect("optimal=%" PRIu64 "\n", h);
  if (h < adaptive_hash_min) h = adaptive_hash_min;
  if (h > adaptive_hash_max) h = adaptive_hash_max;
  // The tables stay as they are while a search uses them.
  const bool busy = SearchIsBusy();
  // A result of 0 also leads to the report, which then shows the size of the table that was kept.
  if (!busy && ResizeTranspositionTable(static_cast<size_t>(h)) >= 0) ReportTranspositionTableSize();
  // Equal minimum and maximum leave no range to scale across: the minimum stands.
  double p = static_cast<double>(adaptive_pawn_min);
  if (adaptive_hash_max > adaptive_hash_min && h > adaptive_hash_min)
    p += static_cast<double>(h - adaptive_hash_min) / static_cast<double>(adaptive_hash_max - adaptive_hash_min) *
         (static_cast<double>(adaptive_pawn_max) - static_cast<double>(adaptive_pawn_min));
  if (p < static_cast<double>(adaptive_pawn_min)) p = static_cast<double>(adaptive_pawn_min);
  if (!busy && ResizePawnCache(static_cast<size_t>(p)) >= 0) ReportPawnCacheSize();
}
