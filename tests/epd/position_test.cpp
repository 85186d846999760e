#include <gtest/gtest.h>

#include <string>

#include "support/epd_kit.h"

namespace {

using test_support::KitText;
using test_support::PrepareKit;
using test_support::TakeText;

// Loads the EPD line into the kit without building moves; false when it does not parse.
bool Load(const std::string& epd) {
  EPDRecord* record = EPDParseText(epd.c_str());
  if (!record) return false;
  EPDLoadPosition(record);
  EPDFreeRecord(record);
  return true;
}

TEST(KitPosition, StartArray) {
  PrepareKit();
  EPDLoadStartArray();
  EXPECT_EQ(kit.position.white_king, kE1);
  EXPECT_EQ(kit.position.black_king, kE8);
  EXPECT_EQ(EPDGetCastling(), 15);
  EXPECT_EQ(EPDGetEP(), -1);
  EXPECT_EQ(EPDGetHMVC(), 0);
  EXPECT_EQ(EPDGetFMVN(), 1);
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

TEST(KitPosition, ClocksComeFromTheOperations) {
  struct Case {
    const char* operations;
    int hmvc, fmvn;
  };
  const Case cases[] = {
      {"", 0, 1}, {" hmvc 12;", 12, 1}, {" hmvc;", 0, 1}, {" fmvn x7;", 0, 0}, {" fmvn 40; hmvc 3;", 3, 40},
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(std::string("4k3/8/8/8/8/8/8/4K3 w - -") + c.operations));
    EXPECT_EQ(EPDGetHMVC(), c.hmvc) << c.operations;
    EXPECT_EQ(EPDGetFMVN(), c.fmvn) << c.operations;
  }
}

TEST(KitPosition, RecordRoundTripDropsTheClocks) {
  PrepareKit();
  const std::string epd = "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6";
  ASSERT_TRUE(Load(epd + " hmvc 5; fmvn 9;"));
  EPDRecord* record = EPDPositionToRecord();
  EXPECT_EQ(record->first_operation, nullptr);
  EPDLoadStartArray();
  EPDLoadPosition(record);
  EPDFreeRecord(record);
  EXPECT_EQ(KitText(), epd);
  EXPECT_EQ(EPDGetHMVC(), 0);
  EXPECT_EQ(EPDGetFMVN(), 1);
  EXPECT_EQ(TakeText(EPDArraysToText(kit.position.board, 1, 0, -1)), "r3k2r/8/8/3pP3/8/8/8/R3K2R b - -");
  int16_t board[64];
  for (int16_t& square : board) square = kEmptySquare;
  board[kA1] = kWhiteKing;
  board[kH8] = kBlackKing;
  EPDSetPositionArrays(board, 1, 0, -1, 7, 30);
  EXPECT_EQ(KitText(), "7k/8/8/8/8/8/8/K7 b - -");
  EXPECT_EQ(kit.position.white_king, kA1);
  EXPECT_EQ(EPDGetFMVN(), 30);
}

TEST(KitPosition, KingsAreFoundHighestSquareLast) {
  PrepareKit();
  ASSERT_TRUE(Load("8/8/5K2/8/8/2K5/8/8 w - -"));
  EXPECT_EQ(kit.position.white_king, kF6);
  EXPECT_EQ(kit.position.black_king, -1);
}

TEST(KitPosition, Audit) {
  struct Case {
    const char* epd;
    int legal;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1},
      {"4k3/8/8/8/8/2K2K2/8/8 w - -", 0},                       // two white kings
      {"8/8/8/8/8/8/8/4K3 w - -", 0},                           // no black king
      {"4k3/8/8/8/8/8/PPPPPPPP/4K2P w - -", 0},                 // nine white pawns (one on rank 1 too)
      {"4k3/8/8/8/P7/NNNPPPPP/PPPPPPPP/4K3 w - -", 0},          // nine pawns
      {"4k3/8/8/8/8/NNN5/PPPPPPPP/4K3 w - -", 0},               // eight pawns, three knights
      {"4k3/8/8/8/8/NNN5/PPPPPPP1/4K3 w - -", 1},               // seven pawns, three knights
      {"4k3/8/8/8/RRR5/QQ6/PPPPPP2/4K3 w - -", 1},              // six pawns, two queens, three rooks
      {"4k3/8/8/8/RRR5/QQQ5/PPPPPP2/4K3 w - -", 0},             // six pawns, three queens, three rooks
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", 0},                       // right 1 with the rook on g1
      {"r2k4/8/8/8/8/8/8/4K3 w q -", 0},                        // right 8 with the king on d8
      {"4k3/8/8/3pP3/8/8/8/4K3 w - e6", 0},                     // no black pawn below e6
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6", 1},
      {"4k3/4n3/8/4p3/8/8/8/4K3 w - e6", 0},                    // e7 occupied
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3", 0},                      // White to move with ep e3
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 1},
      {"4k3/8/8/8/8/8/8/4K2r w - -", 1},                        // the side to move may be in check
      {"4k2R/8/8/8/8/8/8/4K3 w - -", 0},                        // the side not to move may not
      {"4k2P/8/8/8/8/8/8/4K3 w - -", 0},                        // white pawn on h8
      {"4k3/8/8/8/8/8/8/p3K3 w - -", 0},                        // black pawn on a1
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.epd)) << c.epd;
    EXPECT_EQ(EPDVerifyPosition(), c.legal) << c.epd;
  }
}

TEST(KitPosition, AttackTestLooksAtTheAttackersOnly) {
  PrepareKit();
  ASSERT_TRUE(Load("4k3/8/8/3b4/8/8/4P3/R3K3 w - -"));
  EXPECT_EQ(EPDIsAttackedByWhite(kA8), 1);  // rook along the a-file
  EXPECT_EQ(EPDIsAttackedByWhite(kH3), 0);
  EXPECT_EQ(EPDIsAttackedByWhite(kD1), 1);  // an occupied square can be attacked by its own side
  EXPECT_EQ(EPDIsAttackedByWhite(kF3), 1);  // pawn e2
  EXPECT_EQ(EPDIsAttackedByWhite(kE3), 0);
  EXPECT_EQ(EPDIsAttackedByBlack(kH1), 1);  // bishop d5
  EXPECT_EQ(EPDIsAttackedByBlack(kA2), 1);
  EXPECT_EQ(EPDIsAttackedByBlack(kD7), 1);  // king e8
  EXPECT_EQ(EPDIsAttackedByBlack(kE1), 0);
  EXPECT_EQ(EPDIsActiveSideInCheck(), 0);
  EXPECT_EQ(EPDIsSquareAttacked(kKitWhite, -1), 0);
}

TEST(KitPosition, SnapshotIsOneArray) {
  PrepareKit();
  const int16_t* first = EPDBoardSnapshot();
  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 w - -"));
  const int16_t* second = EPDBoardSnapshot();
  EXPECT_EQ(first, second);
  EXPECT_EQ(second[kA1], kEmptySquare);
  EXPECT_EQ(EPDSquareContents(kE1), kWhiteKing);
}

}  // namespace
