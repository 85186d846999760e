// The PGN reader on small texts for each rule, and on two real collections against pgn-extract.
#include "notation/pgn_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/build.h"
#include "book/book_format.h"
#include "driver/game_setup.h"
#include "driver/game_record.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/movetext.h"
#include "support/captured_stdout.h"
#include "support/command_line.h"
#include "support/engine_state.h"
#include "support/position.h"
#include "support/command_output.h"
#include "support/epd_oracles.h"
#include "support/pgn_games.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

// The path comes from the name the compiler was given for this source, so the source tree must
// still be in place when the test runs.
const std::filesystem::path kFixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";

// One result of ReadPgnItem, copied out of the reader's globals. The tables below write the kind
// as a number: 0 for a word of the movetext, 1 for a tag line, 2 for the first word of a variation
// offered as a suggestion.
struct Item {
  int kind;
  std::string text;
  int weight;
  bool operator==(const Item& other) const {
    return kind == other.kind && text == other.text && weight == other.weight;
  }
};

// With this operator a failed comparison prints the items as readable text in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.kind << ", \"" << item.text << "\", " << item.weight << "}";
}

// A memory stream over text; closed by the caller.
FILE* StreamOver(const std::string& text) {
  FILE* stream = tmpfile();
  std::fwrite(text.data(), 1, text.size(), stream);
  // Writing leaves the stream at its end, and C requires a repositioning between writing and
  // reading. The temporary file disappears when the caller closes the stream.
  std::rewind(stream);
  return stream;
}

// Every item of text up to the end of the file; modes[i] is the mode of call i (the last one
// repeats).
std::vector<Item> ItemsOf(const std::string& text, std::vector<int> modes, std::string* output = nullptr) {
  FILE* stream = StreamOver(text);
  std::vector<Item> items;
  std::string printed = test_support::OutputOf([&] {
    // A call without a stream clears what the reader remembers from the text before, such as its
    // line count. Without it one case could influence the next.
    ReadPgnItem(nullptr, 0);
    // The cap ends the loop even if the end of the file is never reported. It also limits a text
    // to 400 items, more than the texts here hold.
    for (size_t call = 0; call < 400; ++call) {
      // Modes {0, -1, 0} give the second call mode -1 and later calls mode 0. The list must not be
      // empty, since size() - 1 would wrap around.
      const int kind = ReadPgnItem(stream, modes[call < modes.size() ? call : modes.size() - 1]);
      if (kind == PgnEndOfFile) break;
      // The text is copied into a string at once because the next call reuses pgn_item_text.
      items.push_back({kind, pgn_item_text, pgn_play_weight});
    }
  });
  std::fclose(stream);
  if (output) *output = printed;
  return items;
}

class PgnReader : public testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetEngineState();
    game_tags = GameTags{};
    // These hooks carry tag values into game_tags and the game result.
    // WithoutHooksTagsChangeNothing replaces them with empty ones to show that reading alone
    // stores nothing.
    pgn_tag_hooks = GameRecordTagHooks();
    verbosity_mask = 0xCFF;
  }
  // The hooks are global, so they are emptied again to keep tags read by later tests out of the
  // game record.
  void TearDown() override { pgn_tag_hooks = PgnTagHooks{}; }
};

struct ItemCase {
  const char* name;
  std::string text;
  std::vector<int> modes;
  std::vector<Item> items;
};

