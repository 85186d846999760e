// The engine bridge: pieces, colours, positions, scores and moves across, and the engine's
// game rebuilt from its game history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "epd/glue/bridge.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "support/board_fixture.h"
#include "support/epd_kit.h"
#include "support/glue_session.h"

namespace {

using namespace test_support;

class Bridge : public GlueSession {
 protected:
  // Writes the words as the first slots of the game history. A slot is nine right-aligned
  // characters and a newline, so slot n starts at byte 10 * n and the third word at byte 20. The
  // width pads but does not cut, so a word may have at most nine characters. Later slots keep what
  // they held.
  static void WriteSlots(std::initializer_list<const char*> words) {
    int slot = 0;
    for (const char* word : words) {
      std::fseek(game_history_stream, 10L * slot++, SEEK_SET);
      std::fprintf(game_history_stream, "%9s\n", word);
    }
    std::fflush(game_history_stream);
  }
  // The tag section ends at the first empty line; what follows it is the movetext. Text without an
  // empty line gives an empty string.
  static std::string Movetext(const std::string& pgn) {
    const size_t blank = pgn.find("\n\n");
    return blank == std::string::npos ? "" : pgn.substr(blank + 2);
  }
};

TEST_F(Bridge, PiecesAndColoursMapBothWays) {
  // Indexed by the kit's piece code: codes 0 to 5 are the engine's 1 to 6, codes 6 to 11 its -1 to
  // -6, and the last entry is the empty square.
  const int16_t engine[] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6, 0};
  for (int16_t kit_code = 0; kit_code <= kEmptySquare; ++kit_code) {
    EXPECT_EQ(MapEnginePieceToKit(engine[kit_code]), kit_code);
    EXPECT_EQ(MapKitPieceToEngine(kit_code), engine[kit_code]);
  }
  // An off-board square becomes 0 just as an empty one does, so it has no way back and stays out
  // of the loop.
  EXPECT_EQ(MapKitPieceToEngine(kOffBoard), 0);
  EXPECT_EQ(MapSideToKitColor(white), kKitWhite);
  EXPECT_EQ(MapSideToKitColor(black), kKitBlack);
  // A value that is neither colour comes out as black, in this direction and in the other.
  EXPECT_EQ(MapSideToKitColor(7), kKitBlack);
  EXPECT_EQ(MapKitColorToSide(kKitWhite), white);
  EXPECT_EQ(MapKitColorToSide(kKitBlack), black);
  EXPECT_EQ(MapKitColorToSide(2), black);
}

TEST_F(Bridge, ScoresBecomeCeWithMateDistancesRounded) {
  const struct {
    int score;
    int16_t ce;
  } cases[] = {{32766, 32766}, {32765, 32766}, {32703, 32704}, {32702, 32702}, {0, 0},         {-32702, -32702},
               {-32703, -32703}, {-32704, -32703}, {-32766, -32765}, {-32767, -32767}, {40000, 32766},
               {-40000, -32767}};
  for (const auto& c : cases) EXPECT_EQ(MapScoreToCe(c.score), c.ce) << c.score;
}

TEST_F(Bridge, KitPositionsCrossToTheEngineAndBack) {
  const struct {
    const char* epd;
    int white_castle, black_castle, target, clock;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - hmvc 17; fmvn 40;", 3, 3, 0, 17},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kk - hmvc 255;", 1, 1, 0, 255},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 3, 3, E3, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - hmvc 300;", 0, 0, 0, 255},
  };
  // Castling status 3 means both wings and 1 the king side only. The clock stops at 255, so hmvc
  // 300 arrives as 255, and the move number 40 of the first case is not carried over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epd);
    ASSERT_TRUE(LoadKit(c.epd));
    const std::string fields = KitText();
    CopyKitPositionToEngine();
    const PlyState& state = RootBlock()->ply_state[0];
    EXPECT_EQ(state.castle_status[white], c.white_castle);
    EXPECT_EQ(state.castle_status[black], c.black_castle);
    EXPECT_EQ(state.enpassant_target, c.target);
    EXPECT_EQ(state.rule50_count, c.clock);
    EXPECT_EQ(game.current_move_number, 1);  // the position starts the game
    EXPECT_EQ(game.side_to_move, EPDGetColour() == kKitWhite ? white : black);
    // The incrementally kept data, such as the hash keys, must equal what a rebuild from the board
    // gives.
    EXPECT_TRUE(SamePosition(RootBlock()->position, RebuiltFromScratch(RootBlock(), 0)));
    // The kit is reset first, so the fields compared below must come from the engine and not from
    // the earlier load.
    EPDLoadStartArray();
    CopyEnginePositionToKit();
    EXPECT_EQ(KitText(), fields);
    EXPECT_EQ(EPDGetHMVC(), c.clock);
    EXPECT_EQ(EPDGetFMVN(), 1);
  }
}

