/*
 * Tests move generation and the making and taking back of moves in two ways. Tree walks from
 * several positions check the generators against each other at each node, and compare the
 * incrementally updated position with one rebuilt from scratch after each move. Further tests pin
 * down the exact order in which moves are listed. The generators yield pseudo-legal moves, so
 * legality is found by making the move, looking at the mover's king and taking the move back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/position.h"
#include "support/board_fixture.h"

namespace {

using test_support::RebuiltFromScratch;
using test_support::SamePosition;

struct TreeCase {
  const char* fen;
  // Number of plies walked; the positions after the last ply still get the generator checks.
  int depth;
};

const TreeCase kTrees[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
};

std::vector<MoveWord> Generate(SearchBlock* block, int ply, Color side, bool evasions) {
  MoveWord list[kMaxMovesPerPosition];
  // Captures are written first and the quiet moves continue at the pointer returned, so together
  // they form the full pseudo-legal list. Evasions come from a generator of their own.
  MoveWord* end = evasions ? CollectEvasions(block, ply, side, list)
                           : CollectQuietMoves(block, ply, side, CollectCaptures(block, ply, side, list));
  return std::vector<MoveWord>(list, end);
}

bool LeavesKingSafe(SearchBlock* block, int ply, Color side, MoveWord m) {
  // The move is made and taken back with the same ply, move and side, so the caller finds the
  // block as it was.
  ApplyMove(block, ply, m, side);
  bool safe = !IsInCheck(block, side);
  RetractMove(block, ply, m, side);
  return safe;
}

// The man a move says it takes is the one on its target, or a pawn taken en passant.
void ExpectTakesWhatStands(const SearchBlock* block, int ply, MoveWord m) {
  // Black men have negative codes, so the sign is removed before comparing with the captured piece
  // in the move.
  const int code = block->position.board[MoveTo(m)];
  // A pawn that leaves its file for an empty square can only be taking en passant. For e5d6 with
  // target d6 the code there is 0, yet the move must name a pawn as captured.
  const bool en_passant = MovePiece(m) == pawn && code == 0 && FileOf(MoveTo(m)) != FileOf(MoveFrom(m)) &&
                          MoveTo(m) == block->plies.ply_state[ply].enpassant_target;
  ASSERT_EQ(MoveCaptured(m), en_passant ? pawn : (code < 0 ? -code : code)) << "move " << m;
}

struct TreeWalker {
  SearchBlock* block;
  // Positions in check and checking moves are counted so that the test can tell whether the trees
  // reached those branches at all.
  int nodes = 0, check_nodes = 0, checking_moves = 0;

  // The fatal assertions in here leave only this method, so Walk has to ask for a failure after
  // calling it.
  void CheckGenerators(int ply, Color side) {
    std::vector<MoveWord> all = Generate(block, ply, side, false);
    std::set<MoveWord> unique(all.begin(), all.end());
    ASSERT_EQ(unique.size(), all.size()) << "duplicate pseudo-legal move";
    for (MoveWord m : all) ExpectTakesWhatStands(block, ply, m);
    // The reference set: pseudo-legal moves that do not leave the mover's king in check.
    std::set<MoveWord> legal;
    for (MoveWord m : all)
      if (LeavesKingSafe(block, ply, side, m)) {
        legal.insert(m);
      }

    if (IsInCheck(block, side)) {
      check_nodes++;
      std::vector<MoveWord> evasions = Generate(block, ply, side, true);
      std::set<MoveWord> evasion_set(evasions.begin(), evasions.end());
      ASSERT_EQ(evasion_set.size(), evasions.size()) << "duplicate evasion";
      for (MoveWord m : evasions) ExpectTakesWhatStands(block, ply, m);
      std::set<MoveWord> legal_evasions;
      for (MoveWord m : evasions) {
        // Evasions must be a subset of the pseudo-legal moves and, once filtered for king safety,
        // give exactly the legal ones. The generator may therefore list a move that fails the
        // filter, but may not miss a legal one.
        ASSERT_TRUE(unique.count(m)) << "evasion not pseudo-legal: " << m;
        if (LeavesKingSafe(block, ply, side, m)) legal_evasions.insert(m);
      }
      ASSERT_EQ(legal_evasions, legal);
      // Checking moves are tested only when the side to move is not itself in check.
      return;
    }

    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = CollectCheckingMoves(block, side, list);
    std::set<MoveWord> checks(list, end);
    ASSERT_EQ(checks.size(), static_cast<size_t>(end - list)) << "duplicate checking move";
    for (MoveWord m : checks) ExpectTakesWhatStands(block, ply, m);
    for (MoveWord m : checks) {
      ASSERT_TRUE(unique.count(m)) << "checking move not pseudo-legal: " << m;
      // The list is confined to quiet moves; a capture that gives check does not belong in it.
      ASSERT_EQ(MoveCaptured(m), 0);
      ApplyMove(block, ply, m, side);
      ASSERT_TRUE(IsInCheck(block, side ^ 1)) << "move does not give check: " << m;
      RetractMove(block, ply, m, side);
    }
    checking_moves += static_cast<int>(checks.size());
    // Every plain quiet check (no king move, castling, double step or promotion) is generated.
    for (MoveWord m : all) {
      // A double step covers two ranks of 8 squares, so the distance is 16 for White and -16 for
      // Black. Castling is a king move and drops out with those, so the list need not contain
      // checks of these kinds. Legality is not tested here: a check that exposes the mover's own
      // king is demanded as well.
      int distance = MoveTo(m) - MoveFrom(m);
      if (MoveCaptured(m) || MovePromote(m) || MovePiece(m) == king) continue;
      if (MovePiece(m) == pawn && (distance == 16 || distance == -16)) continue;
      ApplyMove(block, ply, m, side);
      bool gives_check = IsInCheck(block, side ^ 1);
      RetractMove(block, ply, m, side);
      if (gives_check) {
        ASSERT_TRUE(checks.count(m)) << "missing checking move " << m;
      }
    }
  }

  void Walk(int ply, int depth, Color side) {
    nodes++;
    CheckGenerators(ply, side);
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<MoveWord> moves = Generate(block, ply, side, false);
    for (MoveWord m : moves) {
      // Snapshots for comparison after the move is taken back. The ply state is copied too, since
      // making a move must put the new state at ply + 1 and leave this one alone.
      Position before = block->position;
      PlyState state_before = block->plies.ply_state[ply];
      int counts[2] = {block->repetition.repetition_count[0], block->repetition.repetition_count[1]};
      ApplyMove(block, ply, m, side);
      // The rebuild uses ply + 1, where the rights and target after the move are found.
      ASSERT_TRUE(SamePosition(block->position, RebuiltFromScratch(block, ply + 1)))
          << "incremental state differs after move " << m;
      // Making a move adds one entry to the mover's repetition count; taking it back must bring
      // both sides' counts to their old values.
      ASSERT_EQ(block->repetition.repetition_count[side], counts[side] + 1);
      // Moves that leave the king in check are made, compared and taken back as well, but the walk
      // does not go deeper from them.
      if (!IsInCheck(block, side)) {
        if (depth > 1) Walk(ply + 1, depth - 1, side ^ 1);
        else CheckGenerators(ply + 1, side ^ 1);
      }
      // Stops before the move is taken back, so the block is left as it was at the failure, and
      // the callers up the tree return in the same way.
      if (::testing::Test::HasFatalFailure()) return;
      RetractMove(block, ply, m, side);
      ASSERT_TRUE(SamePosition(block->position, before)) << "take back did not restore after move " << m;
      ASSERT_EQ(std::memcmp(&block->plies.ply_state[ply], &state_before, sizeof state_before), 0);
      ASSERT_EQ(block->repetition.repetition_count[0], counts[0]);
      ASSERT_EQ(block->repetition.repetition_count[1], counts[1]);
    }
  }
};

TEST(MakeAndGenerators, TreeWalkKeepsStateConsistent) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  int check_nodes = 0, checking_moves = 0;
  for (const TreeCase& c : kTrees) {
    SCOPED_TRACE(c.fen);
    Color side = test_support::SetUpFen(c.fen, block);
    TreeWalker walker{block};
    walker.Walk(1, c.depth, side);
    // A failed tree leaves the block in the middle of a line, so the remaining trees are not
    // walked.
    if (HasFatalFailure()) return;
    check_nodes += walker.check_nodes;
    checking_moves += walker.checking_moves;
  }
  // The trees must really exercise the evasion and checking-move paths.
  EXPECT_GT(check_nodes, 4000);
  EXPECT_GT(checking_moves, 50000);
}

std::string Coordinates(MoveWord m) {
  std::string s;
  s += static_cast<char>('a' + FileOf(MoveFrom(m)));
  s += static_cast<char>('1' + RankOf(MoveFrom(m)));
  s += static_cast<char>('a' + FileOf(MoveTo(m)));
  s += static_cast<char>('1' + RankOf(MoveTo(m)));
  // Promotion codes run from 2 for a knight to 5 for a queen, so code 2 picks 'n' and code 5 picks
  // 'q'. The '?' fills the place of code 1, the pawn.
  if (MovePromote(m)) s += "?nbrq"[MovePromote(m) - 1];
  return s;
}

std::vector<std::string> Texts(const std::vector<MoveWord>& moves) {
  std::vector<std::string> texts;
  for (MoveWord m : moves) texts.push_back(Coordinates(m));
  return texts;
}

using Moves = std::vector<std::string>;

TEST(MoveGenerators, OrderInStartPosition) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  test_support::SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", block);
  MoveWord list[kMaxMovesPerPosition];
  // Getting the start of the list back means that nothing was written.
  EXPECT_EQ(CollectCaptures(block, 0, white, list), list);
  std::vector<MoveWord> quiet(list, CollectQuietMoves(block, 0, white, list));
  // Knight moves come first, then double steps, then single steps. White's pawns are taken from
  // the h-file to the a-file, so a changed scan direction shows up here.
  EXPECT_EQ(Texts(quiet), (Moves{"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4",
                                 "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"}));
  std::vector<MoveWord> black_quiet(list, CollectQuietMoves(block, 0, black, list));
  // Black's moves are generated from the same position although White is to move. Its scan runs
  // the other way: after the four knight moves, index 4 is the first pawn move and starts on the
  // a-file.
  EXPECT_EQ(Texts(black_quiet)[0], "b8a6");
  EXPECT_EQ(Texts(black_quiet)[4], "a7a5");
}

struct OrderCase {
  const char* name;
  const char* fen;
  int generator;  // 0 captures, 1 quiet, 2 evasions, 3 checking moves
  Moves expected;
};

// Promotions are divided between generators: those to a queen are listed as captures, even the
// plain push b7b8q, and the lesser ones as quiet moves, even when they take the rook on a8. For
// castling, the squares the king stands on, crosses and reaches matter: a rook on b8 hitting b1
// does not prevent e1c1, while one on f8 hitting f1 rules out e1g1.
const OrderCase kOrderCases[] = {
    {"push and capture promotion", "r3k3/1P6/8/8/8/8/8/4K3 w - -", 0, {"b7b8q", "b7a8q"}},
    {"under-promotions", "r3k3/1P6/8/8/8/8/8/4K3 w - -", 1,
     {"e1f2", "e1e2", "e1d2", "e1f1", "e1d1", "b7b8r", "b7b8b", "b7b8n", "b7a8r", "b7a8b", "b7a8n"}},
    {"rook check on e2", "4k3/8/8/8/8/8/4r3/4K3 w - -", 2, {"e1e2", "e1f1", "e1d1"}},
    {"direct and discovered checks", "4k3/8/3P4/3N4/8/8/R7/3QKB2 w - -", 3,
     {"d5c7", "d5f6", "f1b5", "a2a8", "a2e2", "d1h5", "d1a4", "d1e2", "d6d7"}},
    {"en passant capture", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0, {"e5d6"}},
    {"double check allows king moves only", "4r1k1/8/8/8/8/5n2/8/4K3 w - -", 2, {"e1f2", "e1f1", "e1d1"}},
    {"pinned men never evade", "4r1k1/8/8/8/8/7R/8/r1B1K3 w - -", 2, {"e1f2", "e1d2", "e1f1", "e1d1", "h3e3"}},
    {"castling both sides", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 1, {"e1g1", "e1c1"}},
    {"castling rights without the king at home", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", 1, {}},
    {"castling right without its rook", "4k3/8/8/8/8/8/8/4K2R w KQ -", 1, {"e1g1"}},
    {"castling queen side with attacked b1", "1r2k3/8/8/8/8/8/8/R3K3 w Q -", 1, {"e1c1"}},
    {"no castling through check", "4kr2/8/8/8/8/8/8/R3K2R w KQ -", 1, {"e1c1"}},
    {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ -", 1, {}},
};

TEST(MoveGenerators, OrderAndContentCases) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  for (const OrderCase& c : kOrderCases) {
    // Some of the positions are ones a game cannot reach.
    Color side = test_support::SetUpFen(c.fen, block, test_support::FenChecks::kUnchecked);
    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = c.generator == 0   ? CollectCaptures(block, 0, side, list)
                    : c.generator == 1 ? CollectQuietMoves(block, 0, side, list)
                    : c.generator == 2 ? CollectEvasions(block, 0, side, list)
                                       : CollectCheckingMoves(block, side, list);
    Moves texts = Texts(std::vector<MoveWord>(list, end));
    // The case name has an effect: if it contains "castl", the list is reduced to the two white
    // castling moves before comparing, so the expected list can leave out the ordinary king and
    // rook moves. Renaming such a case would compare the full list.
    if (c.generator == 1 && std::string(c.name).find("castl") != std::string::npos) {
      Moves castles;
      for (const std::string& t : texts)
        if (t == "e1g1" || t == "e1c1") castles.push_back(t);
      texts = castles;
    }
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

TEST(MoveGenerators, EnPassantCarriesPawnAndEmptyTarget) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  test_support::SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6", block);
  MoveWord list[kMaxMovesPerPosition];
  ASSERT_EQ(CollectCaptures(block, 0, white, list) - list, 1);
  // The captured pawn stands on d5 and not on the target square, so the move has to say pawn while
  // d6 is empty. Code that reads the captured man from the target square would find nothing.
  EXPECT_EQ(MoveCaptured(list[0]), pawn);
  EXPECT_EQ(block->position.board[MoveTo(list[0])], 0);
  // The same men without a target: the pawns on d5 and e5 stand side by side and neither can take,
  // so the list stays empty.
  test_support::SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - -", block);
  EXPECT_EQ(CollectCaptures(block, 0, white, list), list);
}

}  // namespace
