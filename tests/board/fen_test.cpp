#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "search/records.h"
#include "driver/state.h"
#include "search/iterate.h"
#include "support/fen_setup.h"
#include "support/shared_data.h"

namespace {

const char kStartText[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// What a refused set-up prints after its own messages.
std::string Refused(const std::string& messages, const std::string& placement) {
  return messages + "bad string = \"" + placement + "\"\nIllegal position, using normal initial chess position\n";
}

class FenTest : public testing::Test {
 protected:
  void SetUp() override { ResetGameForTest(); }
};

TEST_F(FenTest, StartPositionKeysAndCounts) {
  const Position& p = RootBlock()->position;
  EXPECT_EQ(p.hash_key, 0xA2D19E4CEE45CA9Eull);
  EXPECT_EQ(p.pawn_hash_key, 0x4C554E226A2EFC24ull);
  EXPECT_EQ(p.material_counts[white][0], 31);
  EXPECT_EQ(p.material_counts[black][0], 31);
  EXPECT_EQ(p.material_counts[white][pawn], 8);
  EXPECT_EQ(p.TotalAllPieces, 32);
  EXPECT_EQ(p.material_evaluation, 0);
  EXPECT_EQ(p.king_square[white], E1);
  EXPECT_EQ(p.king_square[black], E8);
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(PositionText(), kStartText);

  // The same position typed as FEN gives the same record bit for bit.
  const Position before = p;
  EXPECT_EQ(SetBoardCaptured("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "");
  EXPECT_EQ(std::memcmp(&before, &RootBlock()->position, sizeof(Position)), 0);
}

TEST_F(FenTest, GoodAndBadFens) {
  struct Case {
    const char* fen;
    std::string output;
    const char* result;
  } cases[] = {
      // Accepted positions and what they become.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 40", "", "r3k2r/8/8/8/8/8/8/R3K2R b Kq -"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "", "4k3/8/8/3pP3/8/8/8/4K3 w  - d6"},
      {"4k3/8/8/3p1P2/8/8/8/4K3 w - d6", "", "4k3/8/8/3p1P2/8/8/8/4K3 w  - -"},  // no pawn to take it
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "", "4k3/8/8/8/3Pp3/8/8/4K3 b  - d3"},
      {"4k3/8/8/8/3P4/8/8/4K3 b - d3", "", "4k3/8/8/8/3P4/8/8/4K3 b  - -"},
      {"4k2*/8/8/8/8/8/8/4K3 w - -", "", "4k3/8/8/8/8/8/8/4K3 w  - -"},
      {"4k3/8/4K3 w", "", "4k3/8/4K3/8/8/8/8/8 w  - -"},                   // ends early
      {"4k3/8/8/8/8/8/8/4K3/ w - -", "", "4k3/8/8/8/8/8/8/4K3 w  - -"},    // trailing '/'
      {"4k3/8/8/8/8/8/8/4K3/8/8/pppp/QQ w", "", "4k3/8/8/8/8/8/8/4K3 w  - -"},  // longer than the board
      {"4k/5ppp/////PPP/3K/ w", "", "4k3/5ppp/8/8/8/8/PPP5/3K4 w  - -"},
      {"4k3/8/8/8/8/8/8/4K3 w - - junk more", "", "4k3/8/8/8/8/8/8/4K3 w  - -"},
      // Refused positions: each fault's message, then the fallback.
      {"8/8/8/8/8/8/8/8 w - -",
       Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8"), kStartText},
      {"4k3/8/8/8/8/8/8/4K3 w - d6",
       Refused("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/8/8/8/8/4K3"), kStartText},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d5",
       Refused("enpassant status is bad (must be on 3rd/6th rank only.\n", "4k3/8/8/3p4/8/8/8/4K3"), kStartText},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", Refused("enpassant status is bad.\n", "4k3/8/8/8/8/8/8/4K3"), kStartText},
      {"4k3/8/8/8/8/8/8/4K3 w - x3", Refused("enpassant status is bad.\n", "4k3/8/8/8/8/8/8/4K3"), kStartText},
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -",
       Refused("ERROR-- castling status does not match board position\n", "r3k2r/8/8/8/8/8/8/R3K3"), kStartText},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQkq -",
       Refused("ERROR-- castling status does not match board position\n", "4k2r/8/8/8/8/8/8/R3K2R"), kStartText},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KX -",
       Refused("castling status is bad.\n", "r3k2r/8/8/8/8/8/8/R3K2R"), kStartText},
      {"4k3/8/8/8/8/8/8/4K3 x - -", Refused("side to move is bad\n", "4k3/8/8/8/8/8/8/4K3"), kStartText},
      {"4k3", Refused("side to move is bad\nillegal position, no white king\n", "4k3"), kStartText},
      {"rnbqkbnrr/8/8/8/8/8/8/4K3 w - -",
       Refused("more than 8 squares on one rank\nillegal position, no white king\n", "rnbqkbnrr/8/8/8/8/8/8/4K3"),
       kStartText},  // the placement stops at the fault
      {"4k4/8/8/8/8/8/8/4K3 w - -",
       Refused("more than 8 squares on one rank\nillegal position, no white king\n", "4k4/8/8/8/8/8/8/4K3"), kStartText},
      {"9/8/8/8/8/8/8/4K3 w - -",
       Refused("more than 8 squares on one rank\nillegal position, no white king\nillegal position, no black king\n",
               "9/8/8/8/8/8/8/4K3"),
       kStartText},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",
       Refused("illegal position, too many white pawns\n", "4k3/8/8/8/8/P7/PPPPPPPP/4K3"), kStartText},
      {"nnn1k3/pppppppp/8/8/8/8/8/4K3 w - -",
       Refused("illegal position, too many black knights\n", "nnn1k3/pppppppp/8/8/8/8/8/4K3"), kStartText},
      {"4k3/8/8/8/8/8/PPPPPPPP/BBBQK3 w - -",
       Refused("illegal position, too many white bishops\n", "4k3/8/8/8/8/8/PPPPPPPP/BBBQK3"), kStartText},
      {"4k3/8/8/8/8/8/PPPPPPPP/RRRQK3 w - -",
       Refused("illegal position, too many white rooks\n", "4k3/8/8/8/8/8/PPPPPPPP/RRRQK3"), kStartText},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQQ1K3 w - -",
       Refused("illegal position, too many white queens\n", "4k3/8/8/8/8/8/PPPPPPPP/QQQ1K3"), kStartText},
      {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR/ w - -", "", "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w  - -"},
      {"4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - -",
       Refused("illegal position, too many white knights\nillegal position, too many white pieces\n",
               "4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR"),
       kStartText},
      {"P3k3/8/8/8/8/8/8/4K3 w - -",
       Refused("illegal position, white pawns on first/eighth rank(s)\n", "P3k3/8/8/8/8/8/8/4K3"), kStartText},
      {"4k3/8/8/8/8/8/8/p3K3 w - -",
       Refused("illegal position, black pawns on first/eighth rank(s)\n", "4k3/8/8/8/8/8/8/p3K3"), kStartText},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -",
       Refused("ERROR side not on move is in check!\n", "4k3/8/8/8/8/8/8/4R1K1"), kStartText},
      {"4k3/8/8/8/8/8/8/4R1K1 b - -", "", "4k3/8/8/8/8/8/8/4R1K1 b  - -"},  // the mover may be in check
  };
  for (const Case& c : cases) {
    ResetGameForTest();
    EXPECT_EQ(SetBoardCaptured(c.fen), c.output) << c.fen;
    EXPECT_EQ(PositionText(), c.result) << c.fen;
  }
}

