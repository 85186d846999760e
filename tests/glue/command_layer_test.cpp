// The glue words through the command interpreter: the parameter counts, the silent and the
// unimplemented words, the dispatcher's faults, the word list, the help pages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/glue_session.h"

namespace {

using namespace test_support;

class GlueLayer : public GlueSession {};

// Pairs a command word with the exact number of parameters its handler accepts.
struct ParameterCount {
  const char* word;
  int count;
};

// Every word with a handler, by its number of parameters.
const ParameterCount kParameterCounts[] = {
    {"epdapgn", 1}, {"epdbfix", 2}, {"epdcics", 2}, {"epdcomm", 1}, {"epddpgn", 0}, {"epddsml", 0},
    {"epddstr", 0}, {"epddtpv", 1}, {"epdenum", 3}, {"epdhelp", 0}, {"epdlink", 2}, {"epdlpgn", 1},
    {"epdlrec", 2}, {"epdmore", 1}, {"epdpfdn", 2}, {"epdpfdr", 2}, {"epdpfga", 2}, {"epdpflc", 1},
    {"epdpfop", 3}, {"epdscor", 1}, {"epdshow", 0}, {"epdspgn", 1}, {"epdstpv", 2}, {"epdtest", 0},
};
// Indexed by the number of parameters a word takes. The texts are compared character for
// character, and only the first two end in a full stop.
const char* const kCountMessages[] = {"This command takes no parameters.\n", "This command takes one parameter.\n",
                                      "This command takes two parameters\n", "This command takes three parameters\n"};

// Builds a line such as "epdbfix p0 p1" for a count of 2; a count of 0 gives the bare word.
std::string WithParameters(const std::string& word, int count) {
  std::string line = word;
  for (int i = 0; i < count; ++i) line += " p" + std::to_string(i);
  return line;
}

// The count is refused before the parameters are used, so placeholder names that stand for no file
// or host are enough here. A refused command still returns CommandDone, because the interpreter
// did recognise the word.
TEST_F(GlueLayer, EveryHandlerRefusesOneParameterTooManyOrTooFew) {
  for (const ParameterCount& c : kParameterCounts) {
    const std::string expected = kCountMessages[c.count] + FaultLine(c.word);
    CommandResult result;
    EXPECT_EQ(Run(WithParameters(c.word, c.count + 1), &result), expected) << c.word;
    EXPECT_EQ(result, CommandDone);
    // A word without parameters cannot be given one too few.
    if (c.count > 0) {
      EXPECT_EQ(Run(WithParameters(c.word, c.count - 1)), expected) << c.word;
    }
  }
}

TEST_F(GlueLayer, SilentWordsUnimplementedWordsAndUnknownHelp) {
  const struct {
    const char* line;
    std::string output;
  } cases[] = {
      {"epdnoop", ""},
      {"epdnoop one two three four five six", ""},
      {"\t epdcert  x  ", ""},
      {"epdcics host 5000", "This command is not yet implemented.\n" + FaultLine("epdcics")},
      {"epdlink host 5000", "This command is not yet implemented.\n" + FaultLine("epdlink")},
      {"epdlpgn games.pgn", "This command is not yet implemented.\n" + FaultLine("epdlpgn")},
      {"epdtest", "This command is not yet implemented.\n" + FaultLine("epdtest")},
      {"epdmore EPDSHOW", "Unknown command: EPDSHOW\n" + FaultLine("epdmore")},
      {"epdmore help", "Unknown command: help\n" + FaultLine("epdmore")},
  };
  // The silent words ignore whatever follows them. The unimplemented ones get the right number of
  // parameters here, since a wrong count would bring the count message instead. epdmore needs the
  // whole word in lower case, so neither EPDSHOW nor help is found.
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
}

TEST_F(GlueLayer, OnlyAWholeFirstWordInLowerCaseIsAGlueWord) {
  // Matching also splits the line into tokens, which is why the token count and the token list are
  // checked right after a match. An empty line must leave the list empty.
  EXPECT_EQ(MatchGlueCommand(""), 0);
  EXPECT_EQ(glue_tokens.first, nullptr);
  EXPECT_EQ(MatchGlueCommand(" \t\r\n\v\f"), 0);
  EXPECT_EQ(CountGlueTokens(), 0);
  // Only white space separates tokens, so the semicolon stays part of the word and the word
  // matches nothing.
  EXPECT_EQ(MatchGlueCommand("epdshow;"), 0);
  EXPECT_EQ(MatchGlueCommand("Epdshow"), 0);
  EXPECT_EQ(MatchGlueCommand("x epdshow"), 0);
  EXPECT_EQ(MatchGlueCommand("\tepdshow  \r"), 1);
  EXPECT_EQ(CountGlueTokens(), 1);
  EXPECT_EQ(MatchGlueCommand("epdstpv Event a b c d e f"), 1);
  // The command word counts as a token too: with seven parameters there are eight, at indices 0 to
  // 7, and index 8 gives null.
  EXPECT_EQ(CountGlueTokens(), 8);
  EXPECT_STREQ(GetGlueToken(7), "f");
  EXPECT_EQ(GetGlueToken(8), nullptr);
  // An ordinary word is handed back with 0, whereas the bare prefix "epd" is reported as a fault.
  EXPECT_EQ(DispatchGlueCommand("hello"), 0);
  EXPECT_EQ(OutputOf([] { DispatchGlueCommand("epd"); }), "EG fault: can't locate valid EG command\n");
}

// Both messages repeat the parameter, so a fixed-size buffer on the way would cut them. The second
// word also fails to open, since 4000 characters are more than a file name may have.
TEST_F(GlueLayer, MessagesOfAnyLengthComeOutWhole) {
  const std::string word(4000, 'w');  // the longest the interpreter takes, near enough
  EXPECT_EQ(Run("epdmore " + word), "Unknown command: " + word + "\n" + FaultLine("epdmore"));
  EXPECT_EQ(Run("epdpflc " + word), "Can't open " + word + " for reading\n" + FaultLine("epdpflc"));
}

// Splits text at its newlines. A newline at the very end adds no empty last line, so a help text
// of 16 ended lines gives 16 entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(GlueLayer, LongHelpOfEveryWordIsATitleAnEmptyLineAndItsParagraph) {
  const struct {
    const char* word;
    const char* title;
    size_t paragraph_lines;
  } cases[] = {
      {"epdapgn", "epdapgn: Append the game to a PGN file", 3},
      {"epdbfix", "epdbfix: Fix an EPD file for import into Bookup", 6},
      {"epdcert", "epdcert: Try to display a certain evaluation", 14},
      {"epdcics", "epdcics: Slave to an Internet Chess Server", 8},
      {"epdcomm", "epdcomm: Slave to the Duplex referee program", 20},
      {"epddpgn", "epddpgn: Display the game using PGN", 2},
      {"epddsml", "epddsml: Display SAN move list", 4},
      {"epddstr", "epddstr: Display the PGN Seven Tag Roster", 4},
      {"epddtpv", "epddtpv: Display a PGN tag pair value", 5},
      {"epdenum", "epdenum: Enumerate positions in an EPD file", 7},
      {"epdhelp", "epdhelp: Display available epdglue commands", 4},
      {"epdlink", "epdlink: Slave to the Argus moderator program", 10},
      {"epdlpgn", "epdlpgn: Load the game from a PGN file", 5},
      {"epdlrec", "epdlrec: Load a selected EPD record from a file", 7},
      {"epdmore", "epdmore: Display detailed help for a given command", 3},
      {"epdnoop", "epdnoop: No operation", 2},
      {"epdpfdn", "epdpfdn:  Process file: data normalization", 5},
      {"epdpfdr", "epdpfdr:  Process file: data repair", 6},
      {"epdpfga", "epdpfga:  Process file: general analysis", 5},
      {"epdpflc", "epdpflc:  Process file: locate cooks", 8},
      {"epdpfop", "epdpfop:  Process file: operation purge", 5},
      {"epdscor", "epdscor:  Score EPD analysis file", 4},
      {"epdshow", "epdshow:  Show EPD four fields for the current position", 2},
      {"epdspgn", "epdspgn: Save the game to a PGN file", 4},
      {"epdstpv", "epdstpv: Set a PGN tag pair value", 8},
      {"epdtest", "epdtest:  Developer testing", 2},
  };
  size_t all_lines = 0;
  for (const auto& c : cases) {
    const std::vector<std::string> lines = Lines(Run(std::string("epdmore ") + c.word));
    // The title and the empty line come on top of the paragraph: epdcert, with 14 paragraph lines,
    // prints 16. This must stop the test on failure, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 2 + c.paragraph_lines) << c.word;
    EXPECT_EQ(lines[0], c.title);
    EXPECT_EQ(lines[1], "");
    for (size_t i = 2; i < lines.size(); ++i) {
      EXPECT_FALSE(lines[i].empty()) << c.word;
      EXPECT_LE(lines[i].size(), 61u) << lines[i];
    }
    all_lines += c.paragraph_lines;
  }
  // The sum over all 26 words catches a row dropped from the table above, which the loop by itself
  // would not notice.
  EXPECT_EQ(all_lines, 153u);
  const std::string comm = Run("epdmore epdcomm");
  EXPECT_NE(comm.find("adding a \".pc0\" suffix to the base name and the host input\n"
                      "pipe name is generated by addint a \".pc1\" suffix to the\n"),
            std::string::npos);
}

