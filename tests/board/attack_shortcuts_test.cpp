// The quick ways of the attack tests must agree with the plain ones on every move of many
// positions: the exchange count against a plain count of the same rules, the sure loss and the
// sure gain against the count's sign, the attack test against one that walks the lines, and the
// set of pinned men against the pin test of each man.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/position.h"

namespace {

// The exchange count as written out step by step, without any short cut.
int PlainStaticExchange(const Position& p, Square from, Square to, Color side) {
  const Bitboard occupied = Occupied(p);
  Bitboard attackers = (pawn_attacks[black][to] & p.bitboards[white][pawn]) |
                       (pawn_attacks[white][to] & p.bitboards[black][pawn]) |
                       (knight_attacks[to] & (p.bitboards[white][knight] | p.bitboards[black][knight])) |
                       (BishopAttacks(to, occupied) & p.bishops_queens) |
                       (RookAttacks(to, occupied) & p.rooks_queens) |
                       (king_attacks[to] & (p.bitboards[white][king] | p.bitboards[black][king]));
  int swap[32];
  swap[0] = exchange_values[p.board[to] < 0 ? -p.board[to] : p.board[to]];
  const int mover = p.board[from] < 0 ? -p.board[from] : p.board[from];
  int at_risk = exchange_values[mover];
  Bitboard occ = occupied & ~(Bitboard{1} << from);
  if (mover == pawn || mover == bishop || mover == queen) attackers |= BishopAttacks(to, occ) & p.bishops_queens;
  if (mover == pawn || mover == rook || mover == queen) attackers |= RookAttacks(to, occ) & p.rooks_queens;
  attackers &= occ;
  Color c = side ^ 1;
  int n = 1;
  while (attackers && n < 32) {
    int type = pawn;
    Bitboard candidates = 0;
    for (; type <= king; type++)
      if ((candidates = attackers & p.bitboards[c][type])) break;
    if (!candidates) break;
    occ &= ~(Bitboard{1} << __builtin_ctzll(candidates));
    if (type == pawn || type == bishop || type == queen) attackers |= BishopAttacks(to, occ) & p.bishops_queens;
    if (type == rook || type == queen) attackers |= RookAttacks(to, occ) & p.rooks_queens;
    attackers &= occ;
    swap[n] = at_risk - swap[n - 1];
    at_risk = exchange_values[type];
    n++;
    c ^= 1;
  }
  for (int i = n - 1; i > 0; i--) swap[i - 1] = std::min(swap[i - 1], -swap[i]);
  return swap[0];
}

// Every man of colour that reaches s, found by walking each line square by square.
bool PlainAttackTest(const Position& p, Square s, Color colour) {
  const Bitboard* men = p.bitboards[colour];
  if ((pawn_attacks[colour ^ 1][s] & men[pawn]) || (knight_attacks[s] & men[knight]) ||
      (king_attacks[s] & men[king]))
    return true;
  const Bitboard occupied = Occupied(p);
  return (SlowBishopAttacks(s, occupied) & p.bishops_queens & men[0]) ||
         (SlowRookAttacks(s, occupied) & p.rooks_queens & men[0]);
}

struct Counts {
  long moves = 0, sure_losses = 0, sure_gains = 0, pins = 0;
};

void CheckPosition(SearchBlock* block, int ply, Color side, Counts& counts) {
  const Position& p = block->position;
  for (Square s = 0; s < 64; s++)
    for (Color colour = black; colour <= white; colour++)
      ASSERT_EQ(IsSquareAttacked(p, s, colour) != 0, PlainAttackTest(p, s, colour)) << "square " << s;
  for (Color colour = black; colour <= white; colour++) {
    const Bitboard pinned = PinnedMen(p, colour);
    for (Square s = 0; s < 64; s++) {
      const bool own = (p.bitboards[colour][0] >> s) & 1;
      ASSERT_EQ((pinned >> s) & 1, own ? static_cast<Bitboard>(IsPinnedToKing(block, colour, s)) : 0)
          << "square " << s << " colour " << colour;
    }
    counts.pins += __builtin_popcountll(pinned);
  }
  MoveWord* start = block->moves.move_pool + block->moves.move_list_end[ply - 1];
  MoveWord* end = CollectCaptures(block, ply, side, start);
  end = CollectQuietMoves(block, ply, side, end);
  for (MoveWord* m = start; m < end; m++) {
    const MoveWord move = *m;
    if (MoveCaptured(move) == king) continue;
    counts.moves++;
    const Square from = MoveFrom(move), to = MoveTo(move);
    const int exchange = ComputeStaticExchange(block, from, to, side);
    ASSERT_EQ(exchange, PlainStaticExchange(p, from, to, side)) << "move " << move;
    if (ExchangeSurelyLoses(p, from, to, side)) {
      counts.sure_losses++;
      ASSERT_LT(exchange, 0) << "move " << move;
    }
    if (MoveCaptured(move) && CaptureCannotLose(p, move)) {
      counts.sure_gains++;
      ASSERT_GE(exchange, 0) << "move " << move;
    }
  }
}

// Every position of the tree below the block's position to depth, the root included.
void Walk(SearchBlock* block, int ply, int depth, Color side, Counts& counts) {
  CheckPosition(block, ply, side, counts);
  if (::testing::Test::HasFatalFailure() || depth == 0) return;
  MoveWord* start = block->moves.move_pool + block->moves.move_list_end[ply - 1];
  MoveWord* end = CollectCaptures(block, ply, side, start);
  end = CollectQuietMoves(block, ply, side, end);
  block->moves.move_list_end[ply] = static_cast<int>(end - block->moves.move_pool);
  for (MoveWord* m = start; m < end; m++) {
    if (MoveCaptured(*m) == king) continue;
    ApplyMove(block, ply, *m, side);
    if (!IsInCheck(block, side)) Walk(block, ply + 1, depth - 1, side ^ 1, counts);
    RetractMove(block, ply, *m, side);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(AttackShortcuts, AgreeWithThePlainTestsOnEveryMove) {
  InitializeBoardTables();
  const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "r4rk1/1b1nqpp1/pp2p2p/7n/P1BP4/2N2N2/1P2QPPP/2R2RK1 w - -",
      "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -",
      "1QqQqQ2/1qQq1qb1/2B1NbR1/3Q2N1/Q2Qq3/6qq/nR1K1BQn/k1qQr2r b - -",
  };
  Counts counts;
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    SearchBlock* block = RootBlock();
    const Color side = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
    Walk(block, 1, 2, side, counts);
    if (HasFatalFailure()) return;
  }
  // Each quick answer was given often enough to mean something.
  EXPECT_GT(counts.moves, 100000);
  EXPECT_GT(counts.sure_losses, 1000);
  EXPECT_GT(counts.sure_gains, 1000);
  EXPECT_GT(counts.pins, 1000);
}

}  // namespace
