/*
 * Plays moves on the shared kit position and takes them back, last one first. EPDExecute saves the
 * state and the move-list pointers, changes the board and tests both kings; EPDUnplayMove pops
 * those records and rebuilds the board from the move alone. A caller sets list_current before
 * playing, since EPDTakeBackMove finds its move through the saved copy. The remaining functions
 * look moves up in the current list, make the position a new root, or walk the tree of moves.
 */
#include "epd/history.h"

#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/services.h"

namespace {

constexpr int kRankShift = 56;  // from a square of rank 1 to the same file of rank 8

// The squares a castling move changes: the king's and the rook's origin and target.
struct CastlingSquares {
  int king_from, king_to, rook_from, rook_to;
};
CastlingSquares CastlingOf(int16_t kind, int colour) {
  // Black's squares are White's seven ranks up: e1 is 4, so e8 is 4 + 56 = 60.
  const int shift = colour == kKitWhite ? 0 : kRankShift;
  if (kind == kCastleKingSide) return {kE1 + shift, kG1 + shift, kH1 + shift, kF1 + shift};
  return {kE1 + shift, kC1 + shift, kA1 + shift, kD1 + shift};
}

// The castling rights that go when a move ends on a rook's corner, or starts there or on the
// king's square.
int16_t RightsLostAtTarget(int square) {
  switch (square) {
    case kH1: return kWhiteKingSide;
    case kA1: return kWhiteQueenSide;
    case kH8: return kBlackKingSide;
    case kA8: return kBlackQueenSide;
    default: return 0;
  }
}
int16_t RightsLostAtOrigin(int square) {
  if (square == kE1) return kWhiteKingSide | kWhiteQueenSide;
  if (square == kE8) return kBlackKingSide | kBlackQueenSide;
  return RightsLostAtTarget(square);
}

int16_t PieceOf(int colour, int16_t kind) { return kit_color_piece_to_code[colour][kind]; }

}  // namespace

// An illegal move is played like any other: legality shows only in the position after it, so a
// caller reads kMoveIllegal afterwards and takes the move back.
void EPDExecute(EPDMove* move) {
  KitPosition& p = kit.position;
  if (p.play_depth >= kMaxPlayDepth) EPDExitFatal("EPDExecute: played move history overflow");
  *kit.history.state_top++ = {p.colour, p.castling, p.ep, p.hmvc, p.fmvn, p.white_king, p.black_king};
  *kit.history.list_top++ = {p.list_count, p.list_start, p.list_current};

  const int colour = p.colour & 1;
  int16_t* board = p.board;
  switch (move->kind) {
    case kNormalMove:
      board[move->from] = kEmptySquare;
      board[move->to] = move->mover;
      break;
    case kEnPassantMove:
      board[move->from] = kEmptySquare;
      board[move->to] = move->mover;
      // The captured pawn stands behind the target: White's e5xd6 lands on 43 and clears d5, which
      // is 35.
      board[colour == kKitWhite ? move->to - 8 : move->to + 8] = kEmptySquare;
      break;
    case kCastleKingSide:
    case kCastleQueenSide: {
      const CastlingSquares c = CastlingOf(move->kind, colour);
      board[c.king_from] = kEmptySquare;
      board[c.king_to] = PieceOf(colour, kKingKind);
      board[c.rook_from] = kEmptySquare;
      board[c.rook_to] = PieceOf(colour, kRookKind);
      break;
    }
    default:  // promotions
      board[move->from] = kEmptySquare;
      board[move->to] = PieceOf(colour, kit_promotion_piece[move->kind & 7]);
      break;
  }
  p.colour = kit_other_color[colour];
  // Both ends of the move count: a rook going from a1 to a8 ends both queen-side rights, so 15
  // becomes 5.
  p.castling = static_cast<int16_t>(p.castling & ~(RightsLostAtOrigin(move->from) | RightsLostAtTarget(move->to)));
  // A double step stores the square passed over, whether or not an enemy pawn can use it: e2 (12)
  // to e4 (28) gives 20, e3.
  if (move->mover == kWhitePawn && move->from / 8 == 1 && move->to / 8 == 3) {
    p.ep = static_cast<int16_t>(move->from + 8);
  } else if (move->mover == kBlackPawn && move->from / 8 == 6 && move->to / 8 == 4) {
    p.ep = static_cast<int16_t>(move->from - 8);
  } else {
    p.ep = -1;
  }
  const bool pawn_moved = kit_code_to_piece[move->mover] == kPawnKind;
  p.hmvc = move->captured == kEmptySquare && !pawn_moved ? static_cast<int16_t>(p.hmvc + 1) : 0;
  // p.colour is already the opponent here, so the number rises only after Black's move.
  if (p.colour == kKitWhite) ++p.fmvn;
  if (move->mover == kWhiteKing) p.white_king = move->to;
  if (move->mover == kBlackKing) p.black_king = move->to;

  // The king squares are read after their update, so a king move is judged on its new square. An
  // absent king is -1, which counts as not attacked.
  const int own_king = colour == kKitWhite ? p.white_king : p.black_king;
  const int other_king = colour == kKitWhite ? p.black_king : p.white_king;
  if (EPDIsSquareAttacked(colour, other_king)) move->flags |= kMoveCheck;
  if (EPDIsSquareAttacked(p.colour, own_king)) move->flags |= kMoveIllegal;
  ++p.play_depth;
}