TEST_F(PgnReader, ItemsOfSmallTexts) {
  const std::string tag = "[Event \"E\"]";
  // Leading digits go as a move number, which is why "1-0" arrives as "-0" and "1/2-1/2" as
  // "/2-1/2", while "0-0" stays whole as castling. A suggestion keeps its number, as in "1.d4". In
  // the mode -1 row the first call returns e4, the second drops "e5 Nf3" and returns d4 from the
  // next line, and the third returns d5.
  const ItemCase cases[] = {
      {"move numbers go", "1. e4 e5 2. Nf3", {0}, {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}}},
      {"castling and results", "12.Nf3 12. 0-0 O-O 0-0-0 * $14 1-0 0-1 1/2-1/2 --", {0},
       {{0, "Nf3", 0}, {0, "0-0", 0}, {0, "O-O", 0}, {0, "0-0-0", 0}, {0, "-0", 0}, {0, "-1", 0},
        {0, "/2-1/2", 0}, {0, "--", 0}}},
      {"play weights", "e4 {play 25} e5 d4 {play -7} c4 {play} Nc3 {replay 40}", {0},
       {{0, "e4", 25}, {0, "e5", 0}, {0, "d4", -7}, {0, "c4", 0}, {0, "Nc3", 40}}},
      {"a weight only from the comment right behind", "e4 {good} e5 {play 30} d4 {x}{play 9} c4 {play 5}{y}", {0},
       {{0, "e4", 0}, {0, "e5", 30}, {0, "d4", 0}, {0, "c4", 5}}},
      {"no weight without a comment right behind", "e4 e5 {play 9}", {0}, {{0, "e4", 0}, {0, "e5", 9}}},
      {"a brace ends the word before it", "1. e4{c} e5 2. Nf3", {0}, {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}}},
      {"so does a parenthesis", "1. e4 e5(1...c5 2.Nf3) 2. Nf3", {0}, {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}}},
      {"and a glyph", "1. e4$1 e5$14$2 2. Nf3!?$3", {0}, {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3!?", 0}}},
      {"a region ends at its closing mark", "e4 {c}e5 (d4 (c4))Nf3{x}(d4)d4", {0},
       {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}, {0, "d4", 0}}},
      {"a glued comment is no suggestion", "Nf3{!} e5", {1}, {{0, "Nf3", 0}, {0, "e5", 0}}},
      {"a glued weight", "e4{play 25} e5", {0}, {{0, "e4", 25}, {0, "e5", 0}}},
      {"a glyph ends a suggestion", "e4 (d4$1 d5) e5", {1}, {{0, "e4", 0}, {2, "d4", 0}, {0, "e5", 0}}},
      {"a semicolon comment runs to the end of its line", "e4 ; Nf3 { ( [\ne5;Nc6\n;d4\nNf3", {0},
       {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}}},
      {"in a variation it hides a closing parenthesis", "e4 (d4 ; )\nd5) e5", {1},
       {{0, "e4", 0}, {2, "d4", 0}, {0, "e5", 0}}},
      {"inside braces it is text", "e4 {a ; b} e5 {c ;\n} d4", {0}, {{0, "e4", 0}, {0, "e5", 0}, {0, "d4", 0}}},
      {"an escaped line is passed over", "e4\n% Nf3 { (\ne5\n % d4\n[Event \"E\"]\n%[Site \"S\"]", {0},
       {{0, "e4", 0}, {0, "e5", 0}, {0, "d4", 0}, {1, "[Event \"E\"]", 0}}},
      {"also in a variation", "e4 (d4\n% ) Nf3\nd5) e5", {0}, {{0, "e4", 0}, {0, "e5", 0}}},
      {"but not in braces", "e4 {a\n% b } e5", {0}, {{0, "e4", 0}, {0, "e5", 0}}},
      {"variation skipped", "e4 (1.d4 d5) e5", {0}, {{0, "e4", 0}, {0, "e5", 0}}},
      {"variation suggested", "e4 (1.d4 d5) e5", {1}, {{0, "e4", 0}, {2, "1.d4", 0}, {0, "e5", 0}}},
      {"nested variations give their first word", "e4 (d4 (c4 c5) d5) e5", {1},
       {{0, "e4", 0}, {2, "d4", 0}, {0, "e5", 0}}},
      {"glyphs are no suggestion", "e4 {! +=} ($1 0-0) e5", {1}, {{0, "e4", 0}, {2, "0-0", 0}, {0, "e5", 0}}},
      {"brackets inside braces do not count", "e4 { [%clk 0:01:02] } e5", {1}, {{0, "e4", 0}, {0, "e5", 0}}},
      {"parentheses inside braces do not count", "e4 {a ( b} e5 (c4 {)} c5) d4", {0},
       {{0, "e4", 0}, {0, "e5", 0}, {0, "d4", 0}}},
      {"comments span lines; a tag inside is no tag", "e4 {a\n[Event \"no\"]\nb} e5", {0},
       {{0, "e4", 0}, {0, "e5", 0}}},
      {"a tag line hides the rest of its line", tag + " 1. e4\n1. d4", {0}, {{1, tag + " 1. e4", 0}, {0, "d4", 0}}},
      {"a tag line without quotes", "[Event x]\ne4", {0}, {{1, "[Event x]", 0}, {0, "e4", 0}}},
      {"carriage returns", "[Site \"S\"]\r\n\r\ne4 e5\r\n", {0}, {{1, "[Site \"S\"] ", 0}, {0, "e4", 0}, {0, "e5", 0}}},
      {"mode -1 drops the rest of the line", "e4 e5 Nf3\nd4 d5", {0, -1, 0}, {{0, "e4", 0}, {0, "d4", 0}, {0, "d5", 0}}},
      {"a stray closing mark is a word", "e4 } e5) Nf3", {0}, {{0, "e4", 0}, {0, "e5)", 0}, {0, "Nf3", 0}}},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemsOf(c.text, c.modes), c.items);
  }
}