TEST_F(GlueLayer, HelpComesInThreePagesOfTenTenAndSixRows) {
  // The pages come out in a single run, with the prompts for the return key as plain text between
  // them.
  const std::vector<std::string> lines = Lines(Run("epdhelp"));
  std::vector<std::string> expected;
  for (int row = 0; row < kGlueCommandCount; ++row) {
    // Each page opens with the two heading lines. The prompt goes before rows 10 and 20 but not
    // before row 0, so the last page of six rows ends without one.
    if (row % 10 == 0) {
      if (row) {
        expected.push_back("");
        expected.push_back("Press <return> for more command help");
        expected.push_back("");
      }
      expected.push_back("Available EPD glue command list");
      expected.push_back("-------------------------------");
    }
    expected.push_back(std::string(glue_command_table[row].word) + ": " + glue_command_table[row].help);
  }
  EXPECT_EQ(lines, expected);
  // Row 10 opens the second page: two heading lines and ten rows fill indices 0 to 11, the prompt
  // 12 to 14 and the next heading 15 and 16.
  EXPECT_EQ(lines[17], "epdhelp: Display EPD glue command descriptions");
}

TEST_F(GlueLayer, GlueWordsWaitWhileTheEngineSearches) {
  // The flag is set by hand to stand for a running search. The word must then print nothing and
  // return CommandNotNow instead of being carried out.
  driver.searching_ponder = 1;
  CommandResult result;
  EXPECT_EQ(Run("epdshow", &result), "");
  EXPECT_EQ(result, CommandNotNow);
  // The flag belongs to the shared driver state, so it is put back for whatever runs next.
  driver.searching_ponder = 0;
}

}  // namespace
