/*
 * Follows a typed line on its way to a command: SplitLine cuts it into words, FindCommandRow picks
 * a row of command_table, and ExecuteCommand runs it and reports a CommandResult. Abbreviations go
 * to the first row that accepts them, so table order is part of the behaviour checked here. One
 * test pins chosen lines to their rows, another walks the whole table and checks the rules of each
 * kind of row. The execution tests set global flags and put them back to 0, since the flags
 * outlive a test.
 */
#include <gtest/gtest.h>
#include "support/captured_stdout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "search/iterate.h"

namespace {

std::vector<std::string> Split(const std::string& text, const char* delimiters) {
  // Static, so each call overwrites the words of the last one. They are copied into strings before
  // returning.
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
  // The delimiters decide what stays whole: without '/' a FEN placement is one word, and without
  // ';' the file name "my;file" is too. Runs of delimiters yield no empty words, so a line made
  // only of them counts 0.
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
  // The shorter split must also clear the slots it does not fill. Otherwise "two" would still sit
  // in words[1] and look like an argument of "four".
  EXPECT_EQ(SplitLine("four", words, " "), 1);
  EXPECT_STREQ(words[0], "four");
  EXPECT_STREQ(words[1], "");
  EXPECT_STREQ(words[2], "");
}

TEST(SplitLine, CutsOverlongWordsLinesAndWordCounts) {
  static char words[kWordCount][kWordRoom];
  // The part of a word beyond kWordRoom - 1 characters is dropped and does not start a new word,
  // so "y" is still the second one.
  std::string long_word(1000, 'x');
  ASSERT_EQ(SplitLine((long_word + " y").c_str(), words, " "), 2);
  EXPECT_EQ(std::strlen(words[0]), static_cast<size_t>(kWordRoom - 1));
  EXPECT_STREQ(words[1], "y");

  std::string many;
  // Writes w0 to w699, more words than the array has slots. The last one kept is w511, and the
  // words after it are dropped without being counted.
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
  // The text lies inside the array being filled. Writing "a" to words[0] and clearing the unused
  // slots must not damage "a=b" before it has been read.
  EXPECT_EQ(SplitLine(words[1], words, "="), 2);
  EXPECT_STREQ(words[0], "a");
  EXPECT_STREQ(words[1], "b");
}

TEST(MatchCommandWord, EqualOrPrefixButNeverEmpty) {
  // The table's word comes first and the typed one second. "white" fails because it parts from
  // "whisper" after "whi", and "whisperx" because it is longer than the word.
  EXPECT_EQ(MatchCommandWord("whisper", "whisper"), 1);
  EXPECT_EQ(MatchCommandWord("whisper", "wh"), 1);
  EXPECT_EQ(MatchCommandWord("whisper", "whisperx"), 0);
  EXPECT_EQ(MatchCommandWord("whisper", "white"), 0);
  EXPECT_EQ(MatchCommandWord("whisper", ""), 0);
}

// The row a line reaches as its word, marked "<fen>" for the bare-FEN row and "!" for a row
// that takes only its full word; "" when the line is no command.
std::string RowOf(const std::string& line) {
  static char words[kWordCount][kWordRoom];
  // Seven slashes separate the eight ranks of a FEN, so from seven on '/' no longer cuts words.
  // "a/b/c/d" has three and is looked up as "a", while "score/a/b/c/d/e/f/g" stays a single word.
  int slashes = 0;
  for (char c : line) slashes += c == '/';
  int count = SplitLine(line.c_str(), words, slashes >= 7 ? " \t;=" : " \t;=/");
  // The raw line goes along because splitting loses the slashes: "dir/name create x.pgn" is cut
  // into dir, name and create, and only the line shows that "create" follows a single file name.
  const CommandRow* row = FindCommandRow(count, words, line.c_str());
  if (!row) return "";
  return std::string(row->rule == MatchBareFen ? "<fen>" : "") + row->word + (row->rule == MatchFullWord ? "!" : "");
}

struct RowCase {
  const char* line;
  const char* row;  // as RowOf names it, "" for no command
};

TEST(CommandTable, AbbreviationsResolveToTheFirstRowInTableOrder) {
  // "wh" and "whi" fit both whisper and white, and whisper wins as the earlier row; "whit" fits
  // only white. A full-word row takes no short form, so "dep" reaches nothing although "depth"
  // does. "book create x.pgn" goes to book, yet "foo create" falls through to create. Adding or
  // moving a row can change these results.
  const RowCase cases[] = {
      {"e", "easy"},
      {"wh", "whisper"},
      {"whi", "whisper"},
      {"whit", "white"},
      {"white", "white!"},
      {"b", "batch"},
      {"s", "smpgroup"},
      {"p", "personality"},
      {"boo", "bookpath"},
      {"book", "book!"},
      {"bookw", "bookw!"},
      {"bookwx", ""},
      {"ed", ""},
      {"edi", "edit"},
      {"edit", "edit"},
      {"q", "quit"},
      {"en", "end"},
      {"perf", "perf"},
      {"perft 3", "perft"},
      {"setb", "setboard"},
      {"sc", "score"},
      {"scale", "scale!"},
      {"sco", "score"},
      {"st", "st!"},
      {"sta", ""},
      {"d", "display"},
      {"dep", ""},
      {"depth", "depth!"},
      {"h", "history"},
      {".", "."},
      {"?", "?"},
      {"e4", ""},
      {"Nf3", ""},
      {"exd5", ""},
      {"O-O", ""},
      {"sd/5", "sd"},
      {"foo create", "create"},
      {"book create x.pgn", "book!"},
      {"bench create x.pgn", "bench"},
      {"create", ""},
      // A first word with a '/' is a file name, whatever its part before the '/' would be.
      {"dir/name create x.pgn 10", "create"},
      {"dir/ create x.pgn 10", "create"},
      {"./name create x.pgn 10", "create"},
      {"b/name create x.pgn 10", "create"},
      {"a/b/c/d create x.pgn", "create"},
      {"/tmp/name create x.pgn", "create"},
      {"my;name create x.pgn", "create"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "<fen>setboard"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "setboard"},
      {"score/a/b/c/d/e/f/g", "<fen>setboard"},
      {"sd/a/b/c/d/e/f/g", "<fen>setboard"},
      {"z/b/c/d", ""},
      {"a/b/c/d", "accepted"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(RowOf(c.line), c.row) << "line: " << c.line;
}

// The rules every row keeps, whatever rows are added: its own word reaches it (or an earlier row
// of the same word), a full-word row is not reached by a shorter word, an excluded word passes
// its row by, a second-word row answers behind any first word, only a line whose first word holds
// more than three '/' reaches the bare-FEN row, and a row that refuses over-long words splits
// where a file name keeps its '/'.
TEST(CommandTable, EveryRowKeepsTheRulesOfItsKind) {
  int bare_fen_rows = 0;
  for (int i = 0; i < command_table_size; ++i) {
    const CommandRow& row = command_table[i];
    SCOPED_TRACE(row.word);
    const std::string word = row.word;
    switch (row.rule) {
      case MatchPrefix:
      case MatchFullWord: {
        const std::string reached = RowOf(word);
        // Only the front is compared, because RowOf adds "!" to a full-word row: "book" comes back
        // as "book!".
        EXPECT_EQ(reached.substr(0, word.size()), word);
        EXPECT_EQ(reached.find("<fen>"), std::string::npos);
        // A one-letter word has no shorter form to try, as cutting it would leave an empty word.
        if (row.rule == MatchFullWord && word.size() > 1) {
          const CommandRow* shorter = nullptr;
          static char words[kWordCount][kWordRoom];
          std::snprintf(words[0], kWordRoom, "%s", word.substr(0, word.size() - 1).c_str());
          shorter = FindCommandRow(1, words);
          // Rows are compared by address, not by word: "whit" does reach a row named white, but it
          // must not be the full-word one.
          EXPECT_NE(shorter, &row);
        }
        if (row.excluded_word) {
          static char words[kWordCount][kWordRoom];
          std::snprintf(words[0], kWordRoom, "%s", row.excluded_word);
          EXPECT_NE(FindCommandRow(1, words), &row);
        }
        break;
      }
      case MatchSecondWord:
        // The first word fits no row itself, so the match can only come from the second. Typed
        // alone, the word stands first and must find nothing.
        EXPECT_EQ(RowOf("zzz " + word), word);
        EXPECT_EQ(RowOf(word), "");
        break;
      case MatchBareFen:
        bare_fen_rows++;
        EXPECT_EQ(RowOf("z/b/c/d/e/f/g/h"), "<fen>" + word);
        // The words are filled by hand because RowOf would cut texts with so few slashes. Three
        // slashes must miss the row and four must reach it.
        for (const auto& [first_word, reaches] : {std::pair{"z/b/c/d", false}, std::pair{"z/b/c/d/e", true}}) {
          static char words[kWordCount][kWordRoom];
          std::snprintf(words[0], kWordRoom, "%s", first_word);
          EXPECT_EQ(FindCommandRow(1, words) == &row, reaches) << first_word;
        }
        break;
    }
    if (row.whole_words) {
      EXPECT_NE(row.split, SplitAtSlashes);
    }
  }
  // The count guards against a table without a bare-FEN row, for which the loop would simply check
  // nothing.
  EXPECT_EQ(bare_fen_rows, 1);
}

struct ExecuteCase {
  const char* line;
  int startup_done;
  CommandResult result;
  const char* output;
};

TEST(ExecuteCommand, TreatsCommentsEmptyLinesGlueWordsAndMissingCommands) {
  // Blanks before a glue word and text after it are accepted, but "epdshow;" and "EPDSHOW" are not
  // the word. "epdhelp" goes unrecognised while startup_done is 0. An exclamation mark behind a
  // blank is no shell escape.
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
      {"whi", 1, CommandDone, "usage:  whisper <level>\n"},
      {" !echo no", 1, CommandNotRecognised, ""},
  };
  for (const ExecuteCase& c : cases) {
    driver.startup_done = c.startup_done;
    std::snprintf(input.command_line, sizeof input.command_line, "%s", c.line);
    CommandResult result = CommandDone;
    // No block is passed, so a line added to the table must be one that is answered without using
    // it.
    const std::string output = test_support::OutputOf([&] { result = ExecuteCommand(nullptr); });
    EXPECT_EQ(result, c.result) << "line: " << c.line;
    EXPECT_EQ(output, c.output) << "line: " << c.line;
  }
  driver.startup_done = 0;
}

TEST(ExecuteCommand, ShellEscapeRunsAtTheConsoleOnly) {
  std::snprintf(input.command_line, sizeof input.command_line, "!echo escaped");
  // Starts as a value the call should not return, so that CommandDone is shown to come from
  // ExecuteCommand.
  CommandResult result = CommandNotNow;
  EXPECT_EQ(test_support::OutputOf([&] { result = ExecuteCommand(nullptr); }), "escaped\n");
  EXPECT_EQ(result, CommandDone);

  // In this mode the line still counts as done but must not run: the empty output is what tells
  // the two cases apart.
  search_modes.xboard_mode = 1;
  std::snprintf(input.command_line, sizeof input.command_line, "!echo escaped");
  result = CommandNotNow;
  EXPECT_EQ(test_support::OutputOf([&] { result = ExecuteCommand(nullptr); }), "");
  EXPECT_EQ(result, CommandDone);
  search_modes.xboard_mode = 0;
}

TEST(ExecuteCommand, GlueWordsWaitWhileASearchRuns) {
  // Glue words need startup to be done. With 0 here the answer could be CommandNotRecognised, and
  // the wait for the search would go untested.
  driver.startup_done = 1;
  search_modes.searching_ponder = 1;
  std::snprintf(input.command_line, sizeof input.command_line, "epdshow");
  CommandResult result = CommandDone;
  EXPECT_EQ(test_support::OutputOf([&] { result = ExecuteCommand(nullptr); }), "");
  EXPECT_EQ(result, CommandNotNow);
  search_modes.searching_ponder = 0;
  driver.startup_done = 0;
}

}  // namespace