TEST_F(PgnReader, TagsGoIntoTheirFieldsByExactName) {
  // The value is meant to overflow its field. It is expected back cut to kTagRoom - 1 characters,
  // which leaves room for the closing zero.
  const std::string long_value(200, 'x');
  std::string output;
  // EventDate, WhiteTitle and BlackFideId begin like tags that have a field. Matching by prefix
  // would overwrite Event with "2000.01.01" or White with "GM", because the longer names come
  // later in the text.
  ItemsOf("[Event \"Open\"]\n[EventDate \"2000.01.01\"]\n[Site \"Here\"]\n[Date \"1999.12.31\"]\n"
          "[Round \"3\"]\n[White \"A \\\"B\\\" C\\\\\"]\n[WhiteTitle \"GM\"]\n[WhiteElo \"2700\"]\n"
          "[Black \"" + long_value + "\"]\n[BlackElo \"2600\"]\n[BlackFideId \"9\"]\n[Result \"0-1\"]\n",
          {0}, &output);
  EXPECT_STREQ(game_tags.event, "Open");
  EXPECT_STREQ(game_tags.site, "Here");
  EXPECT_STREQ(game_tags.date, "1999.12.31");
  EXPECT_STREQ(game_tags.round, "3");
  // Escapes are resolved on the way into the field: a backslash with a quote becomes the quote,
  // and a doubled backslash becomes one.
  EXPECT_STREQ(game_tags.white, "A \"B\" C\\");
  EXPECT_STREQ(game_tags.white_elo, "2700");
  EXPECT_EQ(game_tags.black, long_value.substr(0, kTagRoom - 1));
  EXPECT_STREQ(game_tags.black_elo, "2600");
  EXPECT_STREQ(game.game_result, "0-1");
  EXPECT_EQ(output, "");

  // A value that is no result leaves "*"; a tag a game lacks keeps the last value.
  ItemsOf("[Result \"1-0 (adjourned, then agreed)\"]\n[Event \"Next\"]\n", {0});
  EXPECT_STREQ(game.game_result, "*");
  EXPECT_STREQ(game_tags.event, "Next");
  EXPECT_STREQ(game_tags.site, "Here");
  for (const char* result : {"1-0", "0-1", "1/2-1/2", "*"}) {
    ItemsOf(std::string("[Result \"") + result + "\"]\n", {0});
    EXPECT_STREQ(game.game_result, result);
  }
}

