/*
 * Checks the mate and stalemate test and the audit that compares a position's redundant fields
 * with each other. Positions come from FEN text or from moves played on the root block, and the
 * audit's printed report is captured from standard output. A sound position must pass without
 * printing a word; a start position with one damaged field must fail and name the fault. Engine
 * state is shared between tests, so it is reset before each test and again before each damaged
 * position.
 */
#include <gtest/gtest.h>
#include <regex.h>

#include <cstdio>
#include <functional>
#include <string>

#include "board/board.h"
#include "search/records.h"
#include "driver/state.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

using test_support::OutputOf;
using test_support::ResetEngineState;
using test_support::SetUpFen;

class AuditTest : public testing::Test {
 protected:
  void SetUp() override { ResetEngineState(); }
};

// The report matches pattern, a POSIX extended expression (where '.' also matches a newline).
bool Matches(const std::string& text, const char* pattern) {
  regex_t expression;
  // A pattern that does not compile counts as no match, so a typing error in a pattern fails the
  // test instead of passing unnoticed. Nothing was allocated in that case, so regfree is called
  // only after a successful compile.
  if (regcomp(&expression, pattern, REG_EXTENDED | REG_NOSUB) != 0) return false;
  // The search is not anchored: the pattern may match anywhere in the report, and text before or
  // after it is ignored.
  const bool found = regexec(&expression, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&expression);
  return found;
}

TEST_F(AuditTest, MateStalemateOrMoves) {
  struct Case {
    const char* fen;
    // 0 when the side to move has a legal move, 1 for stalemate, 2 for mate.
    int expected;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
      // Fool's mate: 1. f3 e5 2. g4 Qh4#.
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 2},
      // Lone king, not in check, no square to go to.
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1},
      // In check but the king can step away.
      {"7k/8/8/8/8/8/8/K6R b - -", 0},
      // Back-rank mate.
      {"6k1/5ppp/8/8/8/8/8/K2R4 b - -", 0},
      {"3R2k1/5ppp/8/8/8/8/8/K7 b - -", 2},
      // Only the en-passant capture saves Black from stalemate.
      {"7k/5K2/6P1/8/pP6/B7/8/8 b - b3", 0},
      {"7k/5K2/6P1/8/pP6/B7/8/8 b - -", 1},
  };
  // In the last two rows the black king has no square and the bishop on a3 blocks the pawn on a4.
  // With target b3 the pawn can take b4 en passant, giving 0; without it no move is left, giving
  // 1.
  for (const Case& c : cases) {
    const Color side = SetUpFen(c.fen);
    EXPECT_EQ(DetectMateOrStalemate(RootBlock(), side), c.expected) << c.fen;
  }
}

TEST_F(AuditTest, FoolsMatePlayedAsGameMoves) {
  SearchBlock* block = RootBlock();
  const MoveWord moves[] = {MakeMoveWord(F2, F3, pawn), MakeMoveWord(E7, E5, pawn), MakeMoveWord(G2, G4, pawn),
                            MakeMoveWord(D8, H4, queen)};
  Color side = white;
  for (MoveWord move : moves) {
    EXPECT_EQ(DetectMateOrStalemate(block, side), 0);
    ApplyGameMove(block, move, side);
    side ^= 1;
  }
  EXPECT_EQ(DetectMateOrStalemate(block, white), 2);
  // The side is an argument and not part of the position, so the same board is mate for White and
  // still has moves for Black.
  EXPECT_EQ(DetectMateOrStalemate(block, black), 0);
}

// Ten queens and five more men, spread for the most moves that the set-up checks allow.
TEST_F(AuditTest, MateTestCopesWithCrowdedPositions) {
  game.side_to_move = SetUpFen("k2QBR2/Q5Q1/4Q3/7Q/1Q6/4Q1Q1/1KQ5/R4QNB b - -");
  // With no castling rights the writer puts " -" in that field, hence the two spaces after the
  // side.
  EXPECT_EQ(test_support::PositionText(), "k2QBR2/Q5Q1/4Q3/7Q/1Q6/4Q1Q1/1KQ5/R4QNB b  - -");
  SearchBlock* block = RootBlock();
  // The generators below are called for ply 1, so the castling rights and en-passant target of ply
  // 0 have to be there first.
  block->plies.ply_state[1] = block->plies.ply_state[0];
  MoveWord* end = CollectCaptures(block, 1, white, block->moves.move_pool);
  // Quiet moves are appended where the captures ended, so the distance from the pool's start is
  // the total of both.
  end = CollectQuietMoves(block, 1, white, end);
  EXPECT_GT(end - block->moves.move_pool, 200);
  // More than 200 moves exist for White here, and the mate test has to get through them without
  // losing its way.
  EXPECT_EQ(DetectMateOrStalemate(block, white), 0);
}

