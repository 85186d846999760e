// The tags of the current game: set, shown one at a time and as the roster.
#include <gtest/gtest.h>

#include <string>

#include "support/glue_session.h"

namespace {

using namespace test_support;

class GameCommands : public GlueSession {};

// "Tag names are matched with their case: both `white` and `EVENT` below get this text, followed
// by the fault line of the command that was given.
const std::string kUnknownTag =
    "Unknown tag name; available tag names are:\n   Event   Site   Date   Round   White   Black   Result\n";

TEST_F(GameCommands, TagsAreSetWithBlanksForUnderscoresAndShownEscaped) {
  const struct {
    const char* line;
    std::string output;
  } cases[] = {
      {"epdstpv Event Spring_Open_Final", ""},
      {"epddtpv Event", "[Event \"Spring Open Final\"]\n"},
      {"epdstpv White a\"b\\c", ""},
      {"epddtpv White", "[White \"a\\\"b\\\\c\"]\n"},
      {"epdstpv Result 1/2-1/2", ""},
      {"epddtpv Round", "[Round \"\"]\n"},
      {"epddtpv white", kUnknownTag + FaultLine("epddtpv")},
      {"epdstpv EVENT x", kUnknownTag + FaultLine("epdstpv")},
      {"epddstr",
       "[Event \"Spring Open Final\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"a\\\"b\\\\c\"]\n[Black \"\"]\n"
       "[Result \"1/2-1/2\"]\n"},
  };
  // The rows share one session and must stay in this order: each show reads what an earlier set
  // stored, and the closing roster also proves that the refused `EVENT x` left Event unchanged.
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
  // Every later PGN of the engine's game carries them.
  const std::string pgn = Run("epddpgn");
  EXPECT_EQ(pgn.rfind("[Event \"Spring Open Final\"]\n", 0), 0u) << pgn;
  // Result is the last tag, and the move text after the blank line is a bare `*`: setting the tag
  // to 1/2-1/2 does not change the marker that ends a game without moves.
  EXPECT_NE(pgn.find("[Result \"1/2-1/2\"]\n\n*\n\n"), std::string::npos) << pgn;
}

TEST_F(GameCommands, AGameThatCannotBeReplayedIsNoPgn) {
  // `pass` takes the place of a move in the history, so there is no game to rebuild and showing,
  // saving and appending must all fail.
  std::fprintf(game_history_stream, "%9s\n", "pass");
  std::fflush(game_history_stream);
  game.side_to_move = black;
  const std::string file = testing::TempDir() + "glue_no_game.pgn";
  std::remove(file.c_str());
  EXPECT_EQ(Run("epddpgn"), FaultLine("epddpgn"));
  EXPECT_EQ(Run("epdspgn " + file), FaultLine("epdspgn"));
  EXPECT_EQ(Run("epdapgn " + file), FaultLine("epdapgn"));
  // The file was removed beforehand, so a failed open shows that neither the save nor the append
  // created it.
  EXPECT_EQ(std::fopen(file.c_str(), "r"), nullptr);
  game.side_to_move = white;
  EXPECT_EQ(Run("epdspgn /no/such/folder/game.pgn"), FaultLine("epdspgn"));
}

}  // namespace
