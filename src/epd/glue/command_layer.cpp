/*
 * Turns a command line into a call of the matching glue handler. The line is split into a shared
 * list of words, the first word is looked up in a table, and the row's handler reads its
 * parameters back from that list, so one line's words last only until the next is split. Handlers
 * report through the print routines, either directly or by formatting into one shared buffer and
 * then printing it. This state has no locking, so the code suits one thread and one command at a
 * time.
 */
#include "epd/glue/command_layer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "epd/game.h"
#include "epd/glue/handlers.h"
#include "epd/services.h"
#include "epd/tables.h"

// Row order must follow the GlueCommand numbers. Each of the 26 rows must be filled, since a
// missing one would leave a null word for FindGlueCommand to compare.
const GlueCommandRow glue_command_table[kGlueCommandCount] = {
    {"epdapgn", "Append PGN game to <file>", HandleEpdapgn},
    {"epdbfix", "Fix <file1> data for Bookup input <file2>", HandleEpdbfix},
    {"epdcert", "Display certain score for the current position", nullptr},
    {"epdcics", "Slave to ICS at <hostname> and <portnumber>", HandleNetworkSlave},
    {"epdcomm", "Slave to Duplex using <pipefile-basename>", HandleEpdcomm},
    {"epddpgn", "Display game using PGN", HandleEpddpgn},
    {"epddsml", "Display SAN move list", HandleEpddsml},
    {"epddstr", "Display PGN Seven Tag Roster", HandleEpddstr},
    {"epddtpv", "Display PGN tag pair <tag-name> value", HandleEpddtpv},
    {"epdenum", "Enumerate to <depth> from <file1> to <file2>", HandleEpdenum},
    {"epdhelp", "Display EPD glue command descriptions", HandleEpdhelp},
    {"epdlink", "Slave to Argus at <hostname> and <portnumber>", HandleNetworkSlave},
    {"epdlpgn", "Load PGN game from <file>", HandleEpdlpgn},
    {"epdlrec", "Load EPD record from <file> <line-number>", HandleEpdlrec},
    {"epdmore", "Display more help for <command>", HandleEpdmore},
    {"epdnoop", "No operation", nullptr},
    {"epdpfdn", "Normalize EPD data from <file1> to <file2>", HandleEpdpfdn},
    {"epdpfdr", "Repair EPD data from <file1> to <file2>", HandleEpdpfdr},
    {"epdpfga", "Analyze EPD data from <file1> to <file2>", HandleEpdpfga},
    {"epdpflc", "Locate mating cooks in result <file>", HandleEpdpflc},
    {"epdpfop", "Purge EPD <opcode> from <file1> to <file2>", HandleEpdpfop},
    {"epdscor", "Score benchmark EPD results from <file>", HandleEpdscor},
    {"epdshow", "Show EPD four fields for the current position", HandleEpdshow},
    {"epdspgn", "Save PGN game to <file>", HandleEpdspgn},
    {"epdstpv", "Set PGN tag pair <tag-name> to <value>", HandleEpdstpv},
    {"epdtest", "EPD glue developer testing", HandleEpdtest},
};

GlueTokenList glue_tokens = {nullptr, nullptr};

namespace {

// Room counts the terminating zero. Starting from null and 0 makes the first vsnprintf only
// measure the text.
struct GlueBuffer {
  char* text;
  size_t room;
};
GlueBuffer glue_output_buffer = {nullptr, 0};

// A fixed set of characters, so splitting depends neither on the locale nor on the sign of char.
bool IsGlueSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void AppendGlueToken(GlueToken* token) {
  token->prev = glue_tokens.last;
  if (glue_tokens.last) glue_tokens.last->next = token;
  else glue_tokens.first = token;
  glue_tokens.last = token;
}

// Indexed by the expected number of parameters, so GlueParameterCountIs accepts counts from 0 to 3
// only.
constexpr const char* kParameterCountMessages[] = {
    "This command takes no parameters.", "This command takes one parameter.", "This command takes two parameters",
    "This command takes three parameters"};

}  // namespace

void SetUpEPDGlue() {
  GluePrintLine("EPD toolkit revision date: 1996.04.21");
  std::fflush(stdout);
  EPDSetUpTables();
  current_epd_game = EPDNewGame();
}