TEST_F(Bridge, CastledKingsAndEmptyTargetsGiveNoRights) {
  SearchBlock* root = RootBlock();
  // A negative status gives no rights, and 2 gives the queen side only. Target 0 means no en
  // passant square, which the kit writes as -1.
  root->ply_state[0].castle_status[white] = -3;
  root->ply_state[0].castle_status[black] = 2;
  root->ply_state[0].enpassant_target = 0;
  CopyEnginePositionToKit();
  EXPECT_EQ(EPDGetCastling(), kBlackQueenSide);
  EXPECT_EQ(EPDGetEP(), -1);
}

TEST_F(Bridge, EngineMovesBecomeKitMoves) {
  const struct {
    const char* epd;
    MoveWord move;
    int16_t kind, captured;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", MakeMoveWord(E1, G1, king), kCastleKingSide, kEmptySquare},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", MakeMoveWord(E8, C8, king), kCastleQueenSide, kEmptySquare},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", MakeMoveWord(E5, D6, pawn, pawn), kEnPassantMove, kEmptySquare},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", MakeMoveWord(A7, B8, pawn, rook, knight), kPromoteKnight, kBlackRook},
      {"4k3/8/8/8/8/8/8/4K1N1 w - -", MakeMoveWord(G1, F3, knight), kNormalMove, kEmptySquare},
  };
  // The en passant case expects an empty captured square although the engine's move names a pawn,
  // because the square moved to is empty. The promotion case captures a rook and becomes a knight.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epd);
    ASSERT_TRUE(LoadKit(c.epd));
    EPDMove move;
    MapEngineMoveToKit(c.move, &move);
    EXPECT_EQ(move.from, MoveFrom(c.move));
    EXPECT_EQ(move.to, MoveTo(c.move));
    EXPECT_EQ(move.kind, c.kind);
    EXPECT_EQ(move.captured, c.captured);
    EXPECT_EQ(move.flags, 0);
    EXPECT_NE(EPDLocateMove(&move), nullptr);
  }
}

TEST_F(Bridge, TheGameIsRebuiltFromTheSlotsOfTheCurrentGameOnly) {
  WriteSlots({"e4", "e5", "Nf3", "Nc6"});
  // Two slots make a move: Black to move at move 2 means three slots were played, so the fourth,
  // Nc6, must be left out.
  game.current_move_number = 2;
  game.side_to_move = black;  // Nc6 was taken back
  char* text = RebuildGameFromHistory();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Movetext(TakeText(text)), "1. e4 e5 2. Nf3 *\n\n");

  game.current_move_number = 3;
  game.side_to_move = white;
  EPDSetTermination(current_epd_game, kBlackWins);
  EXPECT_EQ(Movetext(TakeText(RebuildGameFromHistory())), "1. e4 e5 2. Nf3 Nc6 0-1\n\n");

  // The count still covers four slots, and a word that cannot be played as Black's first move
  // fails the whole rebuild.
  WriteSlots({"e4", "pass"});
  EXPECT_EQ(RebuildGameFromHistory(), nullptr);
  game.current_move_number = 4;  // slots that were never written
  WriteSlots({"e4", "e5", "Nf3", "Nc6"});
  EXPECT_EQ(RebuildGameFromHistory(), nullptr);
  std::FILE* kept = game_history_stream;
  game_history_stream = nullptr;
  game.current_move_number = 1;
  EXPECT_EQ(RebuildGameFromHistory(), nullptr);
  game_history_stream = kept;
}

TEST_F(Bridge, ASetUpGameStartsFromItsPositionWithSetUpTags) {
  Run("setboard 4k3/8/8/8/8/8/4P3/4K3 b - -");
  ASSERT_NE(game.initial_fen[0], '\0');
  // Black moves first here, so White's slot of move 1 holds a filler word and the movetext opens
  // with "1. ...".
  WriteSlots({"pass", "Kd7", "e4"});
  game.current_move_number = 2;
  game.side_to_move = black;
  const std::string text = TakeText(RebuildGameFromHistory());
  EXPECT_NE(text.find("[Result \"\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Movetext(text), "1. ... Kd7 2. e4 *\n\n");
}

}  // namespace