TEST_F(PgnReader, WithoutHooksTagsChangeNothing) {
  pgn_tag_hooks = PgnTagHooks{};
  std::snprintf(game_tags.event, kTagRoom, "Mine");
  const GameTags kept = game_tags;
  const std::string position = test_support::PositionText();
  const std::vector<Item> items = ItemsOf(
      "[Event \"E\"]\n[White \"W\"]\n[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 1-0\n", {0});
  // The FEN line yields no item even when no hook takes it, and the result after the move still
  // comes through as the word "-0".
  EXPECT_EQ(items, (std::vector<Item>{{1, "[Event \"E\"]", 0}, {1, "[White \"W\"]", 0}, {1, "[Result \"1-0\"]", 0},
                                      {0, "Kd7", 0}, {0, "-0", 0}}));
  // Comparing the bytes also catches a write behind the closing zero of a field, which a text
  // comparison would miss.
  EXPECT_EQ(std::memcmp(&game_tags, &kept, sizeof kept), 0);
  EXPECT_STREQ(game.game_result, "*");
  EXPECT_EQ(test_support::PositionText(), position);
  EXPECT_STREQ(game.initial_fen, "");
}

TEST_F(PgnReader, FenTagSetsThePositionAndYieldsNoItem) {
  const std::vector<Item> items =
      ItemsOf("[Event \"E\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Kd7 2. e4\n", {0});
  const std::vector<Item> expected = {
      {1, "[Event \"E\"]", 0}, {1, "[SetUp \"1\"]", 0}, {0, "Kd7", 0}, {0, "e4", 0}};
  EXPECT_EQ(items, expected);
  // The reader hands out moves without playing them. After Kd7 and e4 have been read, the board
  // therefore still shows the position of the tag with Black to move.
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(test_support::FourFields(test_support::PositionText()), "4k3/8/8/8/8/8/4P3/4K3 b - -");
  EXPECT_EQ(test_support::FourFields(game.initial_fen), "4k3/8/8/8/8/8/4P3/4K3 b - -");
}

TEST_F(PgnReader, CommentOpenFor100LinesIsReportedAndReadingGoesOn) {
  std::string text;
  for (int line = 1; line <= 9; ++line) text += "e4\n";
  text += "{ never closed\n";  // line 10
  for (int line = 11; line <= 109; ++line) text += "words ( and ) more\n";
  text += "Nf3 e5\n";  // line 110
  text += "d4\n";
  std::string output;
  const std::vector<Item> items = ItemsOf(text, {0}, &output);
  // Nine times e4, then Nf3, e5 and d4 make twelve items, so index 9 is the first word after the
  // comment and index 11 the last of the text.
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[9], (Item{0, "Nf3", 0}));
  EXPECT_EQ(items[11], (Item{0, "d4", 0}));
  EXPECT_EQ(output, "ERROR.  comment spans over 100 lines, starting at line 10\n");
  FILE* stream = StreamOver(text);
  ReadPgnItem(nullptr, 0);
  // This second pass is there for the line count. Its output is captured so that the expected
  // error does not appear in the test log.
  test_support::OutputOf([&] {
    while (ReadPgnItem(stream, 0) != PgnEndOfFile) {
    }
  });
  // The count stays available after the end of the file: 9 + 1 + 99 + 1 + 1 = 111 lines. The call
  // without a stream then sets it back to 0.
  EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 111);
  EXPECT_EQ(ReadPgnItem(nullptr, 0), 0);
  EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 0);
  std::fclose(stream);
}

