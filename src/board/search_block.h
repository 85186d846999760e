// The search block: the state of one thread at one point of the tree, the first argument of
// every board, evaluation and search operation. The search owns it; the board works on its
// position, repetition record and ply stack, the evaluation on its scratch fields.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "platform/platform.h"

constexpr int kMaxPly = 65;  // ply arrays 0..64
// Plies 65 and 66 of the rules state and keys: the legality, check and claim tests outside the
// search make their moves there.
constexpr int kScratchPly = kMaxPly;
constexpr int kMovePoolSize = 5120;
constexpr int kMaxThreads = 16;
// Room any one position's pseudo-legal move list can need.
constexpr int kMaxMovesPerPosition = 512;

// The cached analysis of one pawn configuration.
struct PawnHashEntry {
  uint64_t key;
  int32_t score_mg;  // White positive
  int32_t score_eg;
  uint8_t shelter_fgh[2];
  uint8_t shelter_def[2];
  uint8_t shelter_cde[2];
  uint8_t shelter_abc[2];
  uint8_t pawn_files[2];
  uint8_t passed_files[2];
};
static_assert(sizeof(PawnHashEntry) == 32);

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

struct SearchBlock;

// Per mover, the keys of the positions before its moves, newest last.
struct RepetitionRecord {
  uint64_t repetition_keys[2][kRepetitionListSize];
  int32_t repetition_count[2];
};

// Each ply of the path: the rules state (making a move at ply p writes p + 1) and the keys
// before its move, the move being searched and the table's move, whether the side to move
// is in check, and the selector phase that picked the move.
struct PlyStack {
  PlyState ply_state[kPlyStates];
  uint64_t ply_hash_keys[kPlyStates];
  uint64_t ply_pawn_hash_keys[kPlyStates];
  MoveWord current_move[kMaxPly];
  MoveWord table_move[kMaxPly];
  int8_t check_at_ply[kMaxPly];
  int8_t move_phase[kMaxPly];
};

// The move lists of every ply in one pool (a ply's list starts where the one before it
// ends), the selector's state of each ply and the ordering keys of the list being sorted.
struct MoveLists {
  MoveSelectionState next_status[kMaxPly];
  int32_t move_list_end[kMaxPly];  // index into move_pool
  MoveWord move_pool[kMovePoolSize];
  int32_t order_keys[kMaxMovesPerPosition];
};

// The best line found below each ply, and two killer moves per ply.
struct LinesAndKillers {
  PrincipalVariation variations[kMaxPly];
  MoveWord killer_moves[kMaxPly][2];
};

// Counted by the thread that works on the block; a split point adds its workers' counts.
struct SearchStatistics {
  uint64_t node_count;
  uint64_t cutoff_count, first_move_cutoffs, eval_count, tb_probe_count, tb_hit_count;
  uint64_t check_extension_count, quiescence_check_count, reductions_tried, reductions_made;
};

// What the evaluation takes from the piece counts alone, for one set of counts: the
// piece-count terms (White's less Black's), the lazy margin, the phase, the imbalance
// table's row and column, and whether each side's king safety counts.
struct MaterialFacts {
  uint64_t counts_words[2];  // the counts' bytes 0-7 (marked, so that 0 is no counts) and 6-13
  int32_t piece_count_terms;
  int32_t lazy_margin;
  uint8_t phase;
  uint8_t imbalance_row, imbalance_column;
  uint8_t king_safety_on[2];
};
static_assert(sizeof(MaterialFacts) == 32);
constexpr int kMaterialFactSlotBits = 6;

// The evaluation's working fields.
struct EvaluationScratch {
  PawnHashEntry pawn_entry;
  // The facts of the piece counts seen last, one slot per hash of the counts.
  MaterialFacts material_facts[1 << kMaterialFactSlotBits];
  Bitboard all_pawns;
  int32_t king_tropism[2];
  int32_t king_safety_on[2];
  int32_t eval_mg, eval_eg;
};

// The block's place in the parallel search: its thread, its lock and stop flag, the split
// point it works for (parent_block) and the one it may own (its workers and window).
struct SplitLinks {
  SpinLockWord block_lock;
  int32_t owner_thread;
  std::atomic<int32_t> stop_requested;
  int32_t in_use;
  SearchBlock* parent_block;  // nullptr for a block that is not a worker
  SearchBlock* worker_blocks[kMaxThreads];
  std::atomic<int32_t> worker_count;  // spun on by the owner of the split point
  int32_t split_alpha, split_beta, split_value, split_side, split_depth, split_ply;
  int32_t split_result;
};

// The root move the block searches and the texts of the progress line about it.
struct RootMoveProgress {
  int32_t root_index;
  char root_move_san[16];
  char root_progress_text[16];
};

struct alignas(128) SearchBlock {
  Position position;
  RepetitionRecord repetition;
  PlyStack plies;
  MoveLists moves;
  LinesAndKillers lines;
  SearchStatistics stats;
  EvaluationScratch eval;
  SplitLinks split;
  RootMoveProgress root;
};
