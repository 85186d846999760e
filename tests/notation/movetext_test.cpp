#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "notation/emit.h"
#include "notation/movetext.h"
#include "support/position.h"
#include "support/board_fixture.h"

namespace {

std::vector<MoveWord> LegalMoves(SearchBlock* block, Color side) {
  MoveWord list[kMaxMovesPerPosition];
  block->plies.ply_state[1] = block->plies.ply_state[0];
  MoveWord* end = CollectCaptures(block, 0, side, list);
  end = CollectQuietMoves(block, 0, side, end);
  std::vector<MoveWord> legal;
  for (MoveWord* m = list; m < end; m++) {
    ApplyMove(block, 0, *m, side);
    if (!IsInCheck(block, side)) legal.push_back(*m);
    RetractMove(block, 0, *m, side);
  }
  return legal;
}

std::string SquareText(Square s) { return {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))}; }

// Independent SAN writer after the PGN standard: disambiguate by file, then rank, then both,
// among the legal moves; "+" for check, "#" for mate.
std::string ReferenceSan(SearchBlock* block, MoveWord move, Color side) {
  std::string san;
  Square from = MoveFrom(move), to = MoveTo(move);
  PieceType piece = MovePiece(move);
  if (piece == king && (to - from == 2 || from - to == 2)) {
    san = FileOf(to) == 2 ? "O-O-O" : "O-O";
  } else if (piece == pawn) {
    if (MoveCaptured(move)) san = std::string(1, static_cast<char>('a' + FileOf(from))) + "x";
    san += SquareText(to);
    if (MovePromote(move)) san += std::string("=") + " PNBRQK"[MovePromote(move)];
  } else {
    bool rivals = false, same_file = false, same_rank = false;
    for (MoveWord other : LegalMoves(block, side)) {
      if (other == move || MovePiece(other) != piece || MoveTo(other) != to) continue;
      rivals = true;
      if (FileOf(MoveFrom(other)) == FileOf(from)) same_file = true;
      if (RankOf(MoveFrom(other)) == RankOf(from)) same_rank = true;
    }
    san = std::string(1, " PNBRQK"[piece]);
    if (rivals) {
      if (!same_file)
        san += static_cast<char>('a' + FileOf(from));
      else if (!same_rank)
        san += static_cast<char>('1' + RankOf(from));
      else
        san += SquareText(from);
    }
    if (MoveCaptured(move)) san += "x";
    san += SquareText(to);
  }
  ApplyMove(block, 0, move, side);
  bool check = IsInCheck(block, side ^ 1);
  bool any_reply = false;
  if (check) {
    // Replies are generated at ply 1 (the state after the move) and made at ply 1.
    MoveWord list[kMaxMovesPerPosition];
    MoveWord* end = CollectCaptures(block, 1, side ^ 1, list);
    end = CollectQuietMoves(block, 1, side ^ 1, end);
    for (MoveWord* m = list; m < end && !any_reply; m++) {
      ApplyMove(block, 1, *m, side ^ 1);
      if (!IsInCheck(block, side ^ 1)) any_reply = true;
      RetractMove(block, 1, *m, side ^ 1);
    }
  }
  RetractMove(block, 0, move, side);
  if (check) san += any_reply ? "+" : "#";
  return san;
}

std::string CoordinateText(MoveWord move) {
  std::string text = SquareText(MoveFrom(move)) + SquareText(MoveTo(move));
  if (MovePromote(move)) text += "?pnbrqk"[MovePromote(move)];
  return text;
}

// Reads text the way a caller does: a writable copy, messages on or off.
MoveWord Parse(SearchBlock* block, const std::string& text, Color side, int silent = 1, int use_prepared = 0) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, "%s", text.c_str());
  return ParseMoveText(block, buffer, 0, side, silent, use_prepared);
}

