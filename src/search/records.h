// Records shared by the whole search: scores, search blocks, lines, root candidates.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "eval/pawn_hash_entry.h"
#include "platform/platform.h"

constexpr int MateValue = 32768;
constexpr int MateThreshold = MateValue - 300;
constexpr int InfiniteScore = 32769;

constexpr int kMaxPly = 65;        // ply arrays 0..64
constexpr int kMovePoolSize = 5120;
constexpr int kMaxThreads = 16;
constexpr int kBlocksPerThread = 64;
constexpr int kSearchBlockCount = 1 + kMaxThreads * kBlocksPerThread;
// Room any one position's pseudo-legal move list can need.
constexpr int kMaxMovesPerPosition = 512;

struct PrincipalVariation {
  MoveWord line_moves[kMaxPly];
  uint8_t path_origin;  // 0 searched to the end, 1 table hit, 2 tablebase hit
  uint8_t pathl;        // ply of the last move
  uint8_t path_iteration;
};

enum MovePhase : int32_t {
  PickNone = 0,
  PickTableMove = 1,
  PickGenerateCaptures = 2,
  PickGoodCaptures = 3,
  PickFirstKiller = 4,
  PickSecondKiller = 5,
  PickGenerateQuiet = 6,
  PickSortEvasions = 7,
  PickRemaining = 8,
};

struct MoveSelectionState {
  int32_t phase;
  int32_t good_captures;
  int32_t next_move;  // index into move_pool
};

struct alignas(128) SearchBlock {
  Position position;
  uint64_t ply_hash_keys[kPlyStates];
  uint64_t repetition_keys[2][kRepetitionListSize];
  Bitboard all_pawns;
  uint64_t node_count;
  uint64_t ply_pawn_hash_keys[kPlyStates];
  PawnHashEntry pawn_entry;
  PlyState ply_state[kPlyStates];
  MoveSelectionState next_status[kMaxPly];
  PrincipalVariation variations[kMaxPly];
  int32_t repetition_count[2];
  MoveWord current_move[kMaxPly];
  MoveWord table_move[kMaxPly];
  int32_t move_list_end[kMaxPly];  // index into move_pool
  uint64_t cutoff_count, first_move_cutoffs, eval_count, tb_probe_count, tb_hit_count;
  uint64_t check_extension_count, quiescence_check_count, reductions_tried, reductions_made;
  MoveWord killer_moves[kMaxPly][2];
  MoveWord move_pool[kMovePoolSize];
  int32_t order_keys[kMaxMovesPerPosition];
  int8_t check_at_ply[kMaxPly];
  int8_t move_phase[kMaxPly];
  int32_t split_result;
  int32_t king_tropism[2];
  int32_t king_safety_on[2];
  int32_t eval_mg, eval_eg;
  int32_t root_index;
  SpinLockWord block_lock;
  int32_t owner_thread;
  std::atomic<int32_t> stop_requested;
  char root_move_san[16];
  char root_progress_text[16];
  SearchBlock* worker_blocks[kMaxThreads];
  SearchBlock* parent_block;  // nullptr for a block that is not a worker
  std::atomic<int32_t> worker_count;  // spun on by the owner of the split point
  int32_t split_alpha, split_beta, split_value, split_side, split_depth, split_ply;
  int32_t in_use;
};

enum RootCandidateFlags : uint32_t {
  RootFailLow1 = 0x1,
  RootFailLow2 = 0x2,
  RootFailLow3 = 0x4,
  RootFailHigh1 = 0x8,
  RootFailHigh2 = 0x10,
  RootFailHigh3 = 0x20,
  RootNoSplit = 0x40,
  RootLateMove = 0x80,
  RootTaken = 0x100,
};

struct RootCandidate {
  uint64_t subtree_nodes;
  MoveWord candidate_move;
  uint32_t candidate_flags;
};

constexpr int kRootCandidateRoom = 272;

extern SearchBlock* search_blocks[kSearchBlockCount];
extern PrincipalVariation prior_pv;
extern RootCandidate root_candidates[kRootCandidateRoom];
extern int32_t root_candidate_count;
extern int32_t side_draw_value[2];
extern std::atomic<int32_t> stop_search;
// Set with stop_search when input stopped the search (a line that needs the engine idle, "?",
// input while a move to ponder on is sought); each search clears it as it starts.
extern std::atomic<int32_t> stop_from_input;
inline void StopSearchForInput() {
  stop_search = 1;
  stop_from_input = 1;
}

// Allocates a zeroed, cache-aligned block with no parent; nullptr when memory is short.
SearchBlock* CreateSearchBlock();
void DestroySearchBlock(SearchBlock* block);
// Allocates search_blocks[0] once; ends the program when that fails.
SearchBlock* RootBlock();
