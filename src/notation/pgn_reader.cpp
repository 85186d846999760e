#include "notation/pgn_reader.h"

#include <climits>
#include <cstring>

#include "board/search_block.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/movetext.h"

GameTags game_tags;
int pgn_play_weight = 0;
int pgn_line_number = 0;
char pgn_item_text[kPgnLineRoom] = "";
PgnTagHooks pgn_tag_hooks;

namespace {

// The current line piece; pgn_rest points at its unread part.
char pgn_line[kPgnLineRoom] = "";
const char* pgn_rest = pgn_line;
// The line still holds move text to be read before a new line is fetched.
bool pgn_line_pending = false;
// The piece just read filled the buffer: the rest of its line follows as the next piece.
bool pgn_line_cut = false;

constexpr char kWordStarts[] = "{($;";  // each begins a new word wherever it stands
constexpr char kEscapeMark = '%';        // in a line's first column: the line is passed over
constexpr char kLineComment = ';';       // outside braces: the rest of the line is a comment

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsZeroCastling(const char* text) { return std::strcmp(text, "0-0") == 0 || std::strcmp(text, "0-0-0") == 0; }
bool IsRegionMark(char c) { return c && std::strchr("{}()[]", c); }

// text past its leading characters of set, unless it is castling written with zeros.
const char* SkipLeading(const char* text, const char* set) {
  if (IsZeroCastling(text)) return text;
  while (*text && std::strchr(set, *text)) ++text;
  return text;
}

const char* SkipWhiteSpace(const char* text) {
  while (IsWhiteSpace(*text)) ++text;
  return text;
}

// Reads the next line piece of at most kPgnLineRoom - 1 characters; false at the end of file.
bool ReadLine(FILE* file) {
  pgn_line_cut = false;
  if (!std::fgets(pgn_line, sizeof pgn_line, file)) {
    pgn_line[0] = 0;
    pgn_rest = pgn_line;
    return false;
  }
  size_t length = std::strlen(pgn_line);
  if (length > 0 && pgn_line[length - 1] == '\n') {
    pgn_line[length - 1] = 0;
  } else if (length == sizeof pgn_line - 1) {
    // A piece that fills the buffer: the newline right behind it ends it, not a new piece.
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
    pgn_line_cut = next != '\n' && next != EOF;
  }
  if (char* carriage_return = std::strchr(pgn_line, '\r')) *carriage_return = ' ';
  ++pgn_line_number;
  pgn_rest = pgn_line;
  return true;
}

// Passes over the pieces that remain of the current line, and its unread rest.
void DropRestOfLine(FILE* file) {
  while (pgn_line_cut && ReadLine(file)) {
  }
  pgn_line[0] = 0;
  pgn_rest = pgn_line;
}

// Reads the next line that is not escaped with '%' in its first column; false at the end of
// file.
bool ReadMovetextLine(FILE* file) {
  for (;;) {
    if (!ReadLine(file)) return false;
    if (pgn_line[0] != kEscapeMark) return true;
    DropRestOfLine(file);
  }
}

// Moves the word at start into pgn_item_text: up to white space or a character that begins a
// word of its own.
void TakeWord(const char* start) {
  const char* end = start + 1;
  while (*end && !IsWhiteSpace(*end) && !std::strchr(kWordStarts, *end)) ++end;
  const size_t length = static_cast<size_t>(end - start);
  std::memcpy(pgn_item_text, start, length);
  pgn_item_text[length] = 0;
  pgn_rest = end;
}

// The number after the first "play" of the comment that follows the token on its line.
int PlayWeightBehindToken() {
  const char* rest = SkipWhiteSpace(pgn_rest);
  const char* close = std::strchr(rest, '}');
  if (*rest != '{' || !close) return 0;
  const char* play = std::strstr(rest, "play");
  if (!play || play > close) return 0;
  const char* c = SkipWhiteSpace(play + 4);
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  long long value = 0;
  for (; *c >= '0' && *c <= '9'; ++c)
    if (value < INT_MAX) value = value * 10 + (*c - '0');
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

// A part of a region's text (at most kPgnSuggestionLimit characters of it) when it is move-like.
void TakeSuggestion(const char* part, size_t length, char* suggestion) {
  char text[kPgnSuggestionLimit + 1];
  length = length < kPgnSuggestionLimit ? length : kPgnSuggestionLimit;
  std::memcpy(text, part, length);
  text[length] = 0;
  if (IsZeroCastling(text) || IsAsciiLetter(*SkipLeading(text, "0123456789.")))
    std::memcpy(suggestion, text, length + 1);
}

enum RegionEnd { RegionClosed, RegionSuggested, RegionEndOfFile };

// The depths of the comments, variations and bracketed text open in a region.
struct RegionDepths {
  int braces = 0, parentheses = 0, brackets = 0;
  bool Closed() const { return braces == 0 && parentheses == 0 && brackets == 0; }
  // Brackets and parentheses inside braces do not count.
  void Count(char mark) {
    const int outside_braces = braces == 0;
    switch (mark) {
      case '{': ++braces; break;
      case '}': --braces; break;
      case '(': parentheses += outside_braces; break;
      case ')': parentheses -= outside_braces; break;
      case '[': brackets += outside_braces; break;
      case ']': brackets -= outside_braces; break;
      default: break;
    }
  }
};

// Skips the comment, variation or bracketed text that opens at pgn_rest, up to the character
// that closes it; the rest of its line is read on as move text. Outside braces a ';' hides the
// rest of its line and a line escaped with '%' is passed over. The first move-like part of its
// text is the suggestion. A region still open 100 lines after its start is reported and ended;
// that line is then read as move text.
RegionEnd SkipRegion(FILE* file, int mode) {
  RegionDepths depths;
  const int start_line = pgn_line_number;
  char suggestion[kPgnSuggestionLimit + 1] = "";
  auto end = [&] {
    if (mode != PgnReadSuggestions || !suggestion[0]) return RegionClosed;
    std::snprintf(pgn_item_text, sizeof pgn_item_text, "%s", suggestion);
    return RegionSuggested;
  };
  const char* c = pgn_rest;
  for (;;) {
    while (*c) {
      if (IsRegionMark(*c)) {
        depths.Count(*c++);
        if (depths.Closed()) {
          pgn_rest = c;
          return end();
        }
      } else if (IsWhiteSpace(*c)) {
        ++c;
      } else if (*c == kLineComment && depths.braces == 0) {
        DropRestOfLine(file);
        c = pgn_line;
      } else {
        const char* part = c++;
        while (*c && !IsWhiteSpace(*c) && !IsRegionMark(*c) && *c != '$' && *c != kLineComment) ++c;
        if (!suggestion[0]) TakeSuggestion(part, static_cast<size_t>(c - part), suggestion);
      }
    }
    const bool read = depths.braces == 0 ? ReadMovetextLine(file) : ReadLine(file);
    if (!read) return RegionEndOfFile;
    c = pgn_line;
    if (pgn_line_number >= start_line + kPgnRegionLineLimit) {
      EmitText(MessageAlways, "ERROR.  comment spans over %d lines, starting at line %d\n", kPgnRegionLineLimit,
               start_line);
      pgn_rest = pgn_line;
      return end();
    }
  }
}

// A tag value between its quotes, with the \" and \\ escapes undone, cut to room - 1
// characters; false when the line has no quoted value.
bool ReadTagValue(const char* open_quote, char* value, int room) {
  int length = 0;
  for (const char* c = open_quote + 1; *c; ++c) {
    if (*c == '"') {
      value[length] = 0;
      return true;
    }
    if (*c == '\\' && (c[1] == '"' || c[1] == '\\')) ++c;
    if (length < room - 1) value[length++] = *c;
  }
  return false;
}

void StoreResult(const char* value) {
  static const char* const kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
  const char* kept = "*";
  for (const char* result : kResults)
    if (std::strcmp(value, result) == 0) kept = result;
  if (pgn_tag_hooks.result) pgn_tag_hooks.result(kept);
}

// The fields of the named tags.
constexpr struct {
  const char* name;
  char (GameTags::*field)[kTagRoom];
} kTagFields[] = {
    {"Event", &GameTags::event}, {"Site", &GameTags::site},           {"Round", &GameTags::round},
    {"Date", &GameTags::date},   {"WhiteElo", &GameTags::white_elo}, {"White", &GameTags::white},
    {"BlackElo", &GameTags::black_elo}, {"Black", &GameTags::black},
};

// The tag line in pgn_item_text: its value goes where pgn_tag_hooks says. Returns false for a
// FEN tag, which yields no item.
bool ReadTagLine() {
  const char* line = pgn_item_text;
  const char* open_quote = std::strchr(line, '"');
  char value[kTagRoom];
  if (!open_quote || !ReadTagValue(open_quote, value, sizeof value)) return true;
  const char* name = SkipWhiteSpace(SkipWhiteSpace(line) + 1);
  size_t name_length = static_cast<size_t>(open_quote - name);
  while (name_length > 0 && IsWhiteSpace(name[name_length - 1])) --name_length;
  auto named = [&](const char* tag) { return std::strlen(tag) == name_length && std::strncmp(name, tag, name_length) == 0; };
  for (const auto& tag : kTagFields) {
    if (!named(tag.name)) continue;
    if (pgn_tag_hooks.tags) std::memcpy(pgn_tag_hooks.tags->*tag.field, value, std::strlen(value) + 1);
    return true;
  }
  if (named("Result")) {
    StoreResult(value);
    return true;
  }
  if (!named("FEN")) return true;
  if (pgn_tag_hooks.fen) pgn_tag_hooks.fen(value);
  return false;
}

}  // namespace

int ReadPgnItem(FILE* file, int mode) {
  pgn_play_weight = 0;
  if (!file) {
    pgn_line_number = 0;
    pgn_line_pending = false;
    pgn_line_cut = false;
    pgn_line[0] = 0;
    pgn_rest = pgn_line;
    return 0;
  }
  if (mode == PgnAskLineNumber) return pgn_line_number;
  if (mode == PgnSkipRestOfLine) pgn_line_pending = false;
  for (;;) {
    if (!pgn_line_pending) {
      if (!ReadMovetextLine(file)) return PgnEndOfFile;
      if (*SkipWhiteSpace(pgn_line) == '[') {
        std::snprintf(pgn_item_text, sizeof pgn_item_text, "%s", pgn_line);
        if (ReadTagLine()) return PgnTagLine;
        continue;
      }
      pgn_line_pending = true;
    }
    const char* start = SkipWhiteSpace(pgn_rest);
    if (!*start || *start == kLineComment) {
      if (*start) DropRestOfLine(file);
      pgn_line_pending = false;
      continue;
    }
    if (*start == '{' || *start == '(') {
      pgn_rest = start;
      const RegionEnd end = SkipRegion(file, mode);
      if (end == RegionEndOfFile) {
        pgn_line_pending = false;
        return PgnEndOfFile;
      }
      if (end == RegionSuggested) return PgnSuggestion;
      continue;
    }
    TakeWord(start);
    const char* token = SkipLeading(pgn_item_text, "0123456789.");
    if (!IsAsciiLetter(*token) && !std::strchr(token, '-')) continue;
    std::memmove(pgn_item_text, token, std::strlen(token) + 1);
    pgn_play_weight = PlayWeightBehindToken();
    return PgnMoveToken;
  }
}

int PgnTokenToMove(SearchBlock* block, const char* text, int ply, Color side) {
  const char* token = SkipLeading(text, "0123456789./-");
  if (!IsAsciiLetter(*token) && !IsZeroCastling(token)) return 0;
  if (std::strcmp(token, "exit") == 0) return kPgnExitToken;
  char move_text[kMoveTextLimit + 1];
  if (std::strlen(token) > kMoveTextLimit) return 0;
  std::memcpy(move_text, token, std::strlen(token) + 1);
  return static_cast<int>(ParseMoveText(block, move_text, ply, side, 1, 0));
}