// Some of them cannot arise in a game (the side not to move in check): their move lists still
// have text.
const char* const kRoundTripPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    // Knights g1 and d2 reach f3; knights b3 and b5 reach d4; queens a1, c1, a3 reach b2.
    "4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -",
    // Rooks on one file and one rank; a pinned knight that must not force disambiguation.
    "3rk3/8/8/R6R/8/8/4N3/R3K1Nr w - -",
    "4k3/8/8/8/8/8/4n3/r3K1n1 b - -",
    // Promotions with and without capture, under-promotions, checks and mates by promotion.
    "1n1rk3/2P1P3/8/8/8/8/1p4p1/R1N1K2N w - -",
    "r3k1n1/6P1/8/8/8/8/1p1p4/R1R1K3 b - -",
    // En passant, also giving check and also illegal by a discovered rank attack.
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",
    "8/8/8/K2pP2r/8/8/8/7k w - d6",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    // Castling both ways, castling that mates, rook mates, double check.
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    "8/8/8/8/8/8/5PPP/3k1K1R w K -",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
    "3k4/8/8/8/3N4/8/8/3RK3 w - -",
    "4rkr1/4p1p1/8/8/8/8/8/4K2R w K -",
};

// Every legal move: writes the PGN form, reads back to the same move from SAN, the long form
// and coordinates, and leaves the position as it was.
TEST(MoveText, RoundTripOverEveryLegalMove) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  int checked = 0;
  for (const char* fen : kRoundTripPositions) {
    Color side = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
    const Position before = block->position;
    const PlyState state = block->plies.ply_state[0];
    std::vector<MoveWord> moves = LegalMoves(block, side);
    ASSERT_FALSE(moves.empty()) << fen;
    for (MoveWord move : moves) {
      long_notation = 0;
      std::string san = FormatMoveText(block, move, 0, side);
      EXPECT_EQ(san, ReferenceSan(block, move, side)) << fen << " " << CoordinateText(move);
      EXPECT_EQ(Parse(block, san, side), move) << fen << " " << san;
      EXPECT_EQ(Parse(block, CoordinateText(move), side), move) << fen << " " << CoordinateText(move);
      long_notation = 1;
      std::string long_form = FormatMoveText(block, move, 0, side);
      if (long_form.size() == 5 && (long_form[4] == '+' || long_form[4] == '#')) {
        // A pawn move written like coordinates: the reader takes a fifth character for a
        // promotion letter, so only the text without its mark reads.
        EXPECT_EQ(Parse(block, long_form, side), 0u) << fen << " " << long_form;
        long_form.pop_back();
      }
      EXPECT_EQ(Parse(block, long_form, side), move) << fen << " " << long_form;
      long_notation = 0;
      EXPECT_TRUE(test_support::SamePosition(block->position, before)) << fen << " " << san;
      EXPECT_EQ(memcmp(&block->plies.ply_state[0], &state, sizeof state), 0) << fen << " " << san;
      checked++;
    }
  }
  EXPECT_GT(checked, 300);
}

struct FormatCase {
  const char* fen;
  const char* coordinates;
  int long_setting;
  const char* text;
};

