#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "driver/state.h"

namespace {

std::vector<std::string> Split(const std::string& text, const char* delimiters) {
  static char words[kWordCount][kWordRoom];
  int count = SplitLine(text.c_str(), words, delimiters);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.emplace_back(words[i]);
  return result;
}

struct SplitCase {
  const char* text;
  const char* delimiters;
  std::vector<std::string> words;
};

TEST(SplitLine, CutsAtDelimitersAndSkipsEmptyTokens) {
  const SplitCase cases[] = {
      {"", " \t;=/", {}},
      {" \t;; \t", " \t;=/", {}},
      {"sd/10", " \t;=/", {"sd", "10"}},
      {"sd=10", " \t;=/", {"sd", "10"}},
      {"  e4  ", " \t;", {"e4"}},
      {"a;b\tc d", " \t;", {"a", "b", "c", "d"}},
      {"input my;file=x.txt", " \t=", {"input", "my;file", "x.txt"}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
       " \t;=",
       {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(Split(c.text, c.delimiters), c.words) << "text: " << c.text;
}

TEST(SplitLine, EmptiesWordsLeftFromAnEarlierSplit) {
  static char words[kWordCount][kWordRoom];
  SplitLine("one two three", words, " ");
  EXPECT_EQ(SplitLine("four", words, " "), 1);
  EXPECT_STREQ(words[0], "four");
  EXPECT_STREQ(words[1], "");
  EXPECT_STREQ(words[2], "");
}

TEST(SplitLine, CutsOverlongWordsLinesAndWordCounts) {
  static char words[kWordCount][kWordRoom];
  std::string long_word(1000, 'x');
  ASSERT_EQ(SplitLine((long_word + " y").c_str(), words, " "), 2);
  EXPECT_EQ(std::strlen(words[0]), static_cast<size_t>(kWordRoom - 1));
  EXPECT_STREQ(words[1], "y");

  std::string many;
  for (int i = 0; i < 700; ++i) {
    many += 'w';
    many += std::to_string(i);
    many += ' ';
  }
  EXPECT_EQ(SplitLine(many.c_str(), words, " "), kWordCount);
  EXPECT_STREQ(words[kWordCount - 1], "w511");

  // Only the first kSplitRoom - 1 characters of a line are split.
  std::string line(kSplitRoom - 3, 'a');
  line += " tail";
  EXPECT_EQ(SplitLine(line.c_str(), words, " "), 2);
  EXPECT_STREQ(words[1], "t");
  std::string huge(20000, 'b');
  EXPECT_EQ(SplitLine(huge.c_str(), words, " "), 1);
}

TEST(SplitLine, AcceptsOneOfItsOwnWordsAsText) {
  static char words[kWordCount][kWordRoom];
  SplitLine("x a=b", words, " ");
  EXPECT_EQ(SplitLine(words[1], words, "="), 2);
  EXPECT_STREQ(words[0], "a");
  EXPECT_STREQ(words[1], "b");
}

TEST(MatchCommandWord, EqualOrPrefixButNeverEmpty) {
  EXPECT_EQ(MatchCommandWord("whisper", "whisper"), 1);
  EXPECT_EQ(MatchCommandWord("whisper", "wh"), 1);
  EXPECT_EQ(MatchCommandWord("whisper", "whisperx"), 0);
  EXPECT_EQ(MatchCommandWord("whisper", "white"), 0);
  EXPECT_EQ(MatchCommandWord("whisper", ""), 0);
}

// The row a line reaches as word#index, or "" when the line is no command. The bare-FEN row
// stands at index 101, so the rows after it sit one place behind their command numbers.
std::string RowOf(const std::string& line) {
  static char words[kWordCount][kWordRoom];
  int slashes = 0;
  for (char c : line) slashes += c == '/';
  int count = SplitLine(line.c_str(), words, slashes >= 7 ? " \t;=" : " \t;=/");
  const CommandRow* row = FindCommandRow(count, words);
  if (!row) return "";
  return std::string(row->rule == MatchBareFen ? "<fen>" : "") + row->word + "#" +
         std::to_string(row - command_table);
}

struct RowCase {
  const char* line;
  const char* row;  // word#index, "" for no command
};

TEST(CommandTable, AbbreviationsResolveToTheFirstRowInTableOrder) {
  const RowCase cases[] = {
      {"e", "easy#27"},
      {"wh", "whisper#121"},
      {"whi", "whisper#121"},
      {"whit", "white#123"},
      {"white", "white#13"},
      {"b", "batch#9"},
      {"s", "smpgroup#59"},
      {"p", "personality#73"},
      {"boo", "bookpath#75"},
      {"book", "book#17"},
      {"bookw", "bookw#16"},
      {"bookwx", ""},
      {"ed", ""},
      {"edi", "edit#30"},
      {"edit", "edit#30"},
      {"q", "quit#33"},
      {"en", "end#32"},
      {"perf", "perf#77"},
      {"perft 3", "perft#78"},
      {"setb", "setboard#100"},
      {"sc", "score#102"},
      {"scale", "scale#97"},
      {"sco", "score#102"},
      {"st", "st#108"},
      {"sta", ""},
      {"d", "display#23"},
      {"dep", ""},
      {"depth", "depth#25"},
      {"h", "history#43"},
      {".", ".#0"},
      {"?", "?#126"},
      {"e4", ""},
      {"Nf3", ""},
      {"exd5", ""},
      {"O-O", ""},
      {"sd/5", "sd#103"},
      {"foo create", "create#18"},
      {"book create x.pgn", "book#17"},
      {"create", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "<fen>setboard#101"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "setboard#100"},
      {"score/a/b/c/d/e/f/g", "<fen>setboard#101"},
      {"sd/a/b/c/d/e/f/g", "<fen>setboard#101"},
      {"z/b/c/d", ""},
      {"a/b/c/d", "accepted#1"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(RowOf(c.line), c.row) << "line: " << c.line;
}

TEST(CommandTable, HoldsEveryRowWithItsMatchingRule) {
  int first_word = 0, second_word = 0, full_only = 0, fen = 0, white = 0;
  for (int i = 0; i < command_table_size; ++i) {
    const CommandRow& row = command_table[i];
    first_word += row.rule == MatchPrefix || row.rule == MatchFullWord;
    second_word += row.rule == MatchSecondWord;
    full_only += row.rule == MatchFullWord;
    fen += row.rule == MatchBareFen;
    white += std::strcmp(row.word, "white") == 0 && row.rule != MatchBareFen;
  }
  EXPECT_EQ(first_word, 125);
  EXPECT_EQ(second_word, 1);
  EXPECT_EQ(full_only, 16);
  EXPECT_EQ(fen, 1);
  EXPECT_EQ(white, 2);
  EXPECT_STREQ(command_table[100].word, "setboard");
  EXPECT_EQ(command_table[101].rule, MatchBareFen);
  EXPECT_STREQ(command_table[102].word, "score");
}

struct ExecuteCase {
  const char* line;
  int startup_done;
  CommandResult result;
  const char* output;
};

TEST(ExecuteCommand, TreatsCommentsEmptyLinesGlueWordsAndMissingCommands) {
  const ExecuteCase cases[] = {
      {"", 1, CommandDone, ""},
      {" \t;;  ", 1, CommandDone, ""},
      {"# a comment", 1, CommandDone, ""},
      {"   #", 1, CommandDone, ""},
      {"#", 1, CommandDone, ""},
      {"ed", 1, CommandNotRecognised, ""},
      {"e4", 1, CommandNotRecognised, ""},
      {"epdhelp", 0, CommandNotRecognised, ""},
      {"epdnoop", 1, CommandDone, ""},
      {"  epdcert\t any words", 1, CommandDone, ""},
      {"epdshow;", 1, CommandNotRecognised, ""},
      {"EPDSHOW", 1, CommandNotRecognised, ""},
      {"wild", 1, CommandDone, "usage:  wild <value>\n"},
      {"whi hello", 1, CommandDone, "ERROR: \"whisper\" is not available in this build\n"},
      {" !echo no", 1, CommandNotRecognised, ""},
  };
  for (const ExecuteCase& c : cases) {
    driver.startup_done = c.startup_done;
    std::snprintf(input.command_line, sizeof input.command_line, "%s", c.line);
    testing::internal::CaptureStdout();
    CommandResult result = ExecuteCommand(nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result) << "line: " << c.line;
    EXPECT_EQ(output, c.output) << "line: " << c.line;
  }
  driver.startup_done = 0;
}

TEST(ExecuteCommand, ShellEscapeRunsAtTheConsoleOnly) {
  std::snprintf(input.command_line, sizeof input.command_line, "!echo escaped");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExecuteCommand(nullptr), CommandDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "escaped\n");

  driver.xboard_mode = 1;
  std::snprintf(input.command_line, sizeof input.command_line, "!echo escaped");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExecuteCommand(nullptr), CommandDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  driver.xboard_mode = 0;
}

TEST(ExecuteCommand, GlueWordsWaitWhileASearchRuns) {
  driver.startup_done = 1;
  driver.searching_ponder = 1;
  std::snprintf(input.command_line, sizeof input.command_line, "epdshow");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExecuteCommand(nullptr), CommandNotNow);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  driver.searching_ponder = 0;
  driver.startup_done = 0;
}

}  // namespace
