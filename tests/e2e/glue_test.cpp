// The EPD glue in the running engine: the game it played saved as PGN that pgn-extract reads
// back as the moves that stand, and the help pages from input that arrives all at once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "support/epd_oracles.h"

namespace {

using namespace test_support;

// The engine in xboard force mode: moves are only played, never answered.
class ForcedGame {
 public:
  ForcedGame() : engine_(EngineWith()) {
    engine_.Send("xboard");
    engine_.Send("force");
  }
  EngineProcess& engine() { return engine_; }
  // Sends the lines and waits until the engine has handled them; what they printed.
  std::string Handle(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) engine_.Send(line);
    const std::string pong = "pong " + std::to_string(++pings_) + "\n";
    engine_.Send("ping " + std::to_string(pings_));
    return engine_.ReadThrough(pong);
  }

 private:
  EngineProcess engine_;
  int pings_ = 0;
};

struct ReadGame {
  std::vector<std::string> moves;
  std::string result;
};

// The games of a PGN file as pgn-extract reads them; its complaints go to *errors.
std::vector<ReadGame> GamesRead(const std::string& pgn_file, std::string* errors) {
  const std::string out = pgn_file + ".read", complaints = pgn_file + ".errors";
  RunShell(Quoted(PgnExtract()) + " -Wsan --notags -C -N -V -w 100000 -s -o " + Quoted(out) + " " + Quoted(pgn_file) +
           " 2>" + Quoted(complaints));
  std::vector<ReadGame> games;
  for (const std::string& line : ReadLines(out)) {
    if (line.empty()) continue;
    std::istringstream tokens(line);
    ReadGame game;
    for (std::string token; tokens >> token;) {
      if (token.find_first_not_of("0123456789.") == std::string::npos) continue;
      game.moves.push_back(token);
    }
    if (!game.moves.empty()) {
      game.result = game.moves.back();
      game.moves.pop_back();
    }
    games.push_back(game);
  }
  std::ifstream complaint_file(complaints);
  std::stringstream text;
  text << complaint_file.rdbuf();
  *errors = text.str();
  return games;
}

// The moves epddsml lists in the output.
std::vector<std::string> ListedMoves(const std::string& output) {
  std::vector<std::string> moves;
  std::istringstream lines(output);
  bool listing = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("moves available.") != std::string::npos || line.find("move available.") != std::string::npos) {
      listing = true;
      continue;
    }
    if (!listing || line.rfind("pong", 0) == 0) continue;
    std::istringstream words(line);
    for (std::string move; words >> move;) moves.push_back(move);
  }
  return moves;
}

TEST(GluePgn, ASavedGameHoldsTheMovesThatStandAfterATakeBack) {
  GameFixture fixture;
  const std::string why = LoadGameFixture(&fixture);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::vector<std::string>& moves = fixture.moves[0];  // the first game of london1851.pgn
  ASSERT_GT(moves.size(), 20u);
  ForcedGame game;
  game.Handle(std::vector<std::string>(moves.begin(), moves.begin() + 20));
  // Two plies back; the slots of the two stay in the game history file.
  const std::vector<std::string> listed = ListedMoves(game.Handle({"remove", "epddsml"}));
  ASSERT_FALSE(listed.empty());
  const std::string other = listed[0] != moves[18] ? listed[0] : listed[1];
  const std::string file = game.engine().Directory() + "/game.pgn";
  EXPECT_EQ(game.Handle({other, "epdspgn " + file}).find("EG fault"), std::string::npos);

  std::string errors;
  const std::vector<ReadGame> games = GamesRead(file, &errors);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(games.size(), 1u);
  std::vector<std::string> standing(moves.begin(), moves.begin() + 18);
  standing.push_back(other);
  EXPECT_EQ(games[0].moves, standing);
  EXPECT_EQ(games[0].result, "*");
  EXPECT_EQ(game.engine().Finish(), 0);
}

TEST(GluePgn, ASetUpStartGivesFenTagsAndAppendedGamesFollowEachOther) {
  if (PgnExtract().empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  ForcedGame game;
  const std::string file = game.engine().Directory() + "/setup.pgn";
  const std::string out = game.Handle({"setboard r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R b KQkq -", "d4", "c3",
                                       "dxc3", "O-O", "epdspgn " + file, "epdapgn " + file,
                                       "epdapgn " + file, "epddpgn"});
  EXPECT_EQ(out.find("EG fault"), std::string::npos) << out;
  EXPECT_NE(out.find("[SetUp \"1\"]\n[FEN \"r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R b KQkq - 0 1\"]\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\n1. ... d4 2. c3 dxc3 3. O-O *\n"), std::string::npos) << out;
  std::string errors;
  const std::vector<ReadGame> games = GamesRead(file, &errors);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(games.size(), 3u);
  for (const ReadGame& read : games) {
    EXPECT_EQ(read.moves, (std::vector<std::string>{"d4", "c3", "dxc3", "O-O"}));
    EXPECT_EQ(read.result, "*");
  }
  EXPECT_EQ(game.engine().Finish(), 0);
}

// The case that was found: castling "qkQK" in one record ended the whole file; now it is told
// and the records after it are written, with the count after them.
TEST(GlueFiles, ABadRecordIsToldAndTheRestOfTheFileIsWritten) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";
  ForcedGame game;
  game.engine().WriteFile("in.epd", start + " KQkq - id \"a\";\n" + start + " qkQK - id \"b\";\r\n" + start +
                                        " KQkq - id \"c\";\r\n" + start + " KQkq - id \"d\";");
  const std::string out = game.Handle({"epdpfdn in.epd out.epd"});
  EXPECT_NE(out.find("Bad record at line 2: the castling field is not valid\nBad records: 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("EG fault"), std::string::npos) << out;
  EXPECT_EQ(game.engine().ReadFile("out.epd"),
            start + " KQkq - id \"a\";\n" + start + " KQkq - id \"c\";\n" + start + " KQkq - id \"d\";\n");
  EXPECT_EQ(game.engine().Finish(), 0);
}

TEST(GlueHelp, LinesThatArriveWithEpdhelpAreNotSwallowed) {
  EngineProcess engine(EngineWith());
  engine.Send("epdhelp\nepdshow\nquit");
  std::string pages = engine.ReadThrough("epdtest: EPD glue developer testing\n");
  size_t headings = 0;
  for (size_t at = pages.find("Available EPD glue command list"); at != std::string::npos;
       at = pages.find("Available EPD glue command list", at + 1))
    ++headings;
  EXPECT_EQ(headings, 3u);
  EXPECT_NE(engine.ReadThrough("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"), "");
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