// The token keeps its own copy of text, so the caller still owns what it passed.
GlueToken* NewGlueToken(const char* text) {
  GlueToken* token = static_cast<GlueToken*>(EPDMemoryGrab(sizeof(GlueToken)));
  token->text = EPDCopyString(text);
  token->prev = token->next = nullptr;
  return token;
}

void FreeGlueTokens() {
  for (GlueToken* token = glue_tokens.first; token;) {
    // The link is read before the token that holds it is freed.
    GlueToken* next = token->next;
    EPDFreeIfSet(token->text);
    EPDFreeIfSet(token);
    token = next;
  }
  glue_tokens = {nullptr, nullptr};
}

// Runs of white space separate words and there is no quoting: "epdlrec a.epd 3" gives three
// tokens, and a blank line leaves the list empty. Text must not point into the current tokens,
// which are freed first.
void SplitGlueTokens(const char* text) {
  FreeGlueTokens();
  for (const char* c = text;;) {
    while (*c && IsGlueSpace(*c)) ++c;
    if (!*c) break;
    const char* start = c;
    while (*c && !IsGlueSpace(*c)) ++c;
    char* word = EPDCopyRange(start, static_cast<size_t>(c - start));
    AppendGlueToken(NewGlueToken(word));
    EPDFreeIfSet(word);
  }
}

int FindGlueCommand(const char* word) {
  if (!word) return -1;
  for (int index = 0; index < kGlueCommandCount; ++index)
    if (std::strcmp(glue_command_table[index].word, word) == 0) return index;
  return -1;
}

// The words are replaced even when the answer is 0, so pointers from an earlier GetGlueToken are
// then dangling.
int MatchGlueCommand(const char* line) {
  SplitGlueTokens(line);
  return glue_tokens.first && FindGlueCommand(glue_tokens.first->text) >= 0 ? 1 : 0;
}

int CountGlueTokens() {
  int count = 0;
  for (const GlueToken* token = glue_tokens.first; token; token = token->next) ++count;
  return count;
}

// The pointer belongs to the list; a negative n also gives null.
const char* GetGlueToken(int16_t n) {
  const GlueToken* token = glue_tokens.first;
  for (int i = 0; token && i < n; ++i) token = token->next;
  return n >= 0 && token ? token->text : nullptr;
}

bool GlueParameterCountIs(int count) {
  // The command word is a token too, so two parameters mean three tokens.
  if (CountGlueTokens() == count + 1) return true;
  GluePrintLine(kParameterCountMessages[count]);
  return false;
}

int DispatchGlueCommand(const char* line) {
  // Matching comes first because it fills the list that GetGlueToken(0) reads.
  const int index = MatchGlueCommand(line) ? FindGlueCommand(GetGlueToken(0)) : -1;
  int result = 1;
  if (index < 0) {
    GluePrintLine("EG fault: can't locate valid EG command");
    result = 0;
  } else if (const GlueHandler handler = glue_command_table[index].handler) {
    result = handler();
    if (!result) {
      GlueFormatBuffer("EG fault: a problem occurred during %s processing\n", glue_command_table[index].word);
      GluePrintBuffer();
    }
  }
  std::fflush(stdout);
  return result;
}

void GluePrintText(const char* text) { std::printf("%s", text); }

void GluePrintLine(const char* text) {
  GluePrintText(text);
  GluePrintText("\n");
}

// Formats once into the present room and, if that was too small, again into a buffer of the exact
// size. Arguments must not point into the buffer itself, which is overwritten or freed on the way.
void GlueFormatBuffer(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The first vsnprintf uses up its argument list, so the second pass needs this copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(glue_output_buffer.text, glue_output_buffer.room, format, arguments);
  va_end(arguments);
  // The length leaves out the terminating zero: 80 characters do not fit in a room of 80, and the
  // buffer grows to 81. A negative length is an error and causes no growth.
  if (length >= 0 && static_cast<size_t>(length) >= glue_output_buffer.room) {
    EPDFreeIfSet(glue_output_buffer.text);
    glue_output_buffer.room = static_cast<size_t>(length) + 1;
    glue_output_buffer.text = static_cast<char*>(EPDMemoryGrab(glue_output_buffer.room));
    std::vsnprintf(glue_output_buffer.text, glue_output_buffer.room, format, again);
  }
  va_end(again);
}

void GluePrintBuffer() {
  if (glue_output_buffer.text) GluePrintText(glue_output_buffer.text);
}
