/*
 * Checks the list of legal moves built for a position: its order, the special moves, the removal
 * of illegal ones, and the flags for check, mate, stalemate and disambiguation. Each test loads a
 * position into the shared kit and looks at the list by spelling, so generation and move spelling
 * are checked together. Cases with exact lists make the order part of what must be kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/epd_kit.h"

namespace {

using test_support::ListMove;
using test_support::ListTexts;
using test_support::LoadKit;
using test_support::PrepareKit;
using Texts = std::vector<std::string>;

TEST(KitMoveGeneration, StartPositionListKeepsGenerationOrder) {
  PrepareKit();
  // Knight moves come first, then the pawns from file a to h, each with its single step before the
  // double one: 4 + 16 = 20.
  EXPECT_EQ(ListTexts(), (Texts{"Nc3", "Na3", "Nh3", "Nf3", "a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3",
                                "e4", "f3", "f4", "g3", "g4", "h3", "h4"}));
}

TEST(KitMoveGeneration, PromotionsComeInKindOrderPushFirst) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("n1n4K/1P6/8/8/8/8/8/4k3 w - -"));
  const Texts texts = ListTexts();
  // Stops the test before the iterator twelve places on could run past the end of a shorter list.
  ASSERT_GE(texts.size(), 12u);
  EXPECT_EQ(Texts(texts.begin(), texts.begin() + 12),
            (Texts{"b8=N", "b8=B", "b8=R", "b8=Q", "bxa8=N", "bxa8=B", "bxa8=R", "bxa8=Q", "bxc8=N", "bxc8=B",
                   "bxc8=R", "bxc8=Q"}));
}

TEST(KitMoveGeneration, EnPassantOnlyWithTheTarget) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("4k3/8/8/3pP3/8/8/8/4K3 w - d6"));
  const EPDMove* ep = ListMove("exd6");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->kind, kEnPassantMove);
  // The target square of an en passant capture is empty, since the pawn taken stands on d5, so
  // captured alone does not tell that a man is taken; the kind does.
  EXPECT_EQ(ep->captured, kEmptySquare);
  ASSERT_TRUE(LoadKit("4k3/8/8/3pP3/8/8/8/4K3 w - -"));
  EXPECT_EQ(ListMove("exd6"), nullptr);
}

// The king may not castle out of, across or onto an attacked square, and the squares between king
// and rook must be empty. The rook's path may be attacked, as b1 shows.
TEST(KitMoveGeneration, CastlingNeedsSafeSquaresForTheKing) {
  struct Case {
    const char* epd;
    const char* castle;
    bool generated;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", "O-O", true},
      {"4k3/8/8/8/8/8/5r2/4K2R w K -", "O-O", false},     // f1 attacked
      {"4k3/8/8/8/8/8/6r1/4K2R w K -", "O-O", false},     // g1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K3 w Q -", "O-O-O", true},    // only b1 attacked: the king never crosses it
      {"4k3/8/8/8/8/8/2r5/R3K3 w Q -", "O-O-O", false},   // c1 attacked
      {"4k3/8/8/8/8/8/8/RN2K3 w Q -", "O-O-O", false},    // b1 occupied
      {"4k3/8/8/8/8/8/4r3/4K2R w K -", "O-O", false},     // in check
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "O-O-O", true},
      {"r3k3/8/8/8/8/8/8/3RK3 b q -", "O-O-O", false},    // d8 attacked
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadKit(c.epd)) << c.epd;
    // A castling move that gives check is spelled with "+", so either spelling counts as
    // generated.
    EXPECT_EQ(ListMove(c.castle) != nullptr || ListMove(std::string(c.castle) + "+") != nullptr, c.generated)
        << c.epd;
  }
}

TEST(KitMoveGeneration, IllegalMoveLeavesItsPlaceToTheLastUnseenOne) {
  PrepareKit();
  // Knight d2 is pinned: of a1 king's moves and the knight's, only the knight's go.
  ASSERT_TRUE(LoadKit("3qk3/8/8/8/8/8/3N4/3K4 w - -"));
  for (const std::string& text : ListTexts()) EXPECT_NE(text[0], 'N') << text;
  // Four generated moves (Kb1, Ka2, Kb2, h4), the second illegal: first, fourth, third remain.
  ASSERT_TRUE(LoadKit("7k/8/8/8/8/1b5P/8/K7 w - -"));
  // Ka2 is attacked by the bishop on b3. The last move, h4, takes its place instead of the others
  // moving up, so the final order can differ from the order of generation.
  EXPECT_EQ(ListTexts(), (Texts{"Kb1", "h4", "Kb2"}));
}

TEST(KitMoveGeneration, ChecksMatesAndStalemates) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3"));
  const EPDMove* mate = ListMove("Qh4#");
  ASSERT_NE(mate, nullptr);
  EXPECT_EQ(mate->flags & (kMoveCheck | kMoveMate), kMoveCheck | kMoveMate);
  ASSERT_TRUE(LoadKit("k7/8/1Q6/8/8/8/8/7K w - -"));
  // The queen on b7 is unprotected and the king can take it, so this is check without mate.
  EXPECT_EQ(ListMove("Qb7+")->flags & kMoveMate, 0);
  const EPDMove* stalemate = ListMove("Qc7");
  ASSERT_NE(stalemate, nullptr);
  // From c7 the queen covers a7, b7 and b8 without attacking a8, so only the stalemate flag may be
  // set of the two.
  EXPECT_EQ(stalemate->flags & (kMoveStalemate | kMoveCheck), kMoveStalemate);
}

TEST(KitMoveGeneration, DisambiguationFlags) {
  struct Case {
    const char* epd;
    const char* san;
    int16_t flags;
  };
  // The file is preferred when it is enough, even if the rank would do as well. For the three
  // queens going to c3, a1 shares its file with a3 and its rank with c1, so it needs both; a3 is
  // told apart by its rank and c1 by its file.
  const Case cases[] = {
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nbd2", kNeedsFromFile},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nfd2", kNeedsFromFile},
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "R1a3", kNeedsFromRank},
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "R5a3", kNeedsFromRank},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "Qa1c3", kNeedsFromFile | kNeedsFromRank},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "Q3c3", kNeedsFromRank},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - -", "Qcc3", kNeedsFromFile},
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadKit(c.epd));
    const EPDMove* move = ListMove(c.san);
    ASSERT_NE(move, nullptr) << c.san;
    EXPECT_EQ(move->flags & (kNeedsFromFile | kNeedsFromRank), c.flags) << c.san;
  }
}

TEST(KitMoveGeneration, NoLegalMoveGivesAnEmptyList) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("k7/1Q6/1K6/8/8/8/8/8 b - -"));
  EXPECT_EQ(EPDMoveCount(), 0);
}

TEST(KitMoveGeneration, FetchAndRefreshFlags) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3"));
  EPDMove copy = *ListMove("Qh4#");
  const int index = static_cast<int>(ListMove("Qh4#") - kit.position.list_start);
  EXPECT_EQ(EPDFetchMove(index)->to, copy.to);
  copy.flags = 0;
  // The flags are found again by looking the move up in the current list. A move with no match
  // there, like absent below, keeps the flags it had.
  EPDRefreshMoveFlags(&copy);
  EXPECT_EQ(copy.flags & kMoveMate, kMoveMate);
  EPDMove absent = copy;
  absent.to = 0;
  absent.flags = 0;
  EPDRefreshMoveFlags(&absent);
  EXPECT_EQ(absent.flags, 0);
}

// Positions the audit would refuse are never played from; generating in one must stay on the board.
TEST(KitMoveGeneration, PositionsOffTheAuditStayOnTheBoard) {
  PrepareKit();
  // The pawns stand on the last rank before them and on the edge files, where a step forward or a
  // capture sideways would leave the board. The third text claims castling rights and an en
  // passant target on an empty board. The number of moves does not matter here, only that
  // generation comes to an end.
  for (const char* epd : {"P6P/8/8/8/8/8/8/p6p w - -", "P6P/8/8/8/8/8/8/p6p b - -", "8/8/8/8/8/8/8/8 w KQkq e6"}) {
    ASSERT_TRUE(LoadKit(epd)) << epd;
    EXPECT_GE(EPDMoveCount(), 0);
  }
}

}  // namespace