// Set-ups that must not leave rights or targets that no move could use.
TEST_F(FenTest, UnusableRightsAndTargetsAreDropped) {
  struct Case {
    const char* fen;
    const char* result;
  } cases[] = {
      // Kings away from home lose their castling rights (rooks at home, so no message).
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"},
      {"r4k1r/8/8/8/8/8/8/R3K2R b KQkq -", "r4k1r/8/8/8/8/8/8/R3K2R b KQ -"},
      // Letters set rights; repeating them adds nothing.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK -", "r3k2r/8/8/8/8/8/8/R3K2R w K -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kkk -", "r3k2r/8/8/8/8/8/8/R3K2R w k -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkqKQkq -",
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      // A target on the mover's own side of the board cannot come from the last move.
      {"4k3/8/8/8/4P3/8/3P4/4K3 w - e3", "4k3/8/8/8/4P3/8/3P4/4K3 w  - -"},
      {"4k3/3p4/8/4p3/8/8/8/4K3 b - e6", "4k3/3p4/8/4p3/8/8/8/4K3 b  - -"},
      // The pawn beside the double step is looked for on the same rank only.
      {"4k3/8/8/p7/7P/8/8/4K3 w - a6", "4k3/8/8/p7/7P/8/8/4K3 w  - -"},
      {"4k3/8/P7/7p/8/8/8/4K3 w - h6", "4k3/8/P7/7p/8/8/8/4K3 w  - -"},
      {"4k3/8/8/8/P7/7p/8/4K3 b - a3", "4k3/8/8/8/P7/7p/8/4K3 b  - -"},
      {"4k3/8/8/pP6/8/8/8/4K3 w - a6", "4k3/8/8/pP6/8/8/8/4K3 w  - a6"},
      {"4k3/8/8/6Pp/8/8/8/4K3 w - h6", "4k3/8/8/6Pp/8/8/8/4K3 w  - h6"},
  };
  for (const Case& c : cases) {
    ResetGameForTest();
    EXPECT_EQ(SetBoardCaptured(c.fen), "") << c.fen;
    EXPECT_EQ(PositionText(), c.result) << c.fen;
  }
  ResetGameForTest();
  SetBoardQuietly("r3k2r/8/8/8/8/8/8/R2K3R w KQkq -");
  EXPECT_EQ(RootBlock()->plies.ply_state[0].castle_status[white], 0);
  EXPECT_EQ(RootBlock()->plies.ply_state[0].castle_status[black], 3);
}

