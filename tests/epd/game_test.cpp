/*
 * Checks how the toolkit records games and writes them as PGN: tag section, numbered movetext,
 * result and line wrapping, and the linked list that holds the games. RecordAndPlay carries a game
 * forward by one move, keeping the game record and the kit's position in step. Tests that play
 * moves call PrepareKit first, since the moves are looked up in the current list.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "epd/game.h"
#include "support/epd_kit.h"

namespace {

using test_support::ListMove;
using test_support::LoadKit;
using test_support::PrepareKit;
using test_support::TakeText;

// Records the current list's move spelled san in the game, plays it and builds the next list.
void RecordAndPlay(EPDGame* game, const std::string& san) {
  const EPDMove* move = ListMove(san);
  ASSERT_NE(move, nullptr) << san;
  // The move is recorded while its own position is still current, then played. The rebuilt list
  // serves the next lookup, and the pointer into the old list must not be used after that.
  EPDRecordPlayedMove(game, move);
  EPDExecuteUpdate(move);
  EPDForgetHistory();
  EPDBuildMoveList();
}

constexpr const char* kEmptyTags =
    "[Event \"\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n[Result \"\"]\n";

TEST(KitGameRecords, NewGameIsTagsAndAStar) {
  EPDGame* game = EPDNewGame();
  EXPECT_EQ(TakeText(EPDFormatGame(game)), std::string(kEmptyTags) + "\n*\n\n");
  EXPECT_EQ(EPDGetTermination(game), kGameUnterminated);
  EXPECT_EQ(EPDCountPlayedMoves(game), 0);
  EPDDropGame(game);
}

TEST(KitGameRecords, MovetextNumbersTheMoves) {
  PrepareKit();
  EPDGame* game = EPDNewGame();
  RecordAndPlay(game, "e4");
  EPDSetTermination(game, kWhiteWins);
  EXPECT_EQ(TakeText(EPDFormatMovetext(game)), "1. e4 1-0\n");
  EPDDropGame(game);

  // Black is to move at move 12, so the text opens with "12. ..." and White's next move takes 13.
  // With no result set, the star ends it.
  ASSERT_TRUE(LoadKit("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - fmvn 12;"));
  game = EPDNewGame();
  RecordAndPlay(game, "Nf6");
  RecordAndPlay(game, "Bc4");
  RecordAndPlay(game, "Bc5");
  EXPECT_EQ(TakeText(EPDFormatMovetext(game)), "12. ... Nf6 13. Bc4 Bc5 *\n");
  EPDDropGame(game);
}

TEST(KitGameRecords, RecordedFlagsSpellChecksAndMatesLater) {
  PrepareKit();
  EPDGame* game = EPDNewGame();
  for (const char* san : {"f3", "e5", "g4", "Qh4#"}) RecordAndPlay(game, san);
  EPDResetPosition();  // the text no longer needs the position
  EPDSetTermination(game, kBlackWins);
  EXPECT_EQ(TakeText(EPDFormatMovetext(game)), "1. f3 e5 2. g4 Qh4# 0-1\n");
  EPDDropGame(game);
}

// The 30 rounds of four moves make 60 numbered pairs of 11 or 12 characters each, about 700 in
// all, so more than five lines must appear and the last number is 60.
TEST(KitGameRecords, LongGamesWrapBeforeColumnEighty) {
  PrepareKit();
  EPDGame* game = EPDNewGame();
  // Knights out and back: 120 moves of "Nf3"-like tokens.
  for (int i = 0; i < 30; ++i)
    for (const char* san : {"Nf3", "Nf6", "Ng1", "Ng8"}) RecordAndPlay(game, san);
  EPDSetTermination(game, kDrawnGame);
  const std::string text = TakeText(EPDFormatMovetext(game));
  std::istringstream lines(text);
  std::string line, last;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_NE(line.front(), ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
    last = line;
  }
  EXPECT_GT(count, 5);
  EXPECT_EQ(last.substr(last.size() - 7), "1/2-1/2");
  EXPECT_NE(text.find("60. Ng1 Ng8 1/2-1/2"), std::string::npos);
  EPDDropGame(game);
}

// Quotes and backslashes get their backslash only when the section is written; the game keeps the
// plain value, so escaping is not applied twice.
TEST(KitGameRecords, TagValuesAreEscaped) {
  EPDGame* game = EPDNewGame();
  EPDSetTag(game, EPDTagIndex("White"), "a\"b\\c");
  EPDSetTag(game, EPDTagIndex("Event"), std::string(600, 'e').c_str());
  const std::string tags = TakeText(EPDFormatTagSection(game));
  EXPECT_NE(tags.find("[White \"a\\\"b\\\\c\"]\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[Event \"" + std::string(600, 'e') + "\"]\n"), std::string::npos) << "no truncation";
  EXPECT_STREQ(EPDGetTag(game, 4), "a\"b\\c") << "stored as given";
  EPDDropGame(game);
}

TEST(KitGameRecords, TagNamesAreExact) {
  EXPECT_EQ(EPDTagIndex("Result"), 6);
  EXPECT_EQ(EPDTagIndex("result"), -1);
  EXPECT_EQ(EPDTagIndex("Event"), 0);
  EXPECT_STREQ(EPDTagName(3), "Round");
}

TEST(KitGameRecords, DroppingAnyGameKeepsTheListLinked) {
  // The list is global and may hold games of other tests, so it is set aside and put back at the
  // end; the checks on head and tail need a list that starts empty.
  EPDGameList kept = epd_game_list;
  epd_game_list = EPDGameList{nullptr, nullptr};
  EPDGame* a = EPDNewGame();
  EPDGame* b = EPDNewGame();
  EPDGame* c = EPDNewGame();
  EPDGame* d = EPDNewGame();
  // Dropping null must leave the four games linked as they are.
  EPDDropGame(nullptr);
  EPDDropGame(b);  // middle
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  EPDDropGame(a);  // head
  EXPECT_EQ(epd_game_list.head, c);
  EXPECT_EQ(c->prev, nullptr);
  EPDDropGame(d);  // tail
  EXPECT_EQ(epd_game_list.tail, c);
  EXPECT_EQ(c->next, nullptr);
  EPDDropGame(c);
  EXPECT_EQ(epd_game_list.head, nullptr);
  EXPECT_EQ(epd_game_list.tail, nullptr);
  epd_game_list = kept;
}

}  // namespace
