/*
 * Builds move lists in one shared array, the move tree, where the list of a deeper ply starts
 * right behind the list it was reached from. EPDGeneratePL writes moves that may still expose the
 * king; playing each one and taking it back sets the flag by which EPDDropIllegalMoves removes
 * them. Ambiguity is then judged among legal moves only, and mate or stalemate by looking for a
 * legal reply. The steps depend on that order, and each works on the current list of kit.position.
 */
#include "epd/movegen.h"

#include "epd/history.h"
#include "epd/position.h"
#include "epd/services.h"

namespace {

constexpr const char* kTreeLimitText = "EPDGeneratePL: move tree size safety limit exceeded";

void AddMove(int from, int to, int16_t kind) {
  KitPosition& p = kit.position;
  if (kit.tree.top >= kit.tree.base + kMoveTreeSlots) EPDExitFatal(kTreeLimitText);
  *kit.tree.top++ = EPDMove{0, static_cast<int16_t>(from), static_cast<int16_t>(to), p.board[from], p.board[to], kind};
  ++p.list_count;
}

// A pawn move to a target; four promotions when it reaches the last rank.
void AddPawnMove(int from, int to, bool promotes) {
  if (!promotes) {
    AddMove(from, to, kNormalMove);
    return;
  }
  for (int16_t kind = kPromoteKnight; kind <= kPromoteQueen; ++kind) AddMove(from, to, kind);
}

int ColourOn(int square) { return kit_code_to_color[kit.position.board[square]]; }

void GeneratePawnMoves(int s, int colour) {
  const KitPosition& p = kit.position;
  const int rank = s / 8, file = s % 8;
  const int enemy = kit_other_color[colour];
  // Forward step, start rank, the rank before promotion, the rank en passant captures from.
  const int forward = colour == kKitWhite ? 8 : -8;
  const int start_rank = colour == kKitWhite ? 1 : 6;
  const int last_step_rank = colour == kKitWhite ? 6 : 1;
  const int ep_rank = colour == kKitWhite ? 4 : 3;
  const int toward_a = forward - 1, toward_h = forward + 1;
  const bool promotes = rank == last_step_rank;
  const int ahead = s + forward;
  if (ahead < 0 || ahead > 63) return;  // a pawn on its last rank has no move
  if (p.board[ahead] == kEmptySquare) {
    AddPawnMove(s, ahead, promotes);
    if (rank == start_rank && p.board[ahead + forward] == kEmptySquare) AddMove(s, ahead + forward, kNormalMove);
  }
  // The file tests stop a wrap round the edge: from a2 (8) White's step toward a gives 15, which
  // is h2.
  if (file > 0 && ColourOn(s + toward_a) == enemy) AddPawnMove(s, s + toward_a, promotes);
  if (file < 7 && ColourOn(s + toward_h) == enemy) AddPawnMove(s, s + toward_h, promotes);
  if (rank == ep_rank && p.ep != -1) {
    if (file > 0 && p.ep == s + toward_a) AddMove(s, p.ep, kEnPassantMove);
    if (file < 7 && p.ep == s + toward_h) AddMove(s, p.ep, kEnPassantMove);
  }
}

// Single steps (knight, king) in the directions first..last of the step tables.
void GenerateSteps(int s, int colour, int first, int last) {
  const int cell = EPDSquareCell(s);
  for (int step = first; step <= last; ++step) {
    // The mailbox only tells whether the step stays on the board. It is asked before the square is
    // used, because square numbers run on past an edge: one east of h1 (7) is 8, a2.
    if (kit_mailbox[cell + kit_mailbox_steps[step]] != kEmptySquare) continue;
    const int to = s + kit_board_steps[step];
    if (ColourOn(to) != colour) AddMove(s, to, kNormalMove);
  }
}

void GenerateSlides(int s, int colour, int first, int last) {
  const int cell = EPDSquareCell(s);
  const int enemy = kit_other_color[colour];
  for (int step = first; step <= last; ++step) {
    int to = s, c = cell;
    // to walks the board while c walks the mailbox in parallel. The ray ends at the edge, before
    // an own piece, or on an enemy piece, which is captured.
    for (;;) {
      to += kit_board_steps[step];
      c += kit_mailbox_steps[step];
      if (kit_mailbox[c] != kEmptySquare) break;
      if (kit.position.board[to] == kEmptySquare) {
        AddMove(s, to, kNormalMove);
        continue;
      }
      if (ColourOn(to) == enemy) AddMove(s, to, kNormalMove);
      break;
    }
  }
}

bool EmptyAndSafe(int square, int enemy) {
  return kit.position.board[square] == kEmptySquare && !EPDIsSquareAttacked(enemy, square);
}

// The castling bits stand for king and rook on their home squares, which are not looked at here.
// The start and crossing squares must be tested now, since EPDExecute notices only an attack on
// the king's target.
void GenerateCastling(int s, int colour) {
  const KitPosition& p = kit.position;
  const int enemy = kit_other_color[colour];
  const bool white = colour == kKitWhite;
  const int home = white ? kE1 : kE8;
  const int16_t king_side = white ? kWhiteKingSide : kBlackKingSide;
  const int16_t queen_side = white ? kWhiteQueenSide : kBlackQueenSide;
  if ((p.castling & king_side) && !EPDIsSquareAttacked(enemy, home) && EmptyAndSafe(white ? kF1 : kF8, enemy) &&
      EmptyAndSafe(white ? kG1 : kG8, enemy))
    AddMove(s, white ? kG1 : kG8, kCastleKingSide);
  // b1 or b8 has to be empty for the rook to pass, but may be attacked, as the king does not cross
  // it.
  if ((p.castling & queen_side) && !EPDIsSquareAttacked(enemy, home) && EmptyAndSafe(white ? kD1 : kD8, enemy) &&
      EmptyAndSafe(white ? kC1 : kC8, enemy) && p.board[white ? kB1 : kB8] == kEmptySquare)
    AddMove(s, white ? kC1 : kC8, kCastleQueenSide);
}

// Plays the move of the current list and takes it back; it keeps the flags that playing set.
void PlayAndTakeBack(EPDMove* move) {
  kit.position.list_current = move;
  EPDExecute(move);
  EPDUnplayMove(move);
}

// Stops at the first legal reply and leaves the replies as the current list; the caller's
// EPDUnplayMove restores the list it is walking.
bool HasLegalReply() {
  EPDGeneratePL();
  EPDMove* first = kit.position.list_start;
  const int count = kit.position.list_count;
  for (EPDMove* reply = first; reply < first + count; ++reply) {
    PlayAndTakeBack(reply);
    if (!(reply->flags & kMoveIllegal)) return true;
  }
  return false;
}

}  // namespace