TEST(MoveText, WrittenForms) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  const FormatCase cases[] = {
      {"4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -", "g1f3", 0, "Ngf3"},
      {"4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -", "b3d4", 0, "N3d4"},
      {"4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -", "a1b2", 0, "Qa1b2"},
      {"4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -", "c1b2", 0, "Qcb2"},
      {"4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -", "a3b2", 0, "Q3b2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, "exd6"},
      {"3qk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", 0, "exd8=Q+"},
      {"3q1k2/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", 0, "e8=Q+"},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K -", "e1g1", 0, "O-O#"},
      {"6rk/5ppp/8/8/8/8/8/4K2R w K -", "e1g1", 0, "O-O"},
      {"8/8/8/8/8/8/8/R3K2k w Q -", "e1c1", 0, "O-O-O+"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", 1, "Ng1f3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", 1, "e2e4"},
      {"3qk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", 1, "e7xd8=N"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 1, "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", 1, "O-O-O"},
      {"3rk3/8/8/8/8/8/8/3RK3 w - -", "d1d8", 1, "Rd1xd8+"},
  };
  for (const FormatCase& c : cases) {
    Color side = test_support::SetUpFen(c.fen, block, test_support::FenChecks::kUnchecked);
    MoveWord move = Parse(block, c.coordinates, side);
    ASSERT_NE(move, 0u) << c.fen << " " << c.coordinates;
    long_notation = c.long_setting;
    EXPECT_STREQ(FormatMoveText(block, move, 0, side), c.text) << c.fen;
    long_notation = 0;
  }
  Color side = test_support::SetUpFen(kRoundTripPositions[0], block, test_support::FenChecks::kUnchecked);
  EXPECT_STREQ(FormatMoveText(block, 0, 0, side), "null");
}

// Messages of the reader go to the log whatever the mask: capture them there.
class ReadMessages {
 public:
  ReadMessages() {
    strcpy(path_, "/tmp/morvik_movetext_XXXXXX");
    close(mkstemp(path_));
    saved_log_ = console_log_stream;
    saved_mask_ = verbosity_mask;
    console_log_stream = fopen(path_, "w+");
    verbosity_mask = 0;  // keeps the test output clean; the log still gets every message
  }
  ~ReadMessages() {
    fclose(console_log_stream);
    console_log_stream = saved_log_;
    verbosity_mask = saved_mask_;
    unlink(path_);
  }
  std::string Take() {
    std::string text;
    rewind(console_log_stream);
    int ch;
    while ((ch = fgetc(console_log_stream)) != EOF) text += static_cast<char>(ch);
    fclose(console_log_stream);
    console_log_stream = fopen(path_, "w+");
    return text;
  }

 private:
  char path_[64];
  FILE* saved_log_;
  uint32_t saved_mask_;
};

struct ReadCase {
  const char* fen;
  const char* text;
  const char* move;     // coordinates of the move read, or "" for none
  const char* message;  // the reader's message, "" for none
};

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char kOpenBishop[] = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
const char kCastles[] = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
const char kCastlesBlack[] = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
const char kPromotion[] = "3qk3/4P3/8/8/8/8/8/K7 w - -";
const char kKnights[] = "4k3/8/8/1N6/8/QN6/3N4/Q1Q1K1N1 w - -";

TEST(MoveText, ReadForms) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  const ReadCase cases[] = {
      // One pawn push in all its forms.
      {kStart, "e4", "e2e4", ""},
      {kStart, "e2e4", "e2e4", ""},
      {kStart, "e2-e4", "e2e4", ""},
      {kStart, "Pe4", "e2e4", ""},
      {kStart, "pe4", "e2e4", ""},
      {kStart, "e4!?", "e2e4", ""},
      {kStart, "e4?!", "e2e4", ""},
      {kStart, "e2e4!", "e2e4", ""},
      {kStart, "e3", "e2e3", ""},
      {kStart, "Nf3", "g1f3", ""},
      {kStart, "nf3", "g1f3", ""},
      {kStart, "Ng1f3", "g1f3", ""},
      {kStart, "Ngf3", "g1f3", ""},
      {kStart, "N1f3", "g1f3", ""},
      {kStart, "g1f3", "g1f3", ""},
      {kStart, "Nf3#", "g1f3", ""},  // a mate mark is not tested
      {kStart, "Nf3+", "", "Illegal move: Nf3+\n"},
      {kStart, "e5", "", "Illegal move: e5\n"},
      {kStart, "e2e5", "", "Illegal move: e2e5\n"},
      {kStart, "e2e4+", "", "Illegal move: e2e4+\n"},
      {kStart, "e2e4x", "", "Illegal move: e2e4x\n"},
      {kStart, "e2e4 ", "e2e4", ""},
      {kStart, "Nd2", "", "Illegal move: Nd2\n"},
      {kStart, "N", "", "Illegal move: N\n"},  // a last piece letter is a promotion
      {kStart, "N3", "", "Illegal move (ambiguous): N3\n"},
      {kStart, "f3?", "f2f3", ""},
      {kStart, "xyz", "", "Illegal move (unrecognizable): xyz\n"},
      {kStart, "Nzf3", "", "Illegal move (unrecognizable): Nzf3\n"},
      {kStart, "Ngzf3", "", "Illegal move (unrecognizable): Ngzf3\n"},
      {kStart, "e=", "", "Illegal move (unrecognizable): e=\n"},
      {kStart, "null", "", "Illegal move (unrecognizable): null\n"},
      {kStart, "", "", ""},
      {kStart, "!", "", ""},
      {kStart, "?!", "", ""},
      // A first b is the b-file, except in bb.., which is a bishop.
      {kOpenBishop, "bb5", "f1b5", ""},
      {kOpenBishop, "Bb5", "f1b5", ""},
      {kOpenBishop, "b4", "b2b4", ""},
      {"4k3/8/8/8/8/2n5/1P6/4K3 w - -", "bxc3", "b2c3", ""},
      {"4k3/8/8/8/8/2n5/1P6/4K3 w - -", "bc3", "b2c3", ""},  // a capture reads without x
      {"4k3/8/8/8/8/2n5/1P6/4K3 w - -", "xc3", "b2c3", ""},
      {"4k3/8/8/8/8/2n5/1P6/4K3 w - -", "b3x", "", "Illegal move: b3x\n"},
      // Promotions: the piece must be named.
      {kPromotion, "exd8=Q", "e7d8q", ""},
      {kPromotion, "exd8Q", "e7d8q", ""},
      {kPromotion, "exd8q", "e7d8q", ""},
      {kPromotion, "ed8=N", "e7d8n", ""},
      {kPromotion, "exd8=Q+", "e7d8q", ""},
      {kPromotion, "e7d8r", "e7d8r", ""},
      {kPromotion, "e7d8=b", "e7d8b", ""},
      {kPromotion, "e7d8", "", "Illegal move: e7d8\n"},
      {kPromotion, "exd8", "", "Illegal move: exd8\n"},
      {kPromotion, "exd8=K", "", "Illegal move: exd8=K\n"},
      {kPromotion, "e7d8k", "", "Illegal move: e7d8k\n"},
      {kPromotion, "e7d8z", "", "Illegal move: e7d8z\n"},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e8", "", "Illegal move: e8\n"},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e8Q", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e8=Q", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e8=Q+", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8q", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8Q", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8=q", "e7e8q", ""},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e7e8=", "", "Illegal move: e7e8=\n"},
      {"7k/4P3/8/8/8/8/8/K7 w - -", "e8=R", "e7e8r", ""},
      // En passant.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "e5d6", ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "ed6", "e5d6", ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "e5d6", ""},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", "exd6", "", "Illegal move: exd6\n"},
      {"8/8/8/K2pP2r/8/8/8/7k w - d6", "exd6", "", "Illegal move: exd6\n"},
      // Castling in three spellings, with and without a mark.
      {kCastles, "O-O", "e1g1", ""},
      {kCastles, "O-O+", "e1g1", ""},  // the mark of a castling text is not tested
      {kCastles, "0-0", "e1g1", ""},
      {kCastles, "o-o", "e1g1", ""},
      {kCastles, "O-O#", "e1g1", ""},
      {kCastles, "e1g1", "e1g1", ""},
      {kCastles, "O-O-O", "e1c1", ""},
      {kCastles, "0-0-0", "e1c1", ""},
      {kCastles, "o-o-o+", "e1c1", ""},
      {kCastles, "Kg1", "e1g1", ""},
      {kCastlesBlack, "O-O", "e8g8", ""},
      {kCastlesBlack, "0-0-0", "e8c8", ""},
      {kCastles, "O-O-O-O", "", "Illegal move (unrecognizable): O-O-O-O\n"},
      {"k4r2/8/8/8/8/8/8/R3K2R w KQ -", "O-O", "", "Illegal move: O-O\n"},      // through check
      {"k4r2/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", "e1c1", ""},
      {"k3r3/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", "", "Illegal move: O-O-O\n"},  // out of check
      {"kr6/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", "e1c1", ""},  // b1 may be attacked
      {"4k3/8/8/8/8/8/8/R3K2R w - -", "O-O", "", "Illegal move: O-O\n"},
      // Ambiguity and disambiguation.
      {kKnights, "Nf3", "", "Illegal move (ambiguous): Nf3\n"},
      {kKnights, "Ngf3", "g1f3", ""},
      {kKnights, "Ndf3", "d2f3", ""},
      {kKnights, "N1f3", "g1f3", ""},
      {kKnights, "N2f3", "d2f3", ""},
      {kKnights, "Nd4", "", "Illegal move (ambiguous): Nd4\n"},
      {kKnights, "Nbd4", "", "Illegal move (ambiguous): Nbd4\n"},
      {kKnights, "N3d4", "b3d4", ""},
      {kKnights, "N5d4", "b5d4", ""},
      {kKnights, "Qb2", "", "Illegal move (ambiguous): Qb2\n"},
      {kKnights, "Qab2", "", "Illegal move (ambiguous): Qab2\n"},
      {kKnights, "Q1b2", "", "Illegal move (ambiguous): Q1b2\n"},
      {kKnights, "Qcb2", "c1b2", ""},
      {kKnights, "Q3b2", "a3b2", ""},
      {kKnights, "Qa1b2", "a1b2", ""},
      {kKnights, "Qa1-b2", "", "Illegal move (ambiguous): Qa1-b2\n"},  // only the file of a1- is read
      {kKnights, "Qxb2", "", "Illegal move: Qxb2\n"},
      {kKnights, "Qc8+", "c1c8", ""},
      {kKnights, "Qc7+", "", "Illegal move: Qc7+\n"},
      // A pinned knight does not make the other one ambiguous.
      {"4k3/8/8/8/8/8/8/r1N1K1N1 w - -", "Ne2", "g1e2", ""},
  };
  ReadMessages messages;
  for (const ReadCase& c : cases) {
    Color side = test_support::SetUpFen(c.fen, block, test_support::FenChecks::kUnchecked);
    const Position before = block->position;
    MoveWord expected = c.move[0] ? Parse(block, c.move, side) : 0;
    if (c.move[0]) {
      ASSERT_NE(expected, 0u) << c.fen << " " << c.move;
    }
    messages.Take();
    EXPECT_EQ(Parse(block, c.text, side, 0), expected) << c.fen << " " << c.text;
    EXPECT_EQ(messages.Take(), c.message) << c.fen << " " << c.text;
    EXPECT_EQ(Parse(block, c.text, side, 1), expected) << c.fen << " " << c.text;
    EXPECT_EQ(messages.Take(), "") << "silent " << c.text;
    EXPECT_TRUE(test_support::SamePosition(block->position, before)) << c.text;
  }
}

