// Playing through the real binary: set-up and perft, moves in every accepted form, illegal
// moves, the log and the game-history file, over-long input and the end of input.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

// Every test talks to a fresh engine process as a console user would: Send passes a line,
// ReadThrough returns the output up to and including a marker, and Finish gives the exit status,
// which must be 0. Waiting for the next move prompt keeps commands and replies in step, so the
// text a ReadThrough returns belongs to the line just sent. The game history, log and saved
// position are read back from the engine's directory only after Finish.
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

struct PerftCase {
  std::string setup;  // a line run before "perft", or ""
  int depth;
  const char* count;  // published move-path counts
};

TEST(Game, SetboardAndPerftCountPublishedNumbers) {
  const PerftCase cases[] = {
      {"", 4, "197281"},
      {std::string("setboard ") + kKiwipete, 3, "97862"},
      {kKiwipete, 2, "2039"},  // a bare position line is a "setboard"
      {"setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, "43238"},
  };
  for (const PerftCase& c : cases) {
    SCOPED_TRACE(c.setup);
    EngineProcess engine(EngineWith());
    engine.ReadThrough("White(1): ");
    if (!c.setup.empty()) engine.Send(c.setup);
    engine.Send("perft " + std::to_string(c.depth));
    std::string line = engine.ReadThrough("time=");
    // The text on both sides closes the number, so 2039 cannot match inside a longer count. The
    // time itself varies and is left out.
    EXPECT_NE(line.find(std::string("total moves=") + c.count + "  time="), std::string::npos) << line;
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// Slot n of a game history: the move text right-aligned in nine characters and a newline.
std::string Slot(const std::string& game_file, int n) { return game_file.substr(10 * n, 10); }

TEST(Game, ReadsMovesInSanLongAndCoordinateFormsAndKeepsTheGameHistory) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 3");  // quick engine replies
  engine.ReadThrough("White(1): ");
  engine.Send("e2e4");
  engine.ReadThrough("White(2): ");
  engine.Send("Ng1f3");
  engine.ReadThrough("White(3): ");
  engine.Send("Nc3");
  engine.ReadThrough("White(4): ");
  EXPECT_EQ(engine.Finish(), 0);

  std::string game_file = engine.ReadFile("game.001");
  // Three moves by White and three replies make six slots of ten bytes. The assertion stops the
  // test here because substr in Slot throws when a slot starts past the end.
  ASSERT_EQ(game_file.size(), 60u);
  // Even slots are White's. Whatever form was typed, the file holds the short one: e2e4 becomes e4
  // and Ng1f3 becomes Nf3.
  EXPECT_EQ(Slot(game_file, 0), "       e4\n");
  EXPECT_EQ(Slot(game_file, 2), "      Nf3\n");
  EXPECT_EQ(Slot(game_file, 4), "      Nc3\n");
  // The engine's replies are not fixed, so only their layout is checked.
  for (int n : {1, 3, 5}) {
    std::string slot = Slot(game_file, n);
    EXPECT_EQ(slot[9], '\n');
    EXPECT_NE(slot[8], ' ') << "Black's move is right-aligned: " << slot;
  }

  // The log holds the banner, each line read under its prompt and the engine's replies.
  std::string log = engine.ReadFile("log.001");
  EXPECT_EQ(log.rfind("\nMorvik v22.8 QX (1 cpus)\n\n", 0), 0u) << log;
  // Nothing was sent at the fourth prompt, and the log still shows it, with an empty line.
  for (const char* echoed : {"White(1): e2e4\n", "White(2): Ng1f3\n", "White(3): Nc3\n", "White(4): \n"})
    EXPECT_NE(log.find(echoed), std::string::npos) << echoed;
  // Slot 1 starts at byte 10; its nine characters lose their padding because the log prints the
  // move without it.
  std::string black_first = game_file.substr(10, 9);
  black_first.erase(0, black_first.find_first_not_of(' '));
  EXPECT_NE(log.find("Black(1): " + black_first + " \n"), std::string::npos) << log;
}

TEST(Game, ReportsAnIllegalMoveAndReadsOn) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 3");  // quick engine replies
  engine.ReadThrough("White(1): ");
  engine.Send("e5");
  // The whole text is compared, so nothing else may be printed, and the move number must stay at
  // 1.
  EXPECT_EQ(engine.ReadThrough("White(1): "), "Illegal move: e5\nWhite(1): ");
  engine.Send("Ke2");
  EXPECT_EQ(engine.ReadThrough("White(1): "), "Illegal move: Ke2\nWhite(1): ");
  engine.Send("xyz");
  // Text that cannot be read as a move gets its own message, unlike e5, which is readable but not
  // playable.
  EXPECT_EQ(engine.ReadThrough("White(1): "), "Illegal move (unrecognizable): xyz\nWhite(1): ");
  engine.Send("e4");
  engine.ReadThrough("White(2): ");
  EXPECT_EQ(engine.Finish(), 0);
  std::string game_file = engine.ReadFile("game.001");
  // Two slots, e4 and the reply: the three refused lines leave no trace in the history.
  ASSERT_EQ(game_file.size(), 20u);
  EXPECT_EQ(Slot(game_file, 0), "       e4\n");
}

TEST(Game, ClaimsADrawOfInsufficientMaterialAfterTheOpponentsMove) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 3");  // quick engine replies
  engine.ReadThrough("White(1): ");
  engine.Send("setboard 4k3/8/8/8/8/8/8/4K1N1 w - -");
  engine.ReadThrough("White(1): ");
  engine.Send("Nf3");
  std::string reply = engine.ReadThrough("White(2): ");
  // Position 0 means that the claim comes before any other output for this move.
  EXPECT_EQ(reply.find("I claim a draw due to insufficient material.\n"), 0u) << reply;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Game, AnOverlongLineIsCutAndReadingGoesOn) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send(std::string(20000, 'x'));
  std::string refused = engine.ReadThrough("White(1): ");
  // Of the 20000 characters the refusal quotes the first 127.
  EXPECT_EQ(refused, "Illegal move (unrecognizable): " + std::string(127, 'x') + "\nWhite(1): ");
  engine.Send("perft 1");
  // The starting position has 20 moves, 16 by pawns and 4 by knights.
  EXPECT_NE(engine.ReadThrough("time=").find("total moves=20  time="), std::string::npos);
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Game, TheEndOfInputEndsTheProgramWithTheLogWritten) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 3");  // quick engine replies
  engine.ReadThrough("White(1): ");
  engine.Send("e4");
  // Sent without waiting for a prompt, so this line and the end of input may arrive while the
  // engine is still thinking. It must still be read under the second prompt.
  engine.Send("perft 2");
  engine.CloseInput();
  EXPECT_EQ(engine.Finish(), 0);
  std::string log = engine.ReadFile("log.001");
  EXPECT_NE(log.find("White(2): perft 2\n"), std::string::npos) << log;
}