TEST_F(AuditTest, SoundPositionsPassSilently) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "k2QBR2/Q5Q1/4Q3/7Q/1Q6/4Q1Q1/1KQ5/R4QNB b - -",
  };
  for (const char* fen : fens) {
    SetUpFen(fen);
    bool sound = false;
    EXPECT_EQ(OutputOf([&] {
                // The second audit runs only if the first one passed, so sound ends up true only
                // when both did. The move is merely data for the report: e2e4 is passed even for
                // positions with nothing on e2.
                sound = AuditPosition(RootBlock(), "Main(1)", 0) &&
                        AuditPosition(RootBlock(), "Main(2)", MakeMoveWord(E2, E4, pawn));
              }),
              "")
        << fen;
    EXPECT_TRUE(sound) << fen;
  }
  // Also after game moves have been made and taken back incrementally.
  ResetEngineState();
  ApplyGameMove(RootBlock(), MakeMoveWord(E2, E4, pawn), white);
  ApplyGameMove(RootBlock(), MakeMoveWord(D7, D5, pawn), black);
  // A capture changes the most fields at once: Black is left with 7 pawns and the total drops from
  // 32 to 31, and bitboards, counts and both keys must all agree with that.
  ApplyGameMove(RootBlock(), MakeMoveWord(E4, D5, pawn, pawn), white);
  bool sound = false;
  EXPECT_EQ(OutputOf([&] { sound = AuditPosition(RootBlock(), "Main(1)", MakeMoveWord(E4, D5, pawn, pawn)); }), "");
  EXPECT_TRUE(sound);
}

// The report of the audit of a start position that corrupt damaged; the audit must fail.
std::string FailedAuditReport(const std::function<void(Position&)>& corrupt) {
  // Removes the damage left by the previous case, so that each report shows one fault and its
  // consequences.
  ResetEngineState();
  corrupt(RootBlock()->position);
  // Starts as true so that the expectation below can hold only if the audit ran and returned
  // false.
  bool sound = true;
  const std::string report = OutputOf([&] { sound = AuditPosition(RootBlock(), "Main(2)", MakeMoveWord(G1, F3, knight)); });
  EXPECT_FALSE(sound);
  return report;
}

TEST_F(AuditTest, CorruptedFieldsAreReportedAndFailTheAudit) {
  struct Case {
    const char* name;
    std::function<void(Position&)> corrupt;
    // Brackets are escaped because the text is a regular expression. One damaged field can cause
    // several messages, expected in this order: clearing board[E2], square 12, loses a white pawn
    // (code 1), and as a pawn counts in both keys, both are reported as well. Codes of black men
    // are negative, so -2 on e4, square 28, is a black knight.
    const char* pattern;
  } cases[] = {
      {"occupied", [](Position& p) { p.bitboards[white][0] ^= Bitboard{1} << E4; },
       "ERROR white occupied squares is bad!\n"
       "- - - - - - - -     - - - - - - - - \n"},
      {"bishops_queens", [](Position& p) { p.bishops_queens = 0; }, "ERROR bishops_queens is bad!\n"},
      {"rooks_queens", [](Position& p) { p.rooks_queens |= Bitboard{1} << E4; }, "ERROR rooks_queens is bad!\n"},
      {"two on a square", [](Position& p) { p.bitboards[white][knight] |= Bitboard{1} << E2; },
       "ERROR two pieces on same square\n"},
      {"material", [](Position& p) { p.material_evaluation = 5; },
       "ERROR  material_evaluation is wrong, good=0, bad=5\n"},
      {"pieces", [](Position& p) { p.material_counts[black][0] = 30; },
       "ERROR  black pieces is wrong, good=31, bad=30\n"},
      {"pawns", [](Position& p) { p.material_counts[white][pawn] = 7; },
       "ERROR  white pawns is wrong, good=8, bad=7\n"},
      {"total", [](Position& p) { p.TotalAllPieces = 31; }, "ERROR!  TotalAllPieces is wrong, correct=32  bad=31\n"},
      {"board of a piece", [](Position& p) { p.board[E2] = 0; },
       "ERROR!  board\\[12\\]=0, should be 1\n.*ERROR!  hash_key is bad.\n.*ERROR!  pawn_hash_key is bad.\n"},
      {"board of an empty square", [](Position& p) { p.board[E4] = -2; },
       "ERROR!  bitboards/board\\[28\\] don't agree!\nERROR!  board\\[28\\]=-2, should be 0\n"},
      {"hash key", [](Position& p) { p.hash_key ^= 1; }, "ERROR!  hash_key is bad.\n"},
      {"pawn hash key", [](Position& p) { p.pawn_hash_key ^= 1; }, "ERROR!  pawn_hash_key is bad.\n"},
  };
  for (const Case& c : cases) {
    const std::string report = FailedAuditReport(c.corrupt);
    EXPECT_TRUE(Matches(report, c.pattern)) << c.name << ":\n" << report;
  }
  // The report after the faults.
  const std::string report = FailedAuditReport([](Position& p) { p.hash_key ^= 1; });
  // The move handed to the audit is g1f3, which shows up as piece 2 from square 6 to square 21.
  // The bars and plus signs of the board drawing are escaped, and ".*" skips the ranks below the
  // eighth.
  EXPECT_TRUE(Matches(report,
              "ERROR!  hash_key is bad.\nprocessor id: cpu-0\ncurrent move:\n"
              "move=  piece=2, from=6, to=21, captured=0, promote=0\n\n"
              "       \\+---\\+---\\+---\\+---\\+---\\+---\\+---\\+---\\+\n"
              "    8  \\|<R>\\|<N>\\|<B>\\|<Q>\\|<K>\\|<B>\\|<N>\\|<R>\\|\n"
              ".*called from Main\\(2\\), ply=0\nnode=0\nactive path:\n"))
      << report;
}


}  // namespace