TEST_F(FenTest, SetBoardKeepsThePositionAsStartAndResetsTheGame) {
  game_progress.current_move_number = 17;
  game.ponder_move = 1234;
  game.game_ended = 1;
  game_progress.last_mate_value = 5;
  game_progress.engine_moves_since_book = 9;
  prior_pv.pathl = 7;
  prior_pv.path_iteration = 3;
  RootBlock()->lines.killer_moves[3][1] = 99;
  RootBlock()->repetition.repetition_keys[white][2] = 42;
  RootBlock()->repetition.repetition_count[white] = 4;
  EXPECT_EQ(SetBoardCaptured("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), "");
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 1);
  EXPECT_EQ(game.ponder_move, 0u);
  EXPECT_EQ(game.game_ended, 0);
  EXPECT_EQ(game_progress.last_mate_value, 0);
  EXPECT_EQ(game_progress.engine_moves_since_book, 0);
  EXPECT_EQ(prior_pv.pathl, 0);
  EXPECT_EQ(prior_pv.path_iteration, 0);
  EXPECT_EQ(RootBlock()->lines.killer_moves[3][1], 0u);
  EXPECT_EQ(RootBlock()->repetition.repetition_keys[white][2], 0u);
  EXPECT_EQ(RootBlock()->repetition.repetition_count[white], 0);
  EXPECT_STREQ(game.initial_fen, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");

  // The saved text is the start position from now on.
  SetBoardQuietly("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_STREQ(game.initial_fen, "4k3/8/8/8/8/8/8/4K3 w  - -");
  LoadStartPosition(RootBlock());
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K3 w  - -");

  // A refused set-up falls back to the saved start position, which is saved again.
  EXPECT_EQ(SetBoardCaptured("8/8/8/8/8/8/8/8 b - -"),
            Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8"));
  EXPECT_EQ(PositionText(), "4k3/8/8/8/8/8/8/4K3 w  - -");
  EXPECT_STREQ(game.initial_fen, "4k3/8/8/8/8/8/8/4K3 w  - -");
}

TEST_F(FenTest, BadSavedStartPositionFallsBackToTheStandardArray) {
  std::snprintf(game.initial_fen, sizeof(game.initial_fen), "%s", "8/8/8/8/8/8/8/8 w - -");
  testing::internal::CaptureStdout();
  LoadStartPosition(RootBlock());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            Refused("illegal position, no white king\nillegal position, no black king\n", "8/8/8/8/8/8/8/8 w - -"));
  EXPECT_EQ(PositionText(), kStartText);
  EXPECT_STREQ(game.initial_fen, "");

  // A bad FEN on top of a bad saved text ends in the standard array too.
  std::snprintf(game.initial_fen, sizeof(game.initial_fen), "%s", "4k3/8/8/8/8/8/8/4K3 w KQ -");
  SetBoardQuietly("8/8 w");
  EXPECT_EQ(PositionText(), kStartText);
  EXPECT_STREQ(game.initial_fen, kStartText);
}

TEST_F(FenTest, SaveposWritesSetboardLines) {
  testing::internal::CaptureStdout();
  SavePosition(RootBlock(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nFEN save complete.\n");

  SetBoardQuietly("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  const std::string path = testing::TempDir() + "savepos_test.txt";
  testing::internal::CaptureStdout();
  SavePosition(RootBlock(), path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FEN save complete.\n");
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), "setboard 4k3/8/8/3pP3/8/8/8/4K3 w  - d6\nexit\n");
  std::remove(path.c_str());

  testing::internal::CaptureStdout();
  SavePosition(RootBlock(), "/no/such/folder/pos.txt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unable to open /no/such/folder/pos.txt for write.\n");
}

TEST_F(FenTest, PositionTextNeverOverrunsItsBuffer) {
  char text[12];
  std::memset(text, 'x', sizeof(text));
  FormatPositionText(RootBlock(), white, text, 10);
  EXPECT_STREQ(text, "rnbqkbnr/");
  EXPECT_EQ(text[10], 'x');
  // The longest placement fits the saved-position room with all its fields.
  SetBoardQuietly("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  char full[kInitialFenRoom];
  FormatPositionText(RootBlock(), black, full, sizeof(full));
  EXPECT_STREQ(full, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
}

// Every position of the real test suites comes back as the same text after setboard and savepos.
TEST_F(FenTest, SetboardSaveposRoundTripOnTestSuites) {
  REQUIRE_SHARED_DATA();
  int positions = 0;
  for (const char* name : {"/epd/wac.epd", "/epd/bratko-kopec.epd"}) {
    std::ifstream file(std::string(MORVIK_DATA_DIR) + name);
    ASSERT_TRUE(file.is_open()) << name;
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string placement, side, castle, target;
      if (!(fields >> placement >> side >> castle >> target)) continue;
      const std::string fen = placement + " " + side + " " + castle + " " + target;
      ResetGameForTest();
      ASSERT_EQ(SetBoardCaptured(fen.c_str()), "") << fen;
      const std::string expected = placement + " " + side + " " + (castle == "-" ? " -" : castle) + " " + target;
      ASSERT_EQ(PositionText(), expected) << fen;
      const Position first = RootBlock()->position;
      const std::string saved = PositionText();
      SetBoardQuietly(saved.c_str());
      EXPECT_EQ(PositionText(), saved);
      EXPECT_EQ(std::memcmp(&first, &RootBlock()->position, sizeof(Position)), 0) << fen;
      positions++;
    }
  }
  EXPECT_GT(positions, 300);
}

void ExpectSameState(const SearchBlock* a_block, const Position& a, const PlyState& a_state, const char* what) {
  EXPECT_EQ(std::memcmp(&a, &a_block->position, sizeof(Position)), 0) << what;
  EXPECT_EQ(a_state.enpassant_target, a_block->plies.ply_state[0].enpassant_target) << what;
  EXPECT_EQ(a_state.castle_status[white], a_block->plies.ply_state[0].castle_status[white]) << what;
  EXPECT_EQ(a_state.castle_status[black], a_block->plies.ply_state[0].castle_status[black]) << what;
}

TEST_F(FenTest, FlipMirrorsRanksColoursRightsAndTarget) {
  SearchBlock* block = RootBlock();
  SetBoardQuietly("r3k2r/pp3ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6");
  const Position original = block->position;
  const PlyState original_state = block->plies.ply_state[0];

  FlipPosition(block);
  EXPECT_EQ(game.side_to_move, black);
  const Position flipped = block->position;
  const PlyState flipped_state = block->plies.ply_state[0];
  EXPECT_EQ(PositionText(), "r3k2r/ppp2ppp/8/8/3Pp3/8/PP3PPP/R3K2R b Qk d3");
  // The mirrored position is exactly what setting it up from text gives.
  SetBoardQuietly("r3k2r/ppp2ppp/8/8/3Pp3/8/PP3PPP/R3K2R b Qk d3");
  ExpectSameState(block, flipped, flipped_state, "flip");

  FlipPosition(block);
  EXPECT_EQ(game.side_to_move, white);
  ExpectSameState(block, original, original_state, "flip twice");
}

TEST_F(FenTest, FlopMirrorsFilesAndTargetButKeepsRights) {
  SearchBlock* block = RootBlock();
  SetBoardQuietly("4k3/1p6/8/3pP3/8/8/5PP1/4K3 w - d6");
  const Position original = block->position;
  const PlyState original_state = block->plies.ply_state[0];
  FlopPosition(block);
  EXPECT_EQ(game.side_to_move, white);
  const Position flopped = block->position;
  const PlyState flopped_state = block->plies.ply_state[0];
  SetBoardQuietly("3k4/6p1/8/3Pp3/8/8/1PP5/3K4 w - e6");
  ExpectSameState(block, flopped, flopped_state, "flop");
  FlopPosition(block);
  ExpectSameState(block, original, original_state, "flop twice");

  // Rights stay even though the rooks have left their home squares.
  SetBoardQuietly("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  FlopPosition(block);
  EXPECT_EQ(block->plies.ply_state[0].castle_status[white], 3);
  EXPECT_EQ(block->plies.ply_state[0].castle_status[black], 3);
  EXPECT_EQ(block->position.board[H1], CodeOf(white, rook));
  EXPECT_EQ(block->position.board[D1], CodeOf(white, king));
  FlopPosition(block);
  EXPECT_EQ(PositionText(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
}

}  // namespace
