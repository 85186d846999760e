// Scripted xboard sessions through the real binary: the handshake, pings, sides and
// take-backs, moving at once, pondering, analysis, edit mode, claims and resignation.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const std::string kGreeting =
    "\ntellicsnoalias set 1 Morvik v22.8 QX (1 cpus)\n"
    "tellicsnoalias kibitz Hello from Morvik v22.8 QX! (1 cpus)\n";
const std::string kFeatures =
    "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
    "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
    "feature myname=\"Morvik-22.8 QX\" name=1\n"
    "feature playother=1 colors=0\n"
    "feature variants=\"normal,nocastle\"\n"
    "feature done=1\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// An engine in xboard mode after the handshake, its output read so far.
struct XboardSession {
  EngineProcess engine{EngineWith()};

  explicit XboardSession(const std::string& setup = "") {
    engine.ReadThrough("White(1): ");
    engine.Send("xboard");
    engine.Send("protover 2");
    engine.ReadThrough("feature done=1\n");
    if (!setup.empty()) Send(setup);
  }

  // Sends each line of text.
  void Send(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      engine.Send(text.substr(start, end - start));
      start = end + 1;
    }
  }

  // The position as "savepos" writes it (placement, side, castling, en passant).
  std::string Position() {
    engine.Send("savepos");
    std::string text = engine.ReadThrough("FEN save complete.\n");
    size_t at = text.rfind("setboard ");
    if (at == std::string::npos) return text;
    size_t end = text.find('\n', at);
    return text.substr(at + 9, end - at - 9);
  }

  // Waits until every line sent so far has been handled.
  std::string Sync(int number) {
    engine.Send("ping " + std::to_string(number));
    return engine.ReadThrough("pong " + std::to_string(number) + "\n");
  }

  // The SAN of the engine's next move.
  std::string NextMove() {
    engine.ReadThrough("move ");
    std::string rest = engine.ReadThrough("\n");
    return rest.substr(0, rest.size() - 1);
  }

  // After the engine's move with "post" on: once the ponder search shows its first thinking
  // line, the move it ponders on, as "hint" answers it.
  std::string PonderedMove() {
    engine.ReadThrough("\t");
    engine.Send("hint");
    engine.ReadThrough("Hint: ");
    std::string move = engine.ReadThrough("\n");
    move.pop_back();
    return move;
  }
};

struct ThinkingLine {
  int depth = 0, score = 0;
  std::string line;
};

// The thinking lines of text ("\tdepth score time nodes line").
std::vector<ThinkingLine> ThinkingLines(const std::string& text) {
  std::vector<ThinkingLine> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '\t') continue;
    ThinkingLine parsed;
    unsigned long long nodes = 0;
    int time = 0, used = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %llu %n", &parsed.depth, &parsed.score, &time, &nodes, &used) < 4) continue;
    parsed.line = line.substr(static_cast<size_t>(used));
    lines.push_back(parsed);
  }
  return lines;
}

TEST(Protocol, HandshakeSendsTheFeatureBlockOnceAndGreetsOnce) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("xboard");
  engine.Send("protover 2");
  engine.Send("ping 5");
  EXPECT_EQ(engine.ReadThrough("pong 5\n"), kGreeting + kFeatures + "pong 5\n");

  // A second "xboard" greets no more; versions outside 1..3 are refused, 1 says nothing.
  engine.Send("xboard");
  engine.Send("protover 4");
  engine.Send("protover 0");
  engine.Send("protover 1");
  engine.Send("ping 6");
  EXPECT_EQ(engine.ReadThrough("pong 6\n"),
            "ERROR, bogus xboard protocol version received.\n"
            "ERROR, bogus xboard protocol version received.\n"
            "pong 6\n");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(Count(engine.Output(), "feature done=1"), 1u);
}

TEST(Protocol, FeatureDoneComesOnceWithoutProtover) {
  EngineProcess engine(EngineWith({"xboard"}));
  engine.Send("ping 1");
  engine.ReadThrough("pong 1\n");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(Count(engine.Output(), "feature done=0\n"), 1u);
  EXPECT_EQ(Count(engine.Output(), "feature done=1\n"), 1u);
  EXPECT_LT(engine.Output().find("feature done=0"), engine.Output().find("feature done=1"));
}