TEST(MoveText, ReaderCutsTheCallersTextAtItsMarks) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  Color side = test_support::SetUpFen(kStart, block);
  char text[] = "e4!?";
  EXPECT_NE(ParseMoveText(block, text, 0, side, 1, 0), 0u);
  EXPECT_STREQ(text, "e4");
  char other[] = "Nf3?!+";
  EXPECT_NE(ParseMoveText(block, other, 0, side, 1, 0), 0u);
  EXPECT_STREQ(other, "Nf3");
  char piece[] = "Nc3";
  EXPECT_EQ(ParseMovePiece(block, piece, 0, side), knight);
  char none_read[] = "Nc4";
  EXPECT_EQ(ParseMovePiece(block, none_read, 0, side), 0);
}

// Black to move, read at a later ply: the ply's own castling and en-passant state applies.
TEST(MoveText, ReadsAtTheGivenPly) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  Color side = test_support::SetUpFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -", block);
  MoveWord push = Parse(block, "e4", side);
  ASSERT_NE(push, 0u);
  block->plies.ply_state[1] = block->plies.ply_state[0];
  ApplyMove(block, 0, push, side);
  char text[] = "dxe3";
  MoveWord capture = ParseMoveText(block, text, 1, black, 1, 0);
  ASSERT_NE(capture, 0u);
  EXPECT_STREQ(FormatMoveText(block, capture, 1, black), "dxe3");
  char at_root[] = "dxe3";
  EXPECT_EQ(ParseMoveText(block, at_root, 0, black, 1, 0), 0u);  // ply 0 has no target
  RetractMove(block, 0, push, side);
}

