/*
 * Exercises the conversion between FEN text and the position record, in both directions, and the
 * two mirror operations. Read drives most tests: it splits the text, parses it and, if the result
 * is sound, sets up the root block and writes that back as text. The tests then compare messages,
 * text, or the raw bytes of the record. Since the root block is shared, a position that is needed
 * after the next set-up is copied out first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "board/board.h"
#include "search/records.h"
#include "support/position.h"
#include "support/shared_data.h"

namespace {

const char kStartText[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct Reading {
  FenReading fen;
  std::string messages;  // the fields' faults, then the position's
  std::string text;      // the position set up and written back ("" when refused)
};

// What the reader makes of fen; a sound reading is set up in the root block and written back.
Reading Read(const std::string& fen) {
  InitializeBoardTables();
  // Splitting at white space treats several blanks as one, so the writer's own output with two
  // spaces before "-" reads back as the same four fields.
  std::vector<std::string> fields;
  std::istringstream split(fen);
  for (std::string field; split >> field;) fields.push_back(field);
  // The pointers refer to the strings in fields, so they are taken only after the last push_back.
  // Growing the vector later would move the strings and leave the pointers dangling.
  std::vector<const char*> words;
  for (const std::string& field : fields) words.push_back(field.c_str());
  Reading reading{ParseFen(static_cast<int>(words.size()), words.data()), "", ""};
  reading.messages = std::string(reading.fen.field_messages) + reading.fen.position_messages;
  // A refused text never reaches the root block: the former position stays there and text stays
  // empty.
  if (reading.fen.sound) {
    SetUpPosition(RootBlock(), reading.fen);
    char text[kInitialFenRoom];
    // The position record does not hold the side to move, so it is passed separately from the
    // reading.
    FormatPositionText(RootBlock(), reading.fen.side_to_move, text, sizeof(text));
    reading.text = text;
  }
  return reading;
}

TEST(Fen, StartArrayKeysAndCounts) {
  InitializeBoardTables();
  SetUpStandardArray(RootBlock());
  const Position& p = RootBlock()->position;
  // Both keys are compared with fixed numbers, so a change in the hash tables or in the way they
  // are combined is noticed here even when the board itself is right.
  EXPECT_EQ(p.hash_key, 0xA2D19E4CEE45CA9Eull);
  EXPECT_EQ(p.pawn_hash_key, 0x4C554E226A2EFC24ull);
  EXPECT_EQ(p.material_counts[white][0], 31);
  EXPECT_EQ(p.material_counts[black][0], 31);
  EXPECT_EQ(p.material_counts[white][pawn], 8);
  EXPECT_EQ(p.TotalAllPieces, 32);
  EXPECT_EQ(p.material_evaluation, 0);
  EXPECT_EQ(p.king_square[white], E1);
  EXPECT_EQ(p.king_square[black], E8);

  // The same position read from FEN gives the same record bit for bit.
  const Position before = p;
  const Reading reading = Read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(reading.messages, "");
  EXPECT_EQ(reading.fen.side_to_move, white);
  EXPECT_EQ(reading.text, kStartText);
  // A byte comparison covers each field and any padding, so both ways of setting up must leave the
  // whole record identical.
  EXPECT_EQ(std::memcmp(&before, &RootBlock()->position, sizeof(Position)), 0);
}

TEST(Fen, GoodAndBadTexts) {
  struct Case {
    const char* fen;
    // Faults of the fields come first and those of the position after them, each ending in a
    // newline. An empty string means the text was accepted without complaint, even if something in
    // it was dropped.
    std::string messages;
    const char* result;  // nullptr: the text is refused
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
       "illegal position, no white king\nillegal position, no black king\n", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - d6",
       "enpassant status is bad (must be on 3rd/6th rank only.\n", nullptr},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d5",
       "enpassant status is bad (must be on 3rd/6th rank only.\n", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", "enpassant status is bad.\n", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - x3", "enpassant status is bad.\n", nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -",
       "ERROR-- castling status does not match board position\n", nullptr},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQkq -",
       "ERROR-- castling status does not match board position\n", nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KX -",
       "castling status is bad.\n", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "side to move is bad\n", nullptr},
      {"4k3", "side to move is bad\nillegal position, no white king\n", nullptr},
      {"rnbqkbnrr/8/8/8/8/8/8/4K3 w - -",
       "more than 8 squares on one rank\nillegal position, no white king\n",
       nullptr},  // the placement stops at the fault
      {"4k4/8/8/8/8/8/8/4K3 w - -",
       "more than 8 squares on one rank\nillegal position, no white king\n", nullptr},
      {"9/8/8/8/8/8/8/4K3 w - -",
       "more than 8 squares on one rank\nillegal position, no white king\nillegal position, no black king\n",
       nullptr},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",
       "illegal position, too many white pawns\n", nullptr},
      {"nnn1k3/pppppppp/8/8/8/8/8/4K3 w - -",
       "illegal position, too many black knights\n", nullptr},
      {"4k3/8/8/8/8/8/PPPPPPPP/BBBQK3 w - -",
       "illegal position, too many white bishops\n", nullptr},
      {"4k3/8/8/8/8/8/PPPPPPPP/RRRQK3 w - -",
       "illegal position, too many white rooks\n", nullptr},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQQ1K3 w - -",
       "illegal position, too many white queens\n", nullptr},
      {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR/ w - -", "", "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w  - -"},
      {"4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - -",
       "illegal position, too many white knights\nillegal position, too many white pieces\n",
       nullptr},
      {"P3k3/8/8/8/8/8/8/4K3 w - -",
       "illegal position, white pawns on first/eighth rank(s)\n", nullptr},
      {"4k3/8/8/8/8/8/8/p3K3 w - -",
       "illegal position, black pawns on first/eighth rank(s)\n", nullptr},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -",
       "ERROR side not on move is in check!\n", nullptr},
      {"4k3/8/8/8/8/8/8/4R1K1 b - -", "", "4k3/8/8/8/8/8/8/4R1K1 b  - -"},  // the mover may be in check
  };
  // Ranks that end early are filled with empty squares: in "4k/5ppp/////PPP/3K/" the five slashes
  // after 5ppp leave ranks 6 to 3 empty, so PPP lands on rank 2 and the king on rank 1. A rank
  // that is too long stops the placement: in "4k4" the squares add up to 9, the black king is
  // already on the board, and the white king further on is never reached, which causes the second
  // message.
  for (const Case& c : cases) {
    // The limits on men take the pawns into account. Three knights beside eight pawns, eleven
    // together, are refused, while the normal two beside eight pawns pass.
    const Reading reading = Read(c.fen);
    EXPECT_EQ(reading.messages, c.messages) << c.fen;
    // An en-passant target has three outcomes: refused if it is malformed, on a wrong rank or has
    // no pawn in front of it; dropped silently if no enemy pawn can take, as with pawns on d5 and
    // f5; kept if one stands beside it, as on e5.
    EXPECT_EQ(reading.fen.sound, c.result != nullptr) << c.fen;
    if (c.result) {
      EXPECT_EQ(reading.text, c.result) << c.fen;
    }
  }
}

TEST(Fen, FieldFaultsAndPositionFaultsAreKeptApart) {
  // The fields' faults are printed directly, the position's go to the log too: the driver
  // tells them apart.
  const Reading reading = Read("4k4/8/8/8/8/8/8/8 x - -");
  // "4k4" and "x" are faults of single fields, whereas a missing king only shows once the
  // placement has been read, so it belongs to the position's messages.
  EXPECT_STREQ(reading.fen.field_messages, "more than 8 squares on one rank\nside to move is bad\n");
  EXPECT_STREQ(reading.fen.position_messages, "illegal position, no white king\n");
}

// Set-ups that must not leave rights or targets that no move could use.
TEST(Fen, UnusableRightsAndTargetsAreDropped) {
  struct Case {
    const char* fen;
    // The text after setting up and writing back. Dropping happens without a message, which the
    // loop checks too.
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
  // Squares are numbered rank by rank, so the end of one rank and the start of the next are
  // neighbours by number: h4 is 31 and a5 is 32. A search for a pawn at a5 - 1 without a look at
  // the rank would find the one on h4 and wrongly keep target a6. The rows with h5 and a6 (39 and
  // 40) and with h3 and a4 (23 and 24) test the same edge.
  for (const Case& c : cases) {
    const Reading reading = Read(c.fen);
    EXPECT_EQ(reading.messages, "") << c.fen;
    EXPECT_EQ(reading.text, c.result) << c.fen;
  }
  const Reading reading = Read("r3k2r/8/8/8/8/8/8/R2K3R w KQkq -");
  // The king on d1 costs White both rights, giving 0, although both rooks are at home. Black keeps
  // both, which is 3.
  EXPECT_EQ(reading.fen.state.castle_status[white], 0);
  EXPECT_EQ(reading.fen.state.castle_status[black], 3);
  EXPECT_EQ(reading.fen.state.rule50_count, 0);
}

TEST(Fen, PositionTextNeverOverrunsItsBuffer) {
  InitializeBoardTables();
  SetUpStandardArray(RootBlock());
  // The buffer is larger than the size passed on, so bytes beyond the limit can be inspected. With
  // a limit of 10 there is room for nine characters and the terminator at index 9; index 10 must
  // still hold the filler.
  char text[12];
  std::memset(text, 'x', sizeof(text));
  FormatPositionText(RootBlock(), white, text, 10);
  EXPECT_STREQ(text, "rnbqkbnr/");
  EXPECT_EQ(text[10], 'x');
  // The longest placement fits the saved-position room with all its fields.
  char full[kInitialFenRoom];
  FormatPositionText(RootBlock(), black, full, sizeof(full));
  EXPECT_STREQ(full, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
}

// Every position of the real test suites is read and written back as the same text.
TEST(Fen, ReadWriteRoundTripOnTestSuites) {
  REQUIRE_SHARED_DATA();
  int positions = 0;
  for (const char* name : {"/epd/wac.epd", "/epd/bratko-kopec.epd"}) {
    std::ifstream file(std::string(MORVIK_DATA_DIR) + name);
    ASSERT_TRUE(file.is_open()) << name;
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string placement, side, castle, target;
      // Lines with fewer than four fields are passed over, and whatever follows the fourth field
      // is not used.
      if (!(fields >> placement >> side >> castle >> target)) continue;
      const std::string fen = placement + " " + side + " " + castle + " " + target;
      const Reading first = Read(fen);
      ASSERT_EQ(first.messages, "") << fen;
      // A lone "-" for castling is written back with an extra space in front; the other fields
      // must return unchanged.
      const std::string expected = placement + " " + side + " " + (castle == "-" ? " -" : castle) + " " + target;
      ASSERT_EQ(first.text, expected) << fen;
      // Copied before the second Read replaces the root block, so that both set-ups can be
      // compared byte for byte.
      const Position position = RootBlock()->position;
      const Reading again = Read(first.text);
      EXPECT_EQ(again.text, first.text);
      EXPECT_EQ(std::memcmp(&position, &RootBlock()->position, sizeof(Position)), 0) << fen;
      positions++;
    }
  }
  // Guards against files that open but hold no usable lines, in which case the loop would pass
  // without testing anything.
  EXPECT_GT(positions, 300);
}

// Compares a saved position and its ply state with what a_block holds now. The position must match
// in each byte, but of the ply state only the target and the castling rights are compared.
void ExpectSameState(const SearchBlock* a_block, const Position& a, const PlyState& a_state, const char* what) {
  EXPECT_EQ(std::memcmp(&a, &a_block->position, sizeof(Position)), 0) << what;
  EXPECT_EQ(a_state.enpassant_target, a_block->plies.ply_state[0].enpassant_target) << what;
  EXPECT_EQ(a_state.castle_status[white], a_block->plies.ply_state[0].castle_status[white]) << what;
  EXPECT_EQ(a_state.castle_status[black], a_block->plies.ply_state[0].castle_status[black]) << what;
}

TEST(Fen, FlipMirrorsRanksColoursRightsAndTarget) {
  SearchBlock* block = RootBlock();
  test_support::SetUpFen("r3k2r/pp3ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6");
  const Position original = block->position;
  const PlyState original_state = block->plies.ply_state[0];

  // Ranks are mirrored and colours exchanged: the white pawn on e5 becomes a black one on e4, and
  // target d6 becomes d3. White's right K turns into Black's k, and Black's q into White's Q, so
  // "Kq" is written as "Qk".
  FlipPosition(block);
  const Position flipped = block->position;
  const PlyState flipped_state = block->plies.ply_state[0];
  char text[kInitialFenRoom];
  // Flipping takes no side, so the caller has to exchange the side to move itself: White was to
  // move before, Black is now.
  FormatPositionText(block, black, text, sizeof(text));
  EXPECT_STREQ(text, "r3k2r/ppp2ppp/8/8/3Pp3/8/PP3PPP/R3K2R b Qk d3");
  // The mirrored position is exactly what setting it up from text gives.
  test_support::SetUpFen("r3k2r/ppp2ppp/8/8/3Pp3/8/PP3PPP/R3K2R b Qk d3");
  // The flipped copy is compared with a fresh set-up, so keys, bitboards and counts must be right
  // too, not just the board that the text shows.
  ExpectSameState(block, flipped, flipped_state, "flip");

  FlipPosition(block);
  ExpectSameState(block, original, original_state, "flip twice");
}

TEST(Fen, FlopMirrorsFilesAndTargetButKeepsRights) {
  SearchBlock* block = RootBlock();
  test_support::SetUpFen("4k3/1p6/8/3pP3/8/8/5PP1/4K3 w - d6");
  const Position original = block->position;
  const PlyState original_state = block->plies.ply_state[0];
  // Files are mirrored and colours stay: the king goes from e1 to d1, and target d6 becomes e6.
  // This position has no castling rights, because setting up the mirrored text would drop them for
  // a king on d1 and the comparison below could not hold.
  FlopPosition(block);
  const Position flopped = block->position;
  const PlyState flopped_state = block->plies.ply_state[0];
  test_support::SetUpFen("3k4/6p1/8/3Pp3/8/8/1PP5/3K4 w - e6");
  ExpectSameState(block, flopped, flopped_state, "flop");
  FlopPosition(block);
  ExpectSameState(block, original, original_state, "flop twice");

  // Rights stay even though the rooks have left their home squares.
  test_support::SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  FlopPosition(block);
  EXPECT_EQ(block->plies.ply_state[0].castle_status[white], 3);
  EXPECT_EQ(block->plies.ply_state[0].castle_status[black], 3);
  // The rook on h1 came from a1, and the king stands on d1, where a right could not be used.
  // Keeping it lets the second flop bring back the full original.
  EXPECT_EQ(block->position.board[H1], CodeOf(white, rook));
  EXPECT_EQ(block->position.board[D1], CodeOf(white, king));
  FlopPosition(block);
  char text[kInitialFenRoom];
  FormatPositionText(block, white, text, sizeof(text));
  EXPECT_STREQ(text, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
}

}  // namespace
