/*
 * Hands the tree search one move per call, SelectMove for ordinary nodes and SelectEvasion for
 * replies to check. The phase in the ply's MoveSelectionState records where the last call stopped,
 * so a node must begin at PickTableMove, with move_list_end of the previous ply set, because this
 * ply's list starts there in the shared move_pool. The chosen move goes into current_move[ply],
 * and the result names its phase, PickNone once the moves are used up. Entries taken from the list
 * are set to zero, which keeps later phases from repeating them.
 */
#include "board/board.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "search/search.h"

namespace {

// Key of the hole left by the table move, so low that the sort puts it behind the real moves.
constexpr int kTableMoveKey = -999999;

inline int Value(PieceType t) { return exchange_values[t]; }

// Stable sort of list[0..count) by keys, largest first.
void SortByKeys(MoveWord* list, int32_t* keys, int count) {
  for (int i = 1; i < count; i++) {
    MoveWord move = list[i];
    int32_t key = keys[i];
    int j = i - 1;
    // The strict comparison leaves equal keys in generation order: keys 5, 9, 5 become 9, 5, 5
    // with the two fives in their first order.
    while (j >= 0 && keys[j] < key) {
      list[j + 1] = list[j];
      keys[j + 1] = keys[j];
      j--;
    }
    list[j + 1] = move;
    keys[j + 1] = key;
  }
}

// Next non-zero entry of the ply's list from the cursor on, or 0.
inline MoveWord TakeRemaining(SearchBlock* block, int ply) {
  MoveSelectionState& state = block->moves.next_status[ply];
  const int end = block->moves.move_list_end[ply];
  while (state.next_move < end) {
    MoveWord move = block->moves.move_pool[state.next_move];
    block->moves.move_pool[state.next_move++] = 0;
    if (move) return move;
  }
  return 0;
}

// A killer other than the table move that is playable here becomes the current move.
inline bool TakeKiller(SearchBlock* block, int ply, Color side, int slot) {
  const MoveWord killer = block->lines.killer_moves[ply][slot];
  // The killer was stored at another node of this ply, so it may not be playable in this position.
  if (killer == block->plies.table_move[ply] || !VerifyStoredMove(block, ply, side, killer)) return false;
  block->plies.current_move[ply] = killer;
  return true;
}

}  // namespace

int SelectMove(SearchBlock* block, int ply, Color side) {
  MoveSelectionState& state = block->moves.next_status[ply];
  MoveWord* pool = block->moves.move_pool;
  switch (state.phase) {
    case PickTableMove:
      state.phase = PickGenerateCaptures;
      if (block->plies.table_move[ply] && VerifyStoredMove(block, ply, side, block->plies.table_move[ply])) {
        block->plies.current_move[ply] = block->plies.table_move[ply];
        return PickTableMove;
      }
      [[fallthrough]];
    case PickGenerateCaptures: {
      state.phase = PickGoodCaptures;
      const int start = block->moves.move_list_end[ply - 1];
      MoveWord* end = CollectCaptures(block, ply, side, pool + start);
      const int count = static_cast<int>(end - (pool + start));
      block->moves.move_list_end[ply] = start + count;
      state.good_captures = 0;
      int32_t* keys = block->moves.order_keys;
      for (int i = 0; i < count; i++) {
        MoveWord move = pool[start + i];
        if (move == block->plies.table_move[ply]) {
          keys[i] = kTableMoveKey;
          pool[start + i] = 0;
          block->plies.table_move[ply] = 0;
          continue;
        }
        const int mover = Value(MovePiece(move)), taken = Value(MoveCaptured(move));
        // Captures that keep material rank by the man taken, then by the cheaper mover: with
        // values of 500 and 100, 100 taking 500 gets 63900 and 500 taking 100 gets 12300. The
        // exchange is worked out only where CaptureCannotLose does not settle the matter. A losing
        // capture has its negative result as key and is not counted in good_captures, so it waits
        // for PickRemaining.
        if (CaptureCannotLose(block->position, move)) {
          keys[i] = taken * 128 - mover;
          state.good_captures++;
        } else {
          const int s = ComputeStaticExchange(block, MoveFrom(move), MoveTo(move), side);
          if (s >= 0) {
            keys[i] = taken * 128 - mover;
            state.good_captures++;
          } else {
            keys[i] = s;
          }
        }
      }
      SortByKeys(pool + start, keys, count);
      state.next_move = start;
    }
      [[fallthrough]];
    case PickGoodCaptures:
      if (state.good_captures > 0) {
        block->plies.current_move[ply] = pool[state.next_move];
        pool[state.next_move++] = 0;
        if (--state.good_captures == 0) state.phase = PickFirstKiller;
        return PickGoodCaptures;
      }
      state.phase = PickFirstKiller;
      [[fallthrough]];
    case PickFirstKiller:
      state.phase = PickSecondKiller;
      if (TakeKiller(block, ply, side, 0)) return PickFirstKiller;
      [[fallthrough]];
    case PickSecondKiller:
      state.phase = PickGenerateQuiet;
      if (TakeKiller(block, ply, side, 1)) return PickSecondKiller;
      [[fallthrough]];
    case PickGenerateQuiet: {
      // Quiet moves go behind the captures and the cursor returns to the start of the list.
      // PickRemaining thus yields the losing captures first, smallest loss first, and then the
      // quiet moves in generation order.
      MoveWord* end = CollectQuietMoves(block, ply, side, pool + block->moves.move_list_end[ply]);
      block->moves.move_list_end[ply] = static_cast<int>(end - pool);
      state.phase = PickRemaining;
      state.next_move = block->moves.move_list_end[ply - 1];
    }
      [[fallthrough]];
    case PickRemaining: {
      MoveWord move = TakeRemaining(block, ply);
      if (!move) return PickNone;
      block->plies.current_move[ply] = move;
      return PickRemaining;
    }
    default:
      EmitText(MessageAlways, "oops!  next_status.phase is bad! [normal %d]\n", state.phase);
      return PickNone;
  }
}