void EPDGeneratePL() {
  KitPosition& p = kit.position;
  EPDMove* start = kit.tree.base;
  if (p.play_depth > 0) {
    const HistoryList& last = kit.history.list_top[-1];
    // The new list starts behind the one the last move came from, which therefore stays intact:
    // after a move from a list of 20 at the base, replies start at slot 20. At depth 0 the base is
    // reused.
    start = last.list_start + last.list_count;
  }
  if (start - kit.tree.base >= kMoveTreeSafetySlots) EPDExitFatal(kTreeLimitText);
  kit.tree.top = p.list_start = p.list_current = start;
  p.list_count = 0;
  const int colour = p.colour & 1;
  for (int s = 0; s < 64; ++s) {
    const int16_t code = p.board[s];
    if (kit_code_to_color[code] != colour) continue;
    switch (kit_code_to_piece[code]) {
      case kPawnKind: GeneratePawnMoves(s, colour); break;
      case kKnightKind: GenerateSteps(s, colour, kFirstKnightStep, kStepCount - 1); break;
      case kBishopKind: GenerateSlides(s, colour, kFirstBishopStep, kFirstKnightStep - 1); break;
      case kRookKind: GenerateSlides(s, colour, kFirstRookStep, kFirstBishopStep - 1); break;
      case kQueenKind: GenerateSlides(s, colour, kFirstRookStep, kFirstKnightStep - 1); break;
      case kKingKind:
        GenerateSteps(s, colour, kFirstRookStep, kFirstKnightStep - 1);
        GenerateCastling(s, colour);
        break;
    }
  }
}