TEST(MoveText, PreparedRepliesAreReadWithoutTheBoard) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  Color side = test_support::SetUpFen(kStart, block);
  std::vector<MoveWord> legal = LegalMoves(block, side);
  prepared_move_count = 0;
  for (MoveWord m : legal) prepared_moves[prepared_move_count++] = m;
  prepared_moves[0] = 0;  // a reply found illegal is stored as 0 and never matches
  MoveWord dropped = legal[0];
  EXPECT_NE(Parse(block, "e4", side, 1, 1), 0u);
  EXPECT_NE(Parse(block, "g1f3", side, 1, 1), 0u);
  EXPECT_NE(Parse(block, "Nf3+", side, 1, 1), 0u);  // no check test on the prepared list
  EXPECT_EQ(Parse(block, "Nf3+", side, 1, 0), 0u);
  EXPECT_EQ(Parse(block, CoordinateText(dropped), side, 1, 1), 0u);
  EXPECT_NE(Parse(block, CoordinateText(dropped), side, 1, 0), 0u);
  prepared_move_count = 0;
  test_support::SetUpFen(kStart, block);
}

// Any text, however long or odd, is read safely and leaves the position alone.
TEST(MoveText, ReaderSurvivesGarbage) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  ReadMessages messages;
  std::mt19937 random(12345);
  const char alphabet[] = "abcdefghKQRBNPkqrbnp12345678xX=+#-!?0Oo @\t*";
  for (const char* fen : kRoundTripPositions) {
    Color side = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
    const Position before = block->position;
    for (int i = 0; i < 300; i++) {
      int length = static_cast<int>(random() % 12);
      if (i % 50 == 0) length = 100 + static_cast<int>(random() % 300);
      std::string text;
      for (int k = 0; k < length; k++) text += alphabet[random() % (sizeof alphabet - 1)];
      std::vector<char> buffer(text.begin(), text.end());
      buffer.push_back(0);
      MoveWord move = ParseMoveText(block, buffer.data(), 0, side, i & 1, 0);
      if (move) {
        std::vector<MoveWord> legal = LegalMoves(block, side);
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << text;
      }
      ASSERT_TRUE(test_support::SamePosition(block->position, before)) << fen << " [" << text << "]";
    }
  }
  // Longer than a move text may be: refused whole, even when it starts like a move.
  Color side = test_support::SetUpFen(kStart, block);
  messages.Take();
  std::string long_text = "e4" + std::string(200, '!');
  EXPECT_NE(Parse(block, long_text, side, 0), 0u);  // cut at its first "!"
  std::string overlong = "e2e4" + std::string(200, ' ');
  EXPECT_EQ(Parse(block, overlong, side, 0), 0u);
  std::string overlong_san = std::string(150, 'N') + "f3";
  EXPECT_EQ(Parse(block, overlong_san, side, 0), 0u);
  EXPECT_EQ(messages.Take(), "Illegal move: " + overlong + "\nIllegal move (unrecognizable): " + overlong_san + "\n");
  // The limit: 127 characters are read, 128 are refused.
  EXPECT_NE(Parse(block, "e4" + std::string(125, '#'), side, 1), 0u);
  EXPECT_EQ(Parse(block, "e4" + std::string(126, '#'), side, 1), 0u);
}


}  // namespace