TEST_F(PgnReader, LongLinesAreReadInPieces) {
  // 4096 characters: the word across the piece boundary is read as two words.
  const std::string cut = std::string(4093, ' ') + "Nf3\ne4\n";
  // The first piece takes 4095 characters, the 4093 blanks and "Nf". The next piece is "3" with
  // the newline, and a bare digit is dropped as a move number, so only "Nf" and "e4" come out.
  std::vector<Item> items = ItemsOf(cut, {0});
  EXPECT_EQ(items, (std::vector<Item>{{0, "Nf", 0}, {0, "e4", 0}}));
  FILE* stream = StreamOver(cut);
  ReadPgnItem(nullptr, 0);
  while (ReadPgnItem(stream, 0) != PgnEndOfFile) {
  }
  // The count goes by pieces: the long line takes two and the e4 line one, which gives 3 for a
  // text of two lines.
  EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 3);
  std::fclose(stream);

  // Exactly 4095 characters fill one piece and its newline ends it.
  stream = StreamOver(std::string(4093, ' ') + "e4\nd4\n");
  ReadPgnItem(nullptr, 0);
  EXPECT_EQ(ReadPgnItem(stream, 0), PgnMoveToken);
  EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 1);
  EXPECT_EQ(ReadPgnItem(stream, 0), PgnMoveToken);
  EXPECT_STREQ(pgn_item_text, "d4");
  EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 2);
  std::fclose(stream);

  // An escaped line and a semicolon comment go to the end of their lines, every piece counted.
  for (const char* start : {"%", "e4 ;"}) {
    SCOPED_TRACE(start);
    // With 5000 filler characters the line takes two pieces. If skipping stopped at the piece
    // boundary, the Nf3 in the second piece would come out as a move. The d4 behind it is then in
    // piece 3.
    stream = StreamOver(start + std::string(5000, 'x') + " Nf3\nd4\n");
    ReadPgnItem(nullptr, 0);
    EXPECT_EQ(ReadPgnItem(stream, 0), PgnMoveToken);
    // The semicolon text has e4 ahead of its comment, so it needs one more call before d4 is the
    // current item.
    if (start[0] != '%') {
      EXPECT_EQ(ReadPgnItem(stream, 0), PgnMoveToken);
    }
    EXPECT_STREQ(pgn_item_text, "d4");
    EXPECT_EQ(ReadPgnItem(stream, PgnAskLineNumber), 3);
    std::fclose(stream);
  }
}

TEST_F(PgnReader, TokensToMoves) {
  SearchBlock* root = RootBlock();
  test_support::RunCommandLine("setboard " "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // Castling is given in coordinates as the king's move over two squares, and the tokens 0-0 and
  // O-O-O must produce the same move words.
  const MoveWord e1g1 = ParseCoordinateMove(root, "e1g1", 0, white, 1, 0);
  const MoveWord e1c1 = ParseCoordinateMove(root, "e1c1", 0, white, 1, 0);
  // A zero stands for a token that yields no move, such as what is left of a result, an impossible
  // move or an empty text. Move numbers and trailing marks do not hinder a match, as "12.Kf1" and
  // "Rxa8!?" show.
  struct {
    const char* token;
    int move;
  } cases[] = {
      {"-0", 0},      {"/2-1/2", 0},          {"--", 0},    {"exit", kPgnExitToken},
      {"12.exit", kPgnExitToken},             {"0-0", static_cast<int>(e1g1)},
      {"O-O-O", static_cast<int>(e1c1)},     {"12.Kf1", static_cast<int>(ParseCoordinateMove(root, "e1f1", 0, white, 1, 0))},
      {"Rxa8!?", static_cast<int>(ParseCoordinateMove(root, "a1a8", 0, white, 1, 0))},
      {"Nf3", 0},     {"Ke2e4", 0},           {"play", 0},  {"", 0},
  };
  std::string output = test_support::OutputOf([&] {
    for (const auto& c : cases) EXPECT_EQ(PgnTokenToMove(root, c.token, 0, white), c.move) << c.token;
  });
  EXPECT_EQ(output, "");  // silent
}

// ---- the forms of movetext against pgn-extract and chess.js ----

// The moves of each game of the file in SAN, read as "read" does: a tag line after moves begins
// the next game. A token that is neither a move nor a result stands as "?token".
std::vector<std::string> ReaderGameMoves(const std::string& path) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) return {};
  SearchBlock* root = RootBlock();
  std::vector<std::string> games;
  // Starting with true makes the first tag line open the first game. Further tag lines of the same
  // game find it false and leave the board alone.
  bool moves_seen = true;
  ReadPgnItem(nullptr, 0);
  for (int kind; (kind = ReadPgnItem(stream, 0)) != PgnEndOfFile;) {
    if (kind == PgnTagLine) {
      if (moves_seen) {
        // The FEN kept from the game before is cleared ahead of the load so that it cannot carry
        // over. A FEN tag must stand behind another tag of its own game, because this reset comes
        // with the first tag line returned.
        game.initial_fen[0] = 0;
        LoadStartPosition(root);
        games.emplace_back();
        moves_seen = false;
      }
      continue;
    }
    const std::string token = pgn_item_text;
    const int move = PgnTokenToMove(root, token.c_str(), 0, game.side_to_move);
    // Movetext without a tag line in front still gets a game to go into.
    if (games.empty()) games.emplace_back();
    std::string& line = games.back();
    // The blank is added before it is known whether the token adds a word. A result takes it off
    // again, so "e4 e5 " ends as "e4 e5" and compares equal to the oracle's line.
    if (!line.empty()) line += ' ';
    if (move <= 0) {
      if (token != "-0" && token != "-1" && token != "/2-1/2") line += "?" + token;
      else if (!line.empty()) line.pop_back();
      continue;
    }
    moves_seen = true;
    // The move is put into words before it is played, since its text depends on the position it
    // starts from.
    line += FormatMoveText(root, static_cast<MoveWord>(move), 0, game.side_to_move);
    root->plies.ply_state[1] = root->plies.ply_state[0];
    ApplyGameMove(root, static_cast<MoveWord>(move), game.side_to_move);
    // Applying the move leaves the side to move as it was. Without this change of side the next
    // token would be looked up among the wrong side's moves.
    game.side_to_move ^= 1;
  }
  std::fclose(stream);
  return games;
}

