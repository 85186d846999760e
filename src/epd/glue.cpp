/*
 * Recognizes glue words at the start of a command line. Matching and dispatch share one lookup,
 * which compares the line's first token with a fixed table, so they agree on which lines are glue
 * commands. A line that names none gets a fault message on stdout and the result 0 from dispatch.
 * SetUpEPDGlue has to run before anything that needs the toolkit's tables or its current game.
 */
#include "epd/glue.h"

#include <cstdio>
#include <cstring>

#include "epd/game.h"
#include "epd/tables.h"

namespace {

struct GlueCommandRow {
  const char* word;
  const char* help;
};

// Must equal the number of rows below. More rows would not compile, and fewer would leave null
// words at the end, which the lookup would pass to strlen.
constexpr int kGlueCommandCount = 26;

// In byte order of the words; the index is the dispatch number.
const GlueCommandRow glue_command_rows[kGlueCommandCount] = {
    {"epdapgn", "Append PGN game to <file>"},
    {"epdbfix", "Fix <file1> data for Bookup input <file2>"},
    {"epdcert", "Display certain score for the current position"},
    {"epdcics", "Slave to ICS at <hostname> and <portnumber>"},
    {"epdcomm", "Slave to Duplex using <pipefile-basename>"},
    {"epddpgn", "Display game using PGN"},
    {"epddsml", "Display SAN move list"},
    {"epddstr", "Display PGN Seven Tag Roster"},
    {"epddtpv", "Display PGN tag pair <tag-name> value"},
    {"epdenum", "Enumerate to <depth> from <file1> to <file2>"},
    {"epdhelp", "Display EPD glue command descriptions"},
    {"epdlink", "Slave to Argus at <hostname> and <portnumber>"},
    {"epdlpgn", "Load PGN game from <file>"},
    {"epdlrec", "Load EPD record from <file> <line-number>"},
    {"epdmore", "Display more help for <command>"},
    {"epdnoop", "No operation"},
    {"epdpfdn", "Normalize EPD data from <file1> to <file2>"},
    {"epdpfdr", "Repair EPD data from <file1> to <file2>"},
    {"epdpfga", "Analyze EPD data from <file1> to <file2>"},
    {"epdpflc", "Locate mating cooks in result <file>"},
    {"epdpfop", "Purge EPD <opcode> from <file1> to <file2>"},
    {"epdscor", "Score benchmark EPD results from <file>"},
    {"epdshow", "Show EPD four fields for the current position"},
    {"epdspgn", "Save PGN game to <file>"},
    {"epdstpv", "Set PGN tag pair <tag-name> to <value>"},
    {"epdtest", "EPD glue developer testing"},
};

// Tests the characters directly, so the answer does not hang on the locale and a negative char is
// no problem, as it would be for isspace.
bool IsGlueSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Index of the glue word that the line's first token equals, -1 when none does.
int FindGlueCommandOfLine(const char* line) {
  while (*line && IsGlueSpace(*line)) ++line;
  // Measures the token in place without copying it. For "  epdhelp x" two spaces are skipped, the
  // length is 7 and the lookup returns 10.
  size_t length = 0;
  while (line[length] && !IsGlueSpace(line[length])) ++length;
  // An empty or blank line names no command.
  if (length == 0) return -1;
  for (int i = 0; i < kGlueCommandCount; ++i) {
    const char* word = glue_command_rows[i].word;
    // Equal lengths are required first, so neither "epd" nor "epdhelper" matches a word. Case
    // counts as well.
    if (std::strlen(word) == length && std::strncmp(word, line, length) == 0) return i;
  }
  return -1;
}

}  // namespace

// Meant to run once: a second call would add another game to the list and leave the earlier one
// there, no longer current.
void SetUpEPDGlue() {
  std::fputs("EPD toolkit revision date: 1996.04.21\n", stdout);
  std::fflush(stdout);
  EPDSetUpTables();
  current_epd_game = EPDNewGame();
}

int MatchGlueCommand(const char* line) { return FindGlueCommandOfLine(line) >= 0 ? 1 : 0; }

int DispatchGlueCommand(const char* line) {
  // The line is looked up again here, so dispatch does not depend on an earlier MatchGlueCommand.
  if (FindGlueCommandOfLine(line) < 0) {
    std::fputs("EG fault: can't locate valid EG command\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  // The toolkit behind the glue words is not part of this build yet.
  std::fputs("This command is not yet implemented.\n", stdout);
  std::fflush(stdout);
  return 1;
}