void EPDBuildMoveList() {
  EPDPrepareMoveList();
  EPDMarkChecksAndMates();
}

// Leaves out the mate and stalemate marks. kMoveCheck is already set, because EPDExecute adds it
// while legality is tested.
void EPDPrepareMoveList() {
  EPDGeneratePL();
  EPDMarkIllegalMoves();
  EPDDropIllegalMoves();
  EPDMarkAmbiguity();
}

void EPDMarkIllegalMoves() {
  KitPosition& p = kit.position;
  EPDMove* first = p.list_start;
  const int count = p.list_count;
  for (EPDMove* move = first; move < first + count; ++move) PlayAndTakeBack(move);
}

void EPDDropIllegalMoves() {
  KitPosition& p = kit.position;
  EPDMove* list = p.list_start;
  int i = 0, dropped = 0;
  // An illegal move changes places with the last undecided one, and i stays because the newcomer
  // is untested. With A and B legal, A X B Y becomes A Y B X, then A B Y X, and the count is 2.
  // Legal moves may change order.
  while (i < p.list_count - dropped) {
    if (list[i].flags & kMoveIllegal) {
      const EPDMove kept = list[p.list_count - dropped - 1];
      list[p.list_count - dropped - 1] = list[i];
      list[i] = kept;
      ++dropped;
    } else {
      ++i;
    }
  }
  p.list_count = static_cast<int16_t>(p.list_count - dropped);
}

void EPDMarkAmbiguity() {
  EPDMove* list = kit.position.list_start;
  const int count = kit.position.list_count;
  for (int i = 0; i < count; ++i) {
    EPDMove& move = list[i];
    const int16_t kind = kit_code_to_piece[move.mover];
    if (kind == kPawnKind || kind == kKingKind) continue;
    int rivals = 0, same_rank = 0, same_file = 0;
    for (int j = 0; j < count; ++j) {
      const EPDMove& other = list[j];
      if (j == i || other.mover != move.mover || other.to != move.to) continue;
      ++rivals;
      same_rank += other.from / 8 == move.from / 8;
      same_file += other.from % 8 == move.from % 8;
    }
    if (rivals == 0) continue;
    // Knights on b1 and f3 bound for d2 share neither rank nor file, so the file is enough. Rooks
    // on a1 and a5 bound for a3 share the file and need the rank. Rivals on both lines set both
    // marks.
    if (same_rank > 0 || same_file == 0) move.flags |= kNeedsFromFile;
    if (same_file > 0) move.flags |= kNeedsFromRank;
  }
}

void EPDMarkChecksAndMates() {
  KitPosition& p = kit.position;
  EPDMove* first = p.list_start;
  const int count = p.list_count;
  for (EPDMove* move = first; move < first + count; ++move) {
    p.list_current = move;
    EPDExecute(move);
    // The replies tried have been taken back, so the check test sees the position right after the
    // move.
    if (!HasLegalReply()) move->flags |= EPDIsActiveSideInCheck() ? kMoveMate : kMoveStalemate;
    EPDUnplayMove(move);
  }
}

int EPDMoveCount() { return kit.position.list_count; }

// The copy stays usable when the list is rebuilt. index must lie between 0 and EPDMoveCount() - 1.
const EPDMove* EPDFetchMove(int index) {
  static EPDMove copy;
  copy = kit.position.list_start[index];
  return &copy;
}

void EPDRefreshMoveFlags(EPDMove* move) {
  if (const EPDMove* same = EPDLocateMove(move)) move->flags = same->flags;
}