TEST(Protocol, PongFollowsTheMoveOfARunningSearch) {
  XboardSession session("new\neasy\nst 1\nforce\ne2e4\ngo\nping 7");
  std::string text = session.engine.ReadThrough("pong 7\n");
  EXPECT_NE(text.find("move "), std::string::npos) << text;
  EXPECT_LT(text.find("move "), text.find("pong 7")) << text;
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, PingIsAnsweredAtOnceWhilePondering) {
  // The ponder search has no depth limit: only an answer given during it can come back.
  XboardSession session("new\npost\nst 2\ne2e4");
  session.NextMove();
  session.engine.ReadThrough("\t");
  session.engine.Send("ping 8");
  session.engine.ReadThrough("pong 8\n");
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, ForceGoPlayotherUndoAndRemoveChangeTheGameAsAsked) {
  XboardSession session("new\neasy\nsd 2\nforce\ne2e4\ne7e5\ng1f3");
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  session.Send("undo");
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  session.Send("remove");
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  session.Send("remove");  // at move 1 the position stays
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  session.Send("undo");  // and so does it for "undo"
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

  // In force mode moves are only recorded; "go" makes the engine move for the side to move.
  session.Send("d2d4");
  std::string recorded = session.Sync(1);
  EXPECT_EQ(recorded.find("move "), std::string::npos) << recorded;
  session.Send("go");
  session.NextMove();
  EXPECT_NE(session.Position().find(" w "), std::string::npos);

  // "playother": the engine takes the side not to move and answers the opponent's move.
  session.Send("force\nnew\nforce\ne2e4\nplayother");
  std::string waiting = session.Sync(2);
  EXPECT_EQ(waiting.find("move "), std::string::npos) << waiting;
  session.Send("e7e5");
  session.NextMove();
  EXPECT_NE(session.Position().find(" b "), std::string::npos);

  // "white": White is to move and the engine plays Black; after the opponent's move it replies.
  session.Send("new\nforce\nd2d4\nwhite");
  EXPECT_NE(session.Position().find(" w "), std::string::npos);
  session.Send("e2e4");
  session.NextMove();
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, ForceOrNewDuringTheEnginesSearchStopsItWithoutAMove) {
  XboardSession session("new\neasy\npost\nst 30\nforce\ne2e4\ngo");
  session.engine.ReadThrough("\t");  // the search is under way
  session.Send("force");
  std::string text = session.Sync(3);
  EXPECT_EQ(text.find("move "), std::string::npos) << text;
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(session.engine.Finish(), 0);

  // "new" likewise: the search ends without a move and the new game starts.
  XboardSession again("new\neasy\npost\nst 30\nforce\ne2e4\ngo");
  again.engine.ReadThrough("\t");
  again.Send("new");
  text = again.Sync(3);
  EXPECT_EQ(text.find("move "), std::string::npos) << text;
  EXPECT_EQ(again.Position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(again.engine.Finish(), 0);
}

TEST(Protocol, QuestionMarkMakesTheEngineMoveAtOnce) {
  // The engine may think for a minute; the test's deadline is far shorter.
  XboardSession session("new\neasy\npost\nst 60\nforce\ne2e4\ngo");
  session.engine.ReadThrough("\t");
  session.Send("?");
  session.NextMove();
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, PonderHitKeepsTheSearchAndAPonderMissStartsAnother) {
  for (bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "hit" : "miss");
    XboardSession session("new\npost\nst 2\ne2e4");
    session.NextMove();
    const std::string hint = session.PonderedMove();
    std::string reply = hit ? hint : (hint == "a3" ? "h3" : "a3");
    session.Send(reply);
    session.NextMove();
    session.Sync(4);
    EXPECT_EQ(session.engine.Finish(), 0);
    std::string log = session.engine.ReadFile("log.001");
    EXPECT_EQ(log.find("predicted move made.") != std::string::npos, hit) << reply << " against " << hint;
  }
}

