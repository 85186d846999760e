/*
 * Checks playing moves on the shared kit and taking them back: en passant target, clocks, castling
 * rights, king squares and the limits of the history. Play finds a move by its spelling, executes
 * it and builds the list for the next one, so tests can chain moves. EPDTakeBackAll must restore
 * the position before the first move held in the history, while EPDForgetHistory drops that
 * history and keeps the position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/epd_kit.h"

namespace {

using test_support::KitText;
using test_support::ListMove;
using test_support::LoadKit;
using test_support::PrepareKit;

// Plays the current list's move spelled san and builds the list of the new position.
void Play(const std::string& san) {
  EPDMove* move = ListMove(san);
  ASSERT_NE(move, nullptr) << san;
  // The kit's list_current is pointed at the move before it is executed; code that calls
  // EPDExecute directly has to do the same.
  kit.position.list_current = move;
  EPDExecute(move);
  EPDBuildMoveList();
}

// A double step sets the target even when no pawn can capture there, as after e4. The move number
// rises only after Black's move, so it is 1 after e4 and 2 after e5. A knight move clears the
// target and raises hmvc from 0 to 1.
TEST(KitPlayHistory, PawnStepsSetEnPassantAndTheClocks) {
  PrepareKit();
  Play("e4");
  EXPECT_EQ(kit.position.ep, kE3);
  EXPECT_EQ(kit.position.hmvc, 0);
  EXPECT_EQ(kit.position.fmvn, 1);
  EXPECT_EQ(kit.position.colour, kKitBlack);
  Play("e5");
  EXPECT_EQ(kit.position.ep, kE6);
  EXPECT_EQ(kit.position.fmvn, 2);
  Play("Nf3");
  EXPECT_EQ(kit.position.ep, -1);
  EXPECT_EQ(kit.position.hmvc, 1);
  EXPECT_EQ(kit.position.play_depth, 3);
  EPDTakeBackAll();
  EXPECT_EQ(kit.position.play_depth, 0);
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(test_support::ListTexts().size(), 20u) << "the start position's list is current again";
}

TEST(KitPlayHistory, CastlingMovesBothMenAndTakesTheRights) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  const std::string before = KitText();
  Play("O-O");
  EXPECT_EQ(KitText(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq -");
  EXPECT_EQ(kit.position.white_king, kG1);
  EXPECT_EQ(kit.position.hmvc, 1);
  // Black has to castle long here: White's rook now stands on f1 and attacks f8, which the king
  // would cross on the short side.
  Play("O-O-O");
  EXPECT_EQ(KitText(), "2kr3r/8/8/8/8/8/8/R4RK1 w - -");
  EPDTakeBackAll();
  EXPECT_EQ(KitText(), before);
  // The position text has no clocks, so hmvc is compared separately, as is the king square the kit
  // stores beside the board.
  EXPECT_EQ(kit.position.hmvc, 0);
  EXPECT_EQ(kit.position.white_king, kE1);
}

// Rights go with the squares they stand for; en passant and promotions take back exactly.
TEST(KitPlayHistory, MovesChangeTheirSquaresAndTakeBackExactly) {
  struct Case {
    const char* epd;
    const char* san;
    const char* after;
    int hmvc;
  };
  // Bxh1 takes the rook on its home square, so White loses K although no white man moved. Rb1
  // gives up only Q, and Kd1 both. Captures and pawn moves set hmvc to 0, other moves count it up
  // to 1.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq -", "Bxh1", "r3k2r/8/8/8/8/8/8/R3K2b w Qkq -", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Rb1", "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -", 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Kd1", "r3k2r/8/8/8/8/8/8/R2K3R b kq -", 1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "4k3/8/3P4/8/8/8/8/4K3 b - -", 0},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "exd3", "4k3/8/8/8/8/3p4/8/4K3 w - -", 0},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "axb8=N", "1N2k3/8/8/8/8/8/8/4K3 b - -", 0},
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadKit(c.epd));
    const std::string before = KitText();
    Play(c.san);
    EXPECT_EQ(KitText(), c.after) << c.san;
    EXPECT_EQ(kit.position.hmvc, c.hmvc) << c.san;
    EPDTakeBackAll();
    EXPECT_EQ(KitText(), before) << c.san;
  }
}

TEST(KitPlayHistory, AnIllegalMoveIsPlayedFlaggedAndTakenBack) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("4k3/8/8/8/8/8/4r3/4K3 w - -"));
  // The list built here still holds moves that leave the king attacked, such as Kf2, which stays
  // on the rank of the rook on e2.
  EPDGeneratePL();
  const std::string before = KitText();
  EPDMove* into_check = nullptr;
  for (EPDMove* m = kit.position.list_start; m < kit.position.list_start + kit.position.list_count; ++m)
    if (m->to == kF2) into_check = m;
  ASSERT_NE(into_check, nullptr);
  kit.position.list_current = into_check;
  EPDExecute(into_check);
  // Execution itself finds that the king is attacked and marks the move it was given; the spelling
  // then starts with "*".
  EXPECT_TRUE(into_check->flags & kMoveIllegal);
  EXPECT_EQ(test_support::Spelled(into_check), "*Kf2");
  EPDTakeBackAll();
  EXPECT_EQ(KitText(), before);
}

TEST(KitPlayHistory, LocatingMovesIgnoresFlagsButNotKinds) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("4k3/P7/8/8/8/8/8/4K3 w - -"));
  EPDMove queen = *ListMove("a8=Q+");
  // Flags describe a move's effect, not which move it is, so a copy without them is still found.
  // The promotion kind does count: both moves go from a7 to a8.
  queen.flags = 0;
  EXPECT_EQ(EPDLocateMove(&queen), ListMove("a8=Q+"));
  EPDMove knight = queen;
  knight.kind = kPromoteKnight;
  EXPECT_EQ(EPDLocateMove(&knight), ListMove("a8=N"));
  EXPECT_FALSE(EPDMovesEqual(&queen, &knight));
}

TEST(KitPlayHistory, ForgettingMakesTheCurrentPositionTheRoot) {
  PrepareKit();
  Play("d4");
  Play("d5");
  Play("c4");
  const std::string after = KitText();
  EPDForgetHistory();
  EXPECT_EQ(kit.position.play_depth, 0);
  EXPECT_EQ(KitText(), after);
  // With the history forgotten there is nothing to take back, so the call leaves the position
  // alone.
  EPDTakeBackAll();
  EXPECT_EQ(KitText(), after);
  EPDResetPosition();
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(kit.position.play_depth, 0);
}

TEST(KitPlayHistory, PathCountsFromTheStart) {
  PrepareKit();
  EXPECT_EQ(EPDCountPaths(0), 1);
  EXPECT_EQ(EPDCountPaths(1), 20);
  EXPECT_EQ(EPDCountPaths(2), 400);
  EXPECT_EQ(EPDCountPaths(3), 8902);
  EXPECT_EQ(kit.position.play_depth, 0);
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// The knights' round trip, as moves that need no list: g1-f3, b8-c6, f3-g1, c6-b8.
const EPDMove kShuffle[4] = {{0, kG1, kF3, kWhiteKnight, kEmptySquare, kNormalMove},
                             {0, kB8, kC6, kBlackKnight, kEmptySquare, kNormalMove},
                             {0, kF3, kG1, kWhiteKnight, kEmptySquare, kNormalMove},
                             {0, kC6, kB8, kBlackKnight, kEmptySquare, kNormalMove}};

TEST(KitPlayHistory, HoldsFiveHundredElevenMovesAndEndsOnTheNext) {
  PrepareKit();
  // Execution writes flags into the move it is given, so the constant moves are copied first.
  EPDMove moves[4];
  std::memcpy(moves, kShuffle, sizeof moves);
  for (int i = 0; i < kMaxPlayDepth; ++i) {
    kit.position.list_current = &moves[i % 4];
    EPDExecute(&moves[i % 4]);
  }
  EXPECT_EQ(kit.position.play_depth, kMaxPlayDepth);
  // The exit is tested in a child process, so the full history of this process is untouched and
  // can still be taken back below.
  EXPECT_EXIT(EPDExecute(&moves[kMaxPlayDepth % 4]), testing::ExitedWithCode(1),
              "^EPD Fatal error: EPDExecute: played move history overflow\\.\n$");
  EPDTakeBackAll();
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// EPDExecuteUpdate looks the move up in the current list and ends the program when it is not
// there, whereas EPDExecute plays the move it is handed.
TEST(KitPlayHistory, PlayingAMoveOutsideTheListIsFatal) {
  PrepareKit();
  EPDMove absent = kShuffle[1];  // a black move while White is to move
  EXPECT_EXIT(EPDExecuteUpdate(&absent), testing::ExitedWithCode(1),
              "^EPD Fatal error: EPDExecuteUpdate: can't find move\\.\n$");
}

}  // namespace