TEST(Game, SaveposWritesToAFilePathWithSlashes) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("savepos " + engine.Directory() + "/start.pos");
  EXPECT_EQ(engine.ReadThrough("White(1): "), "FEN save complete.\nWhite(1): ");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(engine.ReadFile("start.pos"), "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nexit\n");
}

TEST(Game, QuitEndsTheProgramAtOnce) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  // Not even another prompt may follow quit.
  EXPECT_EQ(engine.Unread(), "");
}

TEST(Game, InputFileLinesRunAndReadingReturnsToStandardInput) {
  EngineProcess engine(EngineWith());
  engine.WriteFile("commands.txt", "setboard 4k3/8/8/8/8/8/8/4K2R w K -\nperft 1\n");
  engine.ReadThrough("White(1): ");
  // The file has no exit line, so reaching its end must be enough to return to the console.
  engine.Send("input commands.txt");
  // King five, castling one, rook nine (seven up the file, two along the rank): 15 moves.
  EXPECT_NE(engine.ReadThrough("time=").find("total moves=15"), std::string::npos);
  engine.Send("perft 1");
  // The prompt directly before the count shows a console line being answered, and 15 again shows
  // that the file's position still stands.
  EXPECT_NE(engine.ReadThrough("time=").find("White(1): total moves=15"), std::string::npos);
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