TEST(Protocol, ForceRightAfterAPonderHitKeepsTheOpponentsMove) {
  XboardSession session("new\npost\nst 2\ne2e4");
  session.NextMove();
  const std::string hint = session.PonderedMove();
  session.Send(hint + "\nforce");
  std::string text = session.Sync(12);
  EXPECT_EQ(text.find("move "), std::string::npos) << text;
  // Both of White's moves are in the game and Black is to move.
  const std::string position = session.Position();
  EXPECT_NE(position.find(" b "), std::string::npos) << position;
  session.Send("undo\nundo");
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, UnknownWordsAndIllegalMovesAreToldApart) {
  XboardSession session("new\nforce\nfoo\ne5\nvariant normal");
  std::string text = session.Sync(5);
  EXPECT_NE(text.find("Error (unknown command): foo\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Illegal move: e5\n"), std::string::npos) << text;
  // "variant" only reports; the engine does not move.
  session.Send("playother\nvariant normal");
  text = session.Sync(6);
  EXPECT_NE(text.find("command=[variant normal]\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("move "), std::string::npos) << text;
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, AnalysisAnswersTheStatusRequestAndAnEmptyLineChangesNothing) {
  XboardSession session("new\nanalyze\n.");
  std::string text = session.engine.ReadThrough("stat01: ");
  std::string status = session.engine.ReadThrough("\n");
  int elapsed = -1, iteration = -1, left = -1, total = -1;
  unsigned long long nodes = 0;
  ASSERT_EQ(std::sscanf(status.c_str(), "%d %llu %d %d %d", &elapsed, &nodes, &iteration, &left, &total), 5) << status;
  EXPECT_EQ(total, 20);
  EXPECT_LE(left, total);
  EXPECT_GE(iteration, 1);
  EXPECT_NE(text.find("Analyze Mode: type \"exit\" to terminate.\n"), std::string::npos);

  session.Send("exit");
  session.engine.ReadThrough("analyze complete.\n");

  // With a depth limit each search ends and the mode waits for the next line.
  session.Send("sd 3\nanalyze\ne2e4\nping 9");
  session.engine.ReadThrough("pong 9\n");
  session.Send("\nexit");
  session.engine.ReadThrough("analyze complete.\n");
  EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, SaveposDuringASearchWritesTheGamePosition) {
  // The search's own board is some moves into the tree whenever input is read.
  XboardSession analysis("new\nforce\ne2e4\npost\nanalyze");
  analysis.engine.ReadThrough("\t");
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(analysis.Position(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  analysis.Send("exit");
  EXPECT_EQ(analysis.engine.Finish(), 0);

  XboardSession ponder("new\npost\nst 1\ne2e4");
  ponder.NextMove();
  ponder.engine.ReadThrough("\t");
  const std::string during = ponder.Position();
  ponder.Send("force");
  ponder.Sync(5);
  EXPECT_EQ(during, ponder.Position());
  EXPECT_EQ(during.find(" w KQkq"), during.find(' ')) << during;
  EXPECT_EQ(ponder.engine.Finish(), 0);
}

TEST(Protocol, EndOfInputEndsPonderingAndAnalysis) {
  {
    XboardSession session("new\npost\nst 2\ne2e4");
    session.NextMove();
    session.engine.ReadThrough("\t");
    EXPECT_EQ(session.engine.Finish(), 0);
  }
  {
    XboardSession session("new\nanalyze\n.");
    session.engine.ReadThrough("stat01: ");
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(Protocol, EditModeTakesRealSquaresOnlyAndDerivesCastling) {
  XboardSession session("new\nforce\nedit\n#\nKe1\nRa1\nRh1\nPa9\nPi1\nQz4\nc\nke8\nrh8\npe7\n.");
  std::string text = session.Sync(7);
  EXPECT_NE(text.find("unrecognized square Pa9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("unrecognized square Pi1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("unrecognized square Qz4\n"), std::string::npos) << text;
  EXPECT_EQ(session.Position(), "4k2r/4p3/8/8/8/8/8/R3K2R w KQk -");
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, DrawClaimOfTheEnginesMoveFollowsTheMoveLine) {
  // The engine's only move, Kh8, brings the position about for the third time.
  XboardSession session("new\neasy\nsd 2\nforce\nsetboard 7k/5K2/R7/8/8/8/8/8 w - -\n"
                        "Rb6\nKh7\nRa6\nKh8\nRb6\nKh7\nRa6\ngo");
  std::string text = session.engine.ReadThrough("1/2-1/2 {Drawn by 3-fold repetition}\n");
  EXPECT_NE(text.find("move Kh8\n1/2-1/2 {Drawn by 3-fold repetition}\n"), std::string::npos) << text;
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, EngineResignsAfterARunOfLostScores) {
  // Two losing searches in a row are enough here; the run itself is counted in the unit tests.
  XboardSession session("new\neasy\nsd 3\nresign 9 2\nforce\nsetboard 4k3/8/8/8/8/8/QQ6/4K3 b - -\ngo");
  session.NextMove();
  session.Send("Qa7");
  std::string text = session.engine.ReadThrough("1-0 {Black resigns}\n");
  EXPECT_NE(text.find("tellics resign\n1-0 {Black resigns}\n"), std::string::npos) << text;
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Protocol, OfferedDrawIsAnsweredAfterTheEnginesSearch) {
  const struct {
    const char* side;
    const char* answer;
  } cases[] = {
      {"b", "tellics draw\n1/2-1/2 {Draw agreed}\nmove "},  // lost: accepted before move 40
      {"w", "tellics decline\nmove "},                        // won: declined
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    XboardSession session(std::string("new\neasy\nsd 3\nforce\nsetboard 4k3/8/8/8/8/8/QQ6/4K3 ") + c.side +
                          " - -\ndraw\ngo");
    std::string text = session.engine.ReadThrough("move ");
    EXPECT_NE(text.find(c.answer), std::string::npos) << text;
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(Protocol, MateScoresInThinkingLinesCountMovesFromOneHundredThousand) {
  const struct {
    const char* name;
    const char* fen;
    int score;     // of the last thinking line before the move
    const char* logged;  // the engine's own score text, kept in the log
  } cases[] = {
      {"mate in 1", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", 100001, "Mate"},
      {"mate in 2", "k7/8/2K5/8/8/8/8/7R w - -", 100002, "Mat02"},
      {"mated in 1", "k7/8/1K6/8/8/8/8/7R b - -", -100001, "Mat01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XboardSession session(std::string("new\neasy\npost\nnoise 0\nsd 5\nforce\nsetboard ") + c.fen + "\ngo");
    const std::vector<ThinkingLine> lines = ThinkingLines(session.engine.ReadThrough("move "));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().score, c.score) << lines.back().line;
    for (const ThinkingLine& line : lines)
      EXPECT_TRUE((line.score > -30000 && line.score < 30000) || line.score >= 100000 || line.score <= -100000)
          << line.score << " " << line.line;
    EXPECT_EQ(session.engine.Finish(), 0);
    const std::string log = session.engine.ReadFile("log.001");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find(std::to_string(c.score)), std::string::npos) << log;
  }
}

TEST(Protocol, RefusedPositionIsToldToTheUser) {
  const struct {
    const char* name;
    const char* script;
    bool refused;
  } cases[] = {
      {"setboard without kings", "setboard 8/8/8/8/8/8/8/8 w - -", true},
      {"setboard with rights its rooks do not have", "setboard 4k3/8/8/8/8/8/8/4K3 w KQ -", true},
      {"edit that leaves the board empty", "edit\n#\n.", true},
      {"sound setboard", "setboard 4k3/8/8/8/8/8/8/4K3 w - -", false},
      {"sound edit", "edit\n#\nKe1\nc\nKe8\n.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XboardSession session(std::string("new\nforce\n") + c.script);
    const std::string text = session.Sync(1);
    EXPECT_EQ(text.find("tellusererror Illegal position\n") != std::string::npos, c.refused) << text;
    // A refused position leaves the start position, as the engine's own message says.
    if (c.refused) {
      EXPECT_EQ(session.Position(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    }
    EXPECT_EQ(session.engine.Finish(), 0);
  }

  // The console keeps its own messages.
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("setboard 8/8/8/8/8/8/8/8 w - -");
  const std::string text = engine.ReadThrough("White(1): ");
  EXPECT_NE(text.find("Illegal position, using normal initial chess position\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("tellusererror"), std::string::npos) << text;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Protocol, IllegalMovesHaveTheInterfacesFormInEveryMode) {
  // Analysis: a refused move changes nothing.
  XboardSession analysis("new\nforce\nanalyze\nBb5\ne2e5\nNf3\nping 1");
  std::string text = analysis.engine.ReadThrough("pong 1\n");
  EXPECT_NE(text.find("Illegal move: Bb5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Illegal move: e2e5\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("illegal move"), std::string::npos) << text;
  analysis.Send("exit");
  analysis.engine.ReadThrough("analyze complete.\n");
  // Only the legal move was played.
  EXPECT_EQ(analysis.Position(), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -");
  EXPECT_EQ(analysis.engine.Finish(), 0);

  // The engine's own search: a move is refused as a move, another word as an unknown command.
  XboardSession thinking("new\neasy\npost\nst 30\nforce\ne2e4\ngo");
  thinking.engine.ReadThrough("\t");
  thinking.Send("d2d4\nfoo\n?");
  text = thinking.engine.ReadThrough("move ");
  EXPECT_NE(text.find("Illegal move: d2d4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Error (unknown command): foo\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("unrecognized"), std::string::npos) << text;
  EXPECT_EQ(thinking.engine.Finish(), 0);
}

TEST(Protocol, HintIsTheAnswerToHintAndNothingElse) {
  // Nothing known before the first search; after it, the move the engine expects, at once,
  // with pondering off.
  XboardSession session("new\neasy\nsd 4\nhint");
  EXPECT_EQ(session.Sync(1).find("Hint:"), std::string::npos);
  session.Send("e2e4");
  session.NextMove();
  session.Sync(2);
  session.Send("hint");
  std::string text = session.Sync(3);
  const size_t at = text.find("Hint: ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string hint = text.substr(at + 6, text.find('\n', at) - at - 6);
  // The hint is a legal move of White's.
  session.Send("force\n" + hint);
  text = session.Sync(4);
  EXPECT_EQ(text.find("Illegal move"), std::string::npos) << text;
  EXPECT_NE(session.Position().find(" b "), std::string::npos);
  EXPECT_EQ(session.engine.Finish(), 0);
  EXPECT_EQ(Count(session.engine.Output(), "Hint: "), 1u) << session.engine.Output();

  // Pondering: no hint comes unasked; the thinking lines start with the move pondered on.
  XboardSession pondering("new\npost\nst 1\ne2e4");
  pondering.NextMove();
  const std::string pondered = pondering.PonderedMove();
  pondering.Sync(5);
  pondering.Send("force");
  const std::string output = pondering.engine.Output();
  EXPECT_EQ(Count(output, "Hint: "), 1u) << output;
  const std::vector<ThinkingLine> lines = ThinkingLines(output.substr(output.find("move ")));
  ASSERT_FALSE(lines.empty());
  for (const ThinkingLine& line : lines)
    EXPECT_EQ((line.line + " ").rfind("2. " + pondered + " ", 0), 0u) << line.line;
  EXPECT_EQ(pondering.engine.Finish(), 0);
}

TEST(Protocol, RejectedFeatureNeverOfferedIsAcceptedSilently) {
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"rejected usermove", ""},
      {"rejected ics", ""},
      {"rejected sa", ""},
      {"rejected", ""},
      {"rejected san", "ERROR.  feature san rejected by xboard\n"},
      {"rejected myname", "ERROR.  feature myname rejected by xboard\n"},
      {"accepted usermove", ""},
  };
  XboardSession session;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    session.Send(c.line);
    ++number;
    EXPECT_EQ(session.Sync(number), c.answer + ("pong " + std::to_string(number) + "\n"));
  }
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(Console, ForceReplacesTheLastHalfMoveOfTheOtherSide) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 2");
  engine.ReadThrough("White(1): ");
  engine.Send("e2e4");
  engine.ReadThrough("White(2): ");
  engine.Send("force a7a6");
  engine.ReadThrough("White(2): ");
  engine.Send("force e7e9");
  EXPECT_NE(engine.ReadThrough("White(2): ").find("illegal move.\n"), std::string::npos);
  engine.Send("savepos");
  std::string text = engine.ReadThrough("FEN save complete.\n");
  EXPECT_NE(text.find("setboard rnbqkbnr/1ppppppp/p7/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n"), std::string::npos)
      << text;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Console, AnalysisTakesMovesBackWithBack) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("sd 1");
  engine.Send("analyze");
  for (const char* move : {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Nf6", "d4", "exd4", "cxd4", "Bb4+", "Nc3",
                           "Nxe4", "O-O", "Bxc3", "d5", "Bf6"})
    engine.Send(move);
  engine.ReadThrough("analyze.White(10): ");
  engine.Send("back 3");
  engine.ReadThrough("analyze.Black(8): ");
  engine.Send("back 0");  // takes nothing back but searches again
  engine.ReadThrough("analyze.Black(8): ");
  engine.Send("xyz");
  EXPECT_NE(engine.ReadThrough("analyze.Black(8): ").find("illegal move: xyz\n"), std::string::npos);
  engine.Send("back 40");
  engine.ReadThrough("analyze.White(1): ");
  engine.Send("exit");
  engine.ReadThrough("analyze complete.\n");
  engine.Send("savepos");
  std::string text = engine.ReadThrough("FEN save complete.\n");
  EXPECT_NE(text.find("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"), std::string::npos) << text;
  EXPECT_EQ(engine.Finish(), 0);
}

TEST(Console, NoPonderingWhereInputIsNeverPolled) {
  // Standard input is a pipe outside xboard mode: a ponder search could never be interrupted,
  // so the engine does not ponder and reads the next move at once.
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("st 1");
  engine.Send("e2e4");
  engine.ReadThrough("White(2): ");
  engine.Send("d2d4");
  engine.ReadThrough("White(3): ");
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