int SelectEvasion(SearchBlock* block, int ply, Color side) {
  MoveSelectionState& state = block->moves.next_status[ply];
  MoveWord* pool = block->moves.move_pool;
  switch (state.phase) {
    case PickTableMove: {
      // The list is complete before the table move is returned, but the exchange work and the sort
      // wait for the next call, so a cutoff by the table move saves them. Without a playable table
      // move this call goes straight on to the sort.
      const int start = block->moves.move_list_end[ply - 1];
      MoveWord* end = CollectEvasions(block, ply, side, pool + start);
      block->moves.move_list_end[ply] = static_cast<int>(end - pool);
      if (block->plies.table_move[ply]) {
        state.phase = PickSortEvasions;
        if (VerifyStoredMove(block, ply, side, block->plies.table_move[ply])) {
          block->plies.current_move[ply] = block->plies.table_move[ply];
          return PickTableMove;
        }
      }
    }
      [[fallthrough]];
    case PickSortEvasions: {
      state.phase = PickRemaining;
      const int start = block->moves.move_list_end[ply - 1];
      const int count = block->moves.move_list_end[ply] - start;
      int32_t* keys = block->moves.order_keys;
      for (int i = 0; i < count; i++) {
        MoveWord move = pool[start + i];
        if (move == block->plies.table_move[ply]) {
          keys[i] = kTableMoveKey;
          pool[start + i] = 0;
          continue;
        }
        const int mover = Value(MovePiece(move)), taken = Value(MoveCaptured(move));
        // The keys are those of SelectMove, but no separate phase follows for the good moves;
        // their order in the list is enough.
        if (CaptureCannotLose(block->position, move)) {
          keys[i] = taken * 128 - mover;
        } else {
          const int s = ComputeStaticExchange(block, MoveFrom(move), MoveTo(move), side);
          keys[i] = s >= 0 ? taken * 128 - mover : s;
        }
      }
      SortByKeys(pool + start, keys, count);
      state.next_move = start;
    }
      [[fallthrough]];
    case PickRemaining: {
      MoveWord move = TakeRemaining(block, ply);
      if (!move) return PickNone;
      block->plies.current_move[ply] = move;
      return PickRemaining;
    }
    default:
      PrintDirect("oops!  next_status.phase is bad! [evasion %d]\n", state.phase);
      return PickNone;
  }
}

void RecordKiller(SearchBlock* block, int ply, MoveWord move) {
  if (IsCaptureOrPromotion(move)) return;
  // A move already in slot 0 is left alone, or both slots would come to hold it. With killers A
  // and B, a new C gives C, A, and a repeated B gives B, A.
  if (block->lines.killer_moves[ply][0] != move) {
    block->lines.killer_moves[ply][1] = block->lines.killer_moves[ply][0];
    block->lines.killer_moves[ply][0] = move;
  }
}