// A move in the lines of ReaderGameMoves holds no blank, so the number of words is the number of
// moves.
int WordCount(const std::string& text) {
  std::istringstream words(text);
  int count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

TEST_F(PgnReader, MovetextFormsAreReadAsPgnExtractAndChessJsReadThem) {
  // Comments, variations and glyphs glued to the moves, nested regions, lines escaped with "%"
  // (which chess.js refuses) and ";" comments (which pgn-extract refuses).
  const std::string path = (kFixtures / "pgn_forms.pgn").string();
  verbosity_mask = 0;
  const std::vector<std::string> read = ReaderGameMoves(path);
  ASSERT_EQ(read.size(), 7u);
  const std::string program = test_support::PgnExtract();
  const std::string node = test_support::ChessJsNode();
  // One of the two programs is enough to go on. The number of games has been checked by then even
  // where the test is skipped.
  if (program.empty() && node.empty())
    GTEST_SKIP() << "neither pgn-extract nor chess.js is installed (.ci/install-deps installs both)";
  // Counts for each game how many programs gave moves to compare with.
  std::vector<int> readers(read.size());
  const struct {
    const char* name;
    std::vector<std::string> moves;
  } oracles[] = {
      {"pgn-extract", program.empty() ? std::vector<std::string>{} : test_support::PgnExtractGameMoves(program, path)},
      {"chess.js", node.empty() ? std::vector<std::string>{} : test_support::ChessJsGameMoves(node, path)},
  };
  for (const auto& oracle : oracles) {
    SCOPED_TRACE(oracle.name);
    // An absent program leaves an empty list and is passed over, and so is one that lists nothing.
    // With both installed, the count of readers below still catches that.
    if (oracle.moves.empty()) continue;
    ASSERT_EQ(oracle.moves.size(), read.size());
    for (size_t g = 0; g < read.size(); ++g) {
      if (oracle.moves[g] == test_support::kRefusedGame) continue;
      EXPECT_EQ(read[g], oracle.moves[g]) << "game " << g + 1;
      ++readers[g];
    }
  }
  if (!program.empty() && !node.empty()) {
    // Each program refuses some of the forms, so a game may lack one reader but not both.
    // Otherwise its moves would have been compared with nothing.
    for (size_t g = 0; g < read.size(); ++g) EXPECT_GE(readers[g], 1) << "game " << g + 1 << " read by neither";
  }

  // The book builder reads every one of those moves and no other.
  int moves = 0;
  // The totals link the two readers of the file: the builder has to report as many parsed moves as
  // ReaderGameMoves found words.
  for (const std::string& line : read) moves += WordCount(line);
  const std::string book = test_support::TempPath("forms.bin");
  BookBuildRequest request;
  request.output_name = book.c_str();
  request.input_name = path.c_str();
  request.max_ply = 100;
  request.version_word = BookVersionWord("22.8 QX");
  BookBuildResult built;
  const std::string printed = test_support::OutputOf([&] { built = BuildBook(request); });
  // The result hands back an open stream that is closed here. Closing and removing come before the
  // assertion, so a failed build leaves no file behind.
  if (built.book) std::fclose(built.book);
  std::remove(book.c_str());
  ASSERT_EQ(built.outcome, BookBuilt) << printed;
  EXPECT_EQ(built.figures.games, 7);
  EXPECT_EQ(built.figures.moves_parsed, moves);
  EXPECT_EQ(built.figures.errors, 0) << printed;
}

// ---- the real collections against pgn-extract ----

struct GameRecord {
  std::vector<std::string> positions;  // four FEN fields, the start and after every move
};

// The four FEN fields of each position of each game, as pgn-extract lists them.
std::vector<GameRecord> PgnExtractPositions(const std::string& program, const std::string& path) {
  // The --nofauxep option makes pgn-extract leave out en-passant squares where no capture is
  // possible, which is the source of the one difference CompareCollection accepts.
  const std::string text =
      test_support::CommandText(program + " -s --nofauxep -Wepd " + test_support::Quoted(path) + " 2>/dev/null");
  // The list starts with one empty record to fill. A blank line opens another only if the current
  // one holds positions, so several blank lines in a row add no empty games, and a record left
  // empty at the end is removed.
  std::vector<GameRecord> games(1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string placement, side, castling, enpassant;
    if (!(words >> placement >> side >> castling >> enpassant)) {
      if (!games.back().positions.empty()) games.emplace_back();
      continue;
    }
    games.back().positions.push_back(placement + " " + side + " " + castling + " " + enpassant);
  }
  if (games.back().positions.empty()) games.pop_back();
  return games;
}

std::string PositionFields() { return test_support::FourFields(test_support::PositionText()); }

// The tag name and value of a tag line, read here without the reader.
bool SplitTagLine(const std::string& line, std::string* name, std::string* value) {
  const size_t open = line.find('[');
  const size_t quote = line.find('"');
  const size_t close = line.rfind('"');
  // A line with a single quote finds the same place from both ends and is refused along with lines
  // without quotes. Escapes stay as written, so a value with a backslash would differ from what
  // the reader stores.
  if (open == std::string::npos || quote == std::string::npos || close == quote) return false;
  std::istringstream words(line.substr(open + 1, quote - open - 1));
  words >> *name;
  *value = line.substr(quote + 1, close - quote - 1);
  return true;
}

const char* FieldOfTag(const std::string& name) {
  // The pointers lead to the live fields, so the comparison sees what the reader has just stored.
  // A tag without a field gives null, and the caller passes over it.
  const std::map<std::string, const char*> fields = {
      {"Event", game_tags.event}, {"Site", game_tags.site},           {"Date", game_tags.date},
      {"Round", game_tags.round}, {"White", game_tags.white},         {"WhiteElo", game_tags.white_elo},
      {"Black", game_tags.black}, {"BlackElo", game_tags.black_elo}, {"Result", game.game_result}};
  auto found = fields.find(name);
  return found == fields.end() ? nullptr : found->second;
}

// 1 when no legal capture of the side to move lands on the position's en-passant target.
bool TargetIsUnusable(SearchBlock* root, Color side) {
  const Square target = root->plies.ply_state[0].enpassant_target;
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = CollectCaptures(root, 0, side, list);
  root->plies.ply_state[1] = root->plies.ply_state[0];
  for (MoveWord* m = list; m < end; ++m) {
    // The target square is empty, so a capture landing there can only be made by a pawn, and other
    // captures need no trial.
    if (MoveTo(*m) != target || MovePiece(*m) != pawn) continue;
    ApplyMove(root, 0, *m, side);
    // The verdict is kept in a variable because the move has to be taken back before the function
    // may return.
    const bool legal = !IsInCheck(root, side);
    RetractMove(root, 0, *m, side);
    if (legal) return false;
  }
  return true;
}

// Reads every game of the file as "read" and book building do: a tag line after moves starts
// the next game. Each position must equal pgn-extract's, each tag its line's value.
void CompareCollection(const std::string& program, const char* file_name, int expected_unusable_targets) {
  SCOPED_TRACE(file_name);
  const std::string path = std::string(MORVIK_DATA_DIR) + "/pgn/" + file_name;
  const std::vector<GameRecord> oracle = PgnExtractPositions(program, path);
  ASSERT_FALSE(oracle.empty());
  FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  SearchBlock* root = RootBlock();
  std::vector<GameRecord> read;
  bool moves_seen = true;
  int tags_checked = 0, unusable_targets = 0;
  ReadPgnItem(nullptr, 0);
  for (;;) {
    const int kind = ReadPgnItem(stream, 0);
    if (kind == PgnEndOfFile) break;
    if (kind == PgnTagLine) {
      if (moves_seen) {
        game.initial_fen[0] = 0;
        LoadStartPosition(root);
        read.emplace_back();
        // The start position is recorded at the first tag line, before later tags are read. The
        // collections must therefore hold games from the usual starting position.
        read.back().positions.push_back(PositionFields());
        moves_seen = false;
      }
      std::string name, value;
      if (SplitTagLine(pgn_item_text, &name, &value) && FieldOfTag(name)) {
        EXPECT_EQ(FieldOfTag(name), value) << pgn_item_text;
        ++tags_checked;
      }
      continue;
    }
    const std::string token = pgn_item_text;
    const int move = PgnTokenToMove(root, token.c_str(), 0, game.side_to_move);
    if (move <= 0) {
      // The three leftovers of a result are the only words allowed to yield no move, so a move the
      // engine cannot read fails here with its game number.
      EXPECT_TRUE(token == "-0" || token == "-1" || token == "/2-1/2") << "game " << read.size() << ": " << token;
      continue;
    }
    moves_seen = true;
    root->plies.ply_state[1] = root->plies.ply_state[0];
    ApplyGameMove(root, static_cast<MoveWord>(move), game.side_to_move);
    game.side_to_move ^= 1;
    std::string fields = PositionFields();
    // The number of positions stored so far is the index of the one about to be added, with the
    // start at 0. The file must begin with a tag line, or there would be no game to index.
    const size_t game_index = read.size() - 1, ply = read.back().positions.size();
    // Beyond the end of the oracle's list nothing is looked up. A difference in length shows in
    // the final comparison of the whole lists.
    if (game_index < oracle.size() && ply < oracle[game_index].positions.size()) {
      const std::string& expected = oracle[game_index].positions[ply];
      // The engine keeps a target that a pinned pawn beside the pawn cannot use.
      if (fields != expected && root->plies.ply_state[0].enpassant_target && TargetIsUnusable(root, game.side_to_move) &&
          fields.substr(0, fields.rfind(' ')) == expected.substr(0, expected.rfind(' ')) &&
          expected.substr(expected.rfind(' ')) == " -") {
        // The exception needs equal placement, side and castling, "-" from the oracle and no legal
        // capture on the target. Counting it against a fixed number keeps it from hiding other
        // differences.
        ++unusable_targets;
        fields = expected;
      }
    }
    read.back().positions.push_back(fields);
  }
  std::fclose(stream);
  ASSERT_EQ(read.size(), oracle.size());
  // The assertion stops at the first game that differs, since one wrong move would put the later
  // positions of that game off as well.
  for (size_t g = 0; g < read.size(); ++g) ASSERT_EQ(read[g].positions, oracle[g].positions) << "game " << g + 1;
  EXPECT_EQ(unusable_targets, expected_unusable_targets);
  EXPECT_GE(tags_checked, static_cast<int>(7 * oracle.size()));  // at least the seven-tag roster
}

TEST_F(PgnReader, CollectionsMatchPgnExtract) {
  REQUIRE_SHARED_DATA();
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  verbosity_mask = 0;
  // The last argument is the exact number of positions in the collection where the engine keeps a
  // target that no pawn can use.
  CompareCollection(program, "capablanca.pgn", 1);
  CompareCollection(program, "london1851.pgn", 0);
}

}  // namespace