// The move must be the one played last. The saved colour comes back before the board is touched,
// because the castling and en passant cases depend on the mover's side.
void EPDUnplayMove(const EPDMove* move) {
  KitPosition& p = kit.position;
  --p.play_depth;
  const HistoryState& state = *--kit.history.state_top;
  const HistoryList& list = *--kit.history.list_top;
  p.colour = state.colour;
  p.castling = state.castling;
  p.ep = state.ep;
  p.hmvc = state.hmvc;
  p.fmvn = state.fmvn;
  p.white_king = state.white_king;
  p.black_king = state.black_king;
  p.list_count = list.list_count;
  p.list_start = list.list_start;
  p.list_current = list.list_current;

  const int colour = p.colour & 1;
  int16_t* board = p.board;
  switch (move->kind) {
    case kEnPassantMove:
      board[move->to] = kEmptySquare;
      board[move->from] = move->mover;
      board[colour == kKitWhite ? move->to - 8 : move->to + 8] = colour == kKitWhite ? kBlackPawn : kWhitePawn;
      break;
    case kCastleKingSide:
    case kCastleQueenSide: {
      const CastlingSquares c = CastlingOf(move->kind, colour);
      board[c.king_to] = kEmptySquare;
      board[c.king_from] = PieceOf(colour, kKingKind);
      board[c.rook_to] = kEmptySquare;
      board[c.rook_from] = PieceOf(colour, kRookKind);
      break;
    }
    default:  // normal moves and promotions
      // For a promotion mover is the pawn, so a queen made on e8 turns back into the pawn on e7.
      board[move->to] = move->captured;
      board[move->from] = move->mover;
      break;
  }
}

// The saved list on top holds the played move; play_depth must be above zero.
void EPDTakeBackMove() { EPDUnplayMove(kit.history.list_top[-1].list_current); }

void EPDTakeBackAll() {
  while (kit.position.play_depth > 0) EPDTakeBackMove();
}

// list_start and list_count stay as they were, so a new list has to be generated before moves of
// the new root are looked up.
void EPDForgetHistory() {
  if (kit.position.play_depth <= 0) return;
  kit.history.state_top = kit.history.state_base;
  kit.history.list_top = kit.history.list_base;
  kit.tree.top = kit.tree.base;
  kit.position.play_depth = 0;
}

void EPDResetPosition() {
  EPDForgetHistory();
  EPDLoadStartArray();
}

// Flags are left out, so a move without marks still matches its marked copy in the list.
int EPDMovesEqual(const EPDMove* a, const EPDMove* b) {
  return a->to == b->to && a->from == b->from && a->mover == b->mover && a->captured == b->captured &&
         a->kind == b->kind;
}

EPDMove* EPDLocateMove(const EPDMove* move) {
  EPDMove* first = kit.position.list_start;
  for (EPDMove* candidate = first; candidate < first + kit.position.list_count; ++candidate)
    if (EPDMovesEqual(candidate, move)) return candidate;
  return nullptr;
}

void EPDExecuteUpdate(const EPDMove* move) {
  EPDMove* same = EPDLocateMove(move);
  if (!same) EPDExitFatal("EPDExecuteUpdate: can't find move");
  // The list's own copy is played: EPDExecute writes its flags there, and the caller's move stays
  // unchanged.
  kit.position.list_current = same;
  EPDExecute(same);
}

bool EPDRoomForAnotherPly() {
  const KitPosition& p = kit.position;
  // Building a list plays each move and a reply: two plies beyond the move itself; the
  // replies stack behind the new list, which stacks behind the current one.
  const long list_end = (p.list_start + p.list_count) - kit.tree.base;
  // The deepest reply is played when play_depth is two higher than now, and EPDExecute needs that
  // depth to be below kMaxPlayDepth.
  return p.play_depth + 2 < kMaxPlayDepth && list_end + kMaxListMoves < kMoveTreeSafetySlots;
}

// From the start position depth 2 sums 20 replies for each of 20 moves and returns 400. Deeper
// calls replace the current list; EPDUnplayMove brings this one back.
int64_t EPDCountPaths(int depth) {
  if (depth == 0) return 1;
  EPDGeneratePL();
  EPDMove* first = kit.position.list_start;
  const int count = kit.position.list_count;
  int64_t paths = 0;
  for (EPDMove* move = first; move < first + count; ++move) {
    kit.position.list_current = move;
    EPDExecute(move);
    if (!(move->flags & kMoveIllegal)) paths += EPDCountPaths(depth - 1);
    EPDUnplayMove(move);
  }
  return paths;
}
