#include "tools/annotate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/game_record.h"
#include "driver/game_reset.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/game_tags.h"
#include "notation/movetext.h"
#include "notation/pgn_reader.h"
#include "platform/files.h"
#include "search/report.h"
#include "search/hash.h"
#include "search/records.h"
#include "search/search.h"
#include "search/time.h"
#include "tools/annotation_frame.h"
#include "tools/html_writer.h"
#include "tools/latex_writer.h"
#include "tools/score_symbol.h"
#include "tools/tool_search.h"
#include "search/iterate.h"

namespace {

constexpr const char* kUsage = "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n";
constexpr int kArgumentWords = 6;       // the command word and five arguments; a sixth is optional
constexpr int kLongestColourWord = 2;   // a longer word names a player
constexpr int kBothColours = 2;         // colour code; white and black are the others
constexpr int kDefaultLastMove = 999;
constexpr int kDefaultLineCount = 1;
constexpr int kLaterSearchFactor = 3;   // a move's later searches get three times the time
constexpr int kNoPlayedValue = -999999; // the played move's value before its line is known
constexpr int kNoDepth = -1;            // no line 0 searched yet
constexpr int kSuffixRoom = 8;
constexpr int kFenTagRoom = kInitialFenRoom + 16;  // the fields and the two counters
constexpr double kCentisecondsPerSecond = 100;
// Held within these, no sum or product made from them overflows.
constexpr double kLargestMargin = 1e6;  // centipawns
constexpr double kLongestTimeLimit = INT32_MAX / kLaterSearchFactor;  // centiseconds
constexpr int kIndent = 16;             // blanks before a written line

struct Settings {
  AnnotationFormat format;
  char input_name[kWordRoom];
  char output_name[kWordRoom + kSuffixRoom];
  char colour_word[kLongestColourWord + 1];  // "" when a player is named
  char player[kWordRoom];                    // "" for a colour word
  int colour_code;                           // of the colour word: white, black or kBothColours
  int first_move, last_move;                 // the full-move numbers annotated, inclusive
  int margin;                                // centipawns
  int time_limit;                            // centiseconds per search
  int line_count;                            // nmoves: lines searched; negative, without the margin cut
};

struct SearchedLine {
  int value;
  PrincipalVariation line;
};

// The searches of one move: the lines counted (line 0 the best), and the played move's line.
struct MoveLines {
  SearchedLine played;
  bool first_searched;  // line 0 was searched, counted or not
  int count;
  SearchedLine lines[kRootCandidateRoom];
};

// Too large for the stack.
MoveLines move_lines;

struct AnnotationRun {
  SearchBlock* root;
  Settings settings;
  AnnotationNote note;
  FILE* input;
  FILE* output;
  const char* line_end;
  int item;                               // the item read last and not handled yet
  int colour_code;                        // of the game: white, black or kBothColours
  bool line_broken;                       // lines were written behind White's move
  int saved_depth;                        // the depth limit set before the run
  int first_line_depth;                   // of line 0 of the last annotated move, or kNoDepth
  char game_fen[kInitialFenRoom];         // the game's start position from its FEN tag, or ""
  char next_fen[kInitialFenRoom];         // a FEN tag read behind the game's moves
  char game_result[sizeof game.game_result];  // the game's, kept: the next game's tags may be read first
  bool next_game_begun;                   // such a tag began the next game
  bool interrupted;                       // a line that needs the engine idle stopped a search
};

// ---- the command's words ----

// The number at the front of text as "%d" reads it, held within the move numbers a game can
// have; false when text does not begin with one. *end is set behind it.
bool ReadLeadingNumber(const char* text, int* value, const char** end) {
  char* stop = nullptr;
  const long number = std::strtol(text, &stop, 10);
  if (stop == text) return false;
  *value = static_cast<int>(std::clamp<long>(number, -kHighestMoveNumber, kHighestMoveNumber));
  *end = stop;
  return true;
}

// "10" annotates from move 10 on, "10-30" moves 10 to 30; what is no number is passed over.
void ReadMoveRange(const char* word, Settings& settings) {
  settings.first_move = 1;
  settings.last_move = kDefaultLastMove;
  const char* rest = word;
  if (ReadLeadingNumber(word, &settings.first_move, &rest) && *rest == '-')
    ReadLeadingNumber(rest + 1, &settings.last_move, &rest);
}

// A decimal number times scale, rounded, held within ±limit; 0 for no number at all.
int ScaledWithin(const char* word, double scale, double limit) {
  const double value = std::strtod(word, nullptr) * scale;
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

int ColourCode(const char* word) {
  if (std::strcmp(word, "w") == 0) return white;
  if (std::strcmp(word, "b") == 0) return black;
  if (std::strcmp(word, "wb") == 0 || std::strcmp(word, "bw") == 0) return kBothColours;
  return -1;
}

// False, reported, for a colour word that names no colour: checked before any file is opened.
bool ReadSettings(AnnotationFormat format, int word_count, const char* const* words, Settings& settings) {
  settings.format = format;
  std::snprintf(settings.input_name, sizeof settings.input_name, "%s", words[1]);
  std::snprintf(settings.output_name, sizeof settings.output_name, "%s%s", words[1], AnnotationSuffix(format));
  settings.colour_word[0] = settings.player[0] = 0;
  if (std::strlen(words[2]) <= kLongestColourWord) {
    std::snprintf(settings.colour_word, sizeof settings.colour_word, "%s", words[2]);
    settings.colour_code = ColourCode(settings.colour_word);
    if (settings.colour_code < 0) {
      EmitText(MessageAlways, "invalid color specification, retry\n");
      return false;
    }
  } else {
    std::snprintf(settings.player, sizeof settings.player, "%s", words[2]);
  }
  ReadMoveRange(words[3], settings);
  settings.margin = ScaledWithin(words[4], pawn_value, kLargestMargin);
  settings.time_limit = std::max(0, ScaledWithin(words[5], kCentisecondsPerSecond, kLongestTimeLimit));
  settings.line_count = kDefaultLineCount;
  if (word_count > kArgumentWords) {
    const long count = std::strtol(words[6], nullptr, 10);
    settings.line_count = static_cast<int>(std::clamp<long>(count, -kRootCandidateRoom, kRootCandidateRoom));
  }
  return true;
}

// ---- reading the file ----

// Where an item is read: among a game's tags, behind a move (the item may begin the next
// game), or after a game ended at a token (the item begins the next game).
enum class ReadPlace { TagSection, AfterMove, AfterGame };

// The tags of the game being read, apart from the game in progress.
struct TagsRead {
  GameTags tags;
  char result[sizeof game.game_result];
};
TagsRead tags_read;

void KeepResultRead(const char* value) { std::snprintf(tags_read.result, sizeof tags_read.result, "%s", value); }

// A game's tags are its own: what it lacks is "?" (Elo tags empty, the result "*").
void ClearTagsRead() {
  GameTags& tags = tags_read.tags;
  for (char* value : {tags.event, tags.site, tags.date, tags.round, tags.white, tags.black})
    std::snprintf(value, kTagRoom, "?");
  tags.white_elo[0] = tags.black_elo[0] = 0;
  std::snprintf(tags_read.result, sizeof tags_read.result, "*");
}

// The next item. A FEN tag runs "setboard" inside the reader: among the tags it sets the game's
// start; behind the moves it begins the next game, and the game being read gets its position
// back. game.initial_fen holds the start of the game being read between reads, so that a game
// without a FEN tag starts from the standard position.
int ReadNextItem(AnnotationRun& run, int mode, ReadPlace place) {
  SearchBlock* root = run.root;
  const TagsRead kept_tags = tags_read;
  const Position kept_position = root->position;
  const PlyState kept_state = root->plies.ply_state[0];
  const Color kept_side = game.side_to_move;
  const int kept_number = game_progress.current_move_number;

  if (place != ReadPlace::TagSection) ClearTagsRead();
  game.initial_fen[0] = 0;
  const int item = ReadPgnItem(run.input, mode);
  const bool fen_read = game.initial_fen[0] != 0;
  if (fen_read && place == ReadPlace::TagSection) {
    std::memcpy(run.game_fen, game.initial_fen, sizeof run.game_fen);
  } else if (fen_read) {
    std::memcpy(run.next_fen, game.initial_fen, sizeof run.next_fen);
    run.next_game_begun = true;
    root->position = kept_position;
    root->plies.ply_state[0] = kept_state;
    game.side_to_move = kept_side;
    game_progress.current_move_number = kept_number;
  }
  std::memcpy(game.initial_fen, run.game_fen, sizeof game.initial_fen);

  const bool same_game = place == ReadPlace::AfterMove && item != PgnTagLine && !fen_read;
  if (place != ReadPlace::TagSection && (item == PgnEndOfFile || same_game)) tags_read = kept_tags;
  return item;
}

bool IsResultMark(const char* token) {
  // "1-0", "0-1" and "1/2-1/2" as the reader hands them out, their leading digits taken off.
  return std::strcmp(token, "-0") == 0 || std::strcmp(token, "-1") == 0 || std::strcmp(token, "/2-1/2") == 0;
}

// A token that is no move ends the game. A result mark is the end; any other token is
// reported and the rest of the game passed over up to its result mark or the next tag line.
// True when the game ended at a mark, so that the next game's first item is still to be read.
bool EndGameAtToken(AnnotationRun& run, const char* token) {
  if (IsResultMark(token)) return true;
  EmitText(MessageAlways, "ERROR.  illegal move \"%s\" in line %d, the rest of the game is skipped\n", token,
           ReadPgnItem(run.input, PgnAskLineNumber));
  do {
    run.item = ReadNextItem(run, PgnReadPlain, ReadPlace::AfterMove);
  } while (run.item == PgnMoveToken && !run.next_game_begun && !IsResultMark(pgn_item_text));
  return run.item == PgnMoveToken && !run.next_game_begun;
}

// ---- searches ----

int SearchRoot(SearchBlock* root, Color side, bool root_list_ready) {
  root->plies.ply_state[1] = root->plies.ply_state[0];
  EmptyHashTables();
  driver.search_input_state = InputNone;
  return RunIterations(side, kSearchForAnnotation, root_list_ready);
}

void RestoreSearchSettings(const AnnotationRun& run) {
  search_limits.forced_root_move = 0;
  search_limits.depth_limit = run.saved_depth;
  time_control.fixed_move_time = run.settings.time_limit;
  search_modes.searching_own_move = 0;
}

int LaterSearchDepth(const AnnotationRun& run) {
  return run.first_line_depth != kNoDepth ? run.first_line_depth : run.saved_depth;
}

// Takes move out of the root candidates; false when it is none of them.
bool RemoveRootCandidate(MoveWord move) {
  for (int i = 0; i < root_candidate_count; ++i) {
    if (root_candidates[i].candidate_move != move) continue;
    std::memmove(&root_candidates[i], &root_candidates[i + 1], sizeof(RootCandidate) * (root_candidate_count - i - 1));
    --root_candidate_count;
    return true;
  }
  return false;
}

// The best lines of the position, each search without the moves already found, and the played
// move's own line when it is not among them. False when a search was interrupted.
bool SearchMoveLines(AnnotationRun& run, Color side, MoveWord played, MoveLines& found) {
  const Settings& settings = run.settings;
  SearchBlock* root = run.root;
  found.played = SearchedLine{kNoPlayedValue, PrincipalVariation{}};
  found.first_searched = false;
  found.count = 0;
  bool played_seen = false;
  search_modes.searching_own_move = 1;
  prior_pv.pathl = prior_pv.path_iteration = 0;
  PrepareRootCandidates(side);
  time_control.fixed_move_time = settings.time_limit;
  search_limits.depth_limit = run.saved_depth;
  const int wanted = std::abs(settings.line_count);
  for (int n = 0; n < wanted; ++n) {
    EmitText(MessageAlways, "\n              Searching all legal moves.");
    EmitText(MessageAlways, "----------------------------------\n");
    const int value = SearchRoot(root, side, true);
    if (ToolSearchInterrupted()) {
      RestoreSearchSettings(run);
      return false;
    }
    const PrincipalVariation& line = root->lines.variations[0];
    const MoveWord first = line.pathl > 0 ? line.line_moves[1] : 0;
    if (first == played) {
      found.played = SearchedLine{value, line};
      played_seen = true;
    }
    found.lines[n] = SearchedLine{value, line};
    if (n == 0) {
      found.first_searched = true;
      run.first_line_depth = line.path_iteration;
    }
    found.count = n + 1;
    if (!RemoveRootCandidate(first) || root_candidate_count == 0) break;
    if (settings.margin >= 0 && settings.line_count > 0 && value < found.played.value + settings.margin) {
      found.count = n;
      break;
    }
    time_control.fixed_move_time = kLaterSearchFactor * settings.time_limit;
    search_limits.depth_limit = run.first_line_depth;
  }
  if (!played_seen) {
    EmitText(MessageAlways, "\n              Searching only the move played in game.");
    EmitText(MessageAlways, "--------------------\n");
    root_candidates[0] = RootCandidate{0, played, 0};
    root_candidate_count = 1;
    search_limits.forced_root_move = played;
    search_limits.depth_limit = LaterSearchDepth(run);
    const bool first_depth = search_limits.depth_limit == run.saved_depth;
    time_control.fixed_move_time = (first_depth ? 1 : kLaterSearchFactor) * settings.time_limit;
    const int value = SearchRoot(root, side, true);
    found.played = SearchedLine{value, root->lines.variations[0]};
  }
  RestoreSearchSettings(run);
  return !ToolSearchInterrupted();
}

// ---- writing ----

void WriteText(const AnnotationRun& run, const char* text) { WriteOutputText(run.output, run.settings.format, text); }

// The moves of a line in SAN from the root, each behind a blank; with move numbers as the
// "movenum" class shows them, or none.
void WriteLineMoves(const AnnotationRun& run, Color side, const PrincipalVariation& line, bool numbers) {
  const uint32_t kept_mask = verbosity_mask;
  if (!numbers) verbosity_mask &= ~MessageMoveNumbers;
  run.root->plies.ply_state[1] = run.root->plies.ply_state[0];
  const char* moves = FormatVariation(run.root, side, &line);
  verbosity_mask = kept_mask;
  WriteText(run, moves);
}

const char* SymbolOf(const AnnotationRun& run, int value, Color side) {
  const AnnotationFormat format = run.settings.format;
  return ScoreToSymbol(value, side, format == AnnotateHtml, format == AnnotateLatex);
}

// "{depth:score}" in front of a line, label before the depth. In LaTeX it stands outside the
// chess package's move mode, where ':' and '-' are active.
void WriteScoreComment(const AnnotationRun& run, const char* label, int depth, const char* score) {
  if (run.settings.format == AnnotateLatex)
    std::fprintf(run.output, "\\begin{nochess}\\{%s%d:%s\\}\\end{nochess}", label, depth, score);
  else std::fprintf(run.output, "{%s%d:%s}", label, depth, score);
}

// "({depth:score} moves symbol)", in LaTeX a variation environment.
void WriteSearchedLine(const AnnotationRun& run, Color side, const SearchedLine& searched) {
  const bool latex = run.settings.format == AnnotateLatex;
  if (latex) std::fprintf(run.output, "   \\begin{variation}");
  else std::fprintf(run.output, "%*s(", kIndent, "");
  WriteScoreComment(run, "", searched.line.path_iteration, FormatScoreSigned(searched.value, side));
  std::fprintf(run.output, " ");
  WriteLineMoves(run, side, searched.line, true);
  if (latex) std::fprintf(run.output, " %s\n   \\end{variation}\n", SymbolOf(run, searched.value, side));
  else std::fprintf(run.output, " %s)%s\n", SymbolOf(run, searched.value, side), run.line_end);
}

// The played line and the better ones, when line 0 beats the played move by more than the
// margin (and, with one line and a margin, is not the played move itself).
void WriteMoveAnnotation(AnnotationRun& run, Color side, MoveWord played, const MoveLines& found) {
  const Settings& settings = run.settings;
  const PrincipalVariation& played_line = found.played.line;
  if (played_line.path_iteration <= 1 || played_line.pathl == 0 || !found.first_searched) return;
  const SearchedLine& first = found.lines[0];
  if (first.value <= found.played.value + settings.margin) return;
  const bool same_first_move = first.line.pathl > 0 && first.line.line_moves[1] == played_line.line_moves[1];
  if (settings.margin >= 0 && settings.line_count == 1 && same_first_move) return;

  if (side == white) std::fprintf(run.output, "%s\n", run.line_end);
  run.line_broken = side == white;
  if (settings.format == AnnotateHtml) WriteHtmlBoard(run.root, side, run.output);
  if (settings.format == AnnotateLatex) WriteLatexDiagram(run.root, side, run.output);
  WriteSearchedLine(run, side, found.played);
  for (int n = 0; n < found.count; ++n) {
    const PrincipalVariation& line = found.lines[n].line;
    if (line.pathl == 0 || line.line_moves[1] != played) WriteSearchedLine(run, side, found.lines[n]);
  }
  if (settings.format == AnnotateHtml) std::fprintf(run.output, "<br>\n");
}

// The move suggested by a comment or variation, searched alone and written when the search
// got past its first iteration. False when the search was interrupted.
bool AnnotateSuggestion(AnnotationRun& run, Color side) {
  SearchBlock* root = run.root;
  const int suggested = PgnTokenToMove(root, pgn_item_text, 0, side);
  if (suggested <= 0) return true;
  search_modes.searching_own_move = 1;
  EmitText(MessageAlways, "\n              Searching only the move suggested.");
  EmitText(MessageAlways, "--------------------\n");
  search_limits.forced_root_move = static_cast<MoveWord>(suggested);
  time_control.fixed_move_time = kLaterSearchFactor * run.settings.time_limit;
  search_limits.depth_limit = LaterSearchDepth(run);
  const int value = SearchRoot(root, side, false);
  const PrincipalVariation line = root->lines.variations[0];
  RestoreSearchSettings(run);
  if (ToolSearchInterrupted()) return false;
  if (line.path_iteration <= 1 || line.pathl == 0) return true;
  if (side == white && !run.line_broken) {
    std::fprintf(run.output, "%s\n", run.line_end);
    run.line_broken = true;
  }
  std::fprintf(run.output, "%*s(", kIndent, "");
  WriteScoreComment(run, "suggested ", line.path_iteration, FormatScoreSigned(value, side));
  WriteLineMoves(run, side, line, false);
  std::fprintf(run.output, " %s)%s\n", SymbolOf(run, value, side), run.line_end);
  return true;
}

void WriteMoveText(const AnnotationRun& run, Color side, const char* san) {
  char text[2 * kMoveTextLimit];
  const int number = game_progress.current_move_number;
  if (side == white) std::snprintf(text, sizeof text, "%3d.%8s", number, san);
  else if (run.line_broken) std::snprintf(text, sizeof text, "%3d.%s%8s\n", number, "     ...", san);
  else std::snprintf(text, sizeof text, "%8s\n", san);
  WriteText(run, text);
}

// ---- replaying a game ----

enum class MoveOutcome { Played, GameEnded, Interrupted };

// The move token in pgn_item_text: written, searched when it is one of the annotated
// moves, its suggestions searched, then played. *read_after_end is set when the game ended at
// a token and the next game's first item is still to be read.
MoveOutcome ReplayMove(AnnotationRun& run, bool* read_after_end) {
  SearchBlock* root = run.root;
  const Settings& settings = run.settings;
  const Color side = game.side_to_move;
  std::fflush(run.output);
  const int parsed = PgnTokenToMove(root, pgn_item_text, 0, side);
  if (parsed <= 0) {
    char token[kMoveTextLimit + 1];
    std::snprintf(token, sizeof token, "%.*s", kMoveTextLimit, pgn_item_text);
    *read_after_end = EndGameAtToken(run, token);
    return MoveOutcome::GameEnded;
  }
  const MoveWord move = static_cast<MoveWord>(parsed);
  char san[kMoveTextLimit + 1];
  std::snprintf(san, sizeof san, "%s", FormatMoveText(root, move, 0, side));
  WriteGameHistoryText(2 * (game_progress.current_move_number - 1) + (side == black ? 1 : 0), san);
  EmitText(MessageAlways, "%s(%d): %s\n", side == white ? "White" : "Black", game_progress.current_move_number, san);
  WriteMoveText(run, side, san);

  const int number = game_progress.current_move_number;
  const bool annotated = settings.first_move <= number && number <= settings.last_move &&
                         (run.colour_code == kBothColours || run.colour_code == side);
  if (annotated) {
    if (!SearchMoveLines(run, side, move, move_lines)) return MoveOutcome::Interrupted;
    WriteMoveAnnotation(run, side, move, move_lines);
  } else {
    run.line_broken = false;
  }

  run.item = ReadNextItem(run, PgnReadSuggestions, ReadPlace::AfterMove);
  while (run.item == PgnSuggestion && !run.next_game_begun) {
    if (!AnnotateSuggestion(run, side)) return MoveOutcome::Interrupted;
    run.item = ReadNextItem(run, PgnReadSuggestions, ReadPlace::AfterMove);
  }

  if (run.line_broken && settings.format != AnnotateLatex) std::fprintf(run.output, "%s\n", run.line_end);
  ApplyGameMove(root, move, side);
  game.side_to_move = side ^ 1;
  if (side == black) ++game_progress.current_move_number;
  return MoveOutcome::Played;
}

// The start position: the standard one, or the position of a FEN tag read behind the last
// game's moves.
void StartGame(AnnotationRun& run) {
  SearchBlock* root = run.root;
  game.ponder_move = 0;
  prior_pv.pathl = prior_pv.path_iteration = 0;
  root->lines.variations[0].pathl = root->lines.variations[0].path_iteration = 0;
  std::memcpy(run.game_fen, run.next_fen, sizeof run.game_fen);
  run.next_fen[0] = 0;
  run.next_game_begun = false;
  std::memcpy(game.initial_fen, run.game_fen, sizeof game.initial_fen);
  LoadStartPosition(root);
  game_progress.current_move_number = 1;
  root->plies.ply_state[1] = root->plies.ply_state[0];
}

// The start position as a FEN tag's six fields, one blank between each two.
void WriteStartFen(const AnnotationRun& run, char* fen, int room) {
  char fields[kInitialFenRoom];
  FormatPositionText(run.root, game.side_to_move, fields, sizeof fields);
  int length = 0;
  for (const char* c = fields; *c; ++c)
    if (length < room - 1 && (*c != ' ' || (length > 0 && fen[length - 1] != ' '))) fen[length++] = *c;
  fen[length] = 0;
  std::snprintf(fen + length, static_cast<size_t>(room - length), " %d %d", run.root->plies.ply_state[0].rule50_count,
                game_progress.current_move_number);
}

// One game from its first item on; afterwards run.item is the next game's first item. False
// when the command ends at this game: a player name that neither name tag holds.
bool AnnotateGame(AnnotationRun& run) {
  SearchBlock* root = run.root;
  const Settings& settings = run.settings;
  StartGame(run);
  while (run.item != PgnMoveToken && run.item != PgnEndOfFile)
    run.item = ReadNextItem(run, PgnReadPlain, ReadPlace::TagSection);
  if (run.item == PgnEndOfFile) return true;

  char fen[kFenTagRoom];
  if (run.game_fen[0]) WriteStartFen(run, fen, sizeof fen);
  std::memcpy(run.game_result, tags_read.result, sizeof run.game_result);
  WriteGameHeader(run.output, settings.format, run.note, tags_read.tags, run.game_result,
                  run.game_fen[0] ? fen : nullptr);
  run.colour_code = settings.colour_code;
  if (settings.player[0]) {
    if (std::strstr(tags_read.tags.white, settings.player)) {
      run.colour_code = white;
    } else if (std::strstr(tags_read.tags.black, settings.player)) {
      run.colour_code = black;
    } else {
      EmitText(MessageAlways, "Player name doesn't match any PGN name tag, retry\n");
      return false;
    }
  }

  // A game set up with Black to move begins as if behind a broken line.
  run.line_broken = game.side_to_move == black;
  bool read_after_end = false;
  MoveOutcome outcome;
  do {
    outcome = ReplayMove(run, &read_after_end);
  } while (outcome == MoveOutcome::Played && run.item == PgnMoveToken && !run.next_game_begun);
  run.interrupted = outcome == MoveOutcome::Interrupted;
  WriteGameEnd(run.output, settings.format, run.note, run.game_result, root, game.side_to_move);
  if (read_after_end) run.item = ReadNextItem(run, PgnReadPlain, ReadPlace::AfterGame);
  return true;
}

// Every game of the file; false when the command ended at a game without the document end. The
// game in progress keeps its tags.
bool AnnotateFile(AnnotationRun& run) {
  const ScopedPgnTagHooks hooks(PgnTagHooks{&tags_read.tags, SetBoardFromFenTag, KeepResultRead});
  ReadPgnItem(nullptr, PgnReadPlain);
  run.item = ReadNextItem(run, PgnReadPlain, ReadPlace::AfterGame);
  while (run.item != PgnEndOfFile && !run.interrupted)
    if (!AnnotateGame(run)) return false;
  return true;
}

}  // namespace

void RunAnnotation(SearchBlock* block, AnnotationFormat format, int word_count, const char* const* words) {
  if (word_count < kArgumentWords) {
    PrintDirect("%s", kUsage);
    return;
  }
  AnnotationRun run{};
  run.root = block;
  if (!ReadSettings(format, word_count, words, run.settings)) return;
  const Settings& settings = run.settings;
  run.input = OpenFileWithoutWaiting(settings.input_name, "r");
  if (!run.input) {
    EmitText(MessageAlways, "unable to open %s for input\n", settings.input_name);
    return;
  }
  run.output = OpenFileWithoutWaiting(settings.output_name, "w");
  if (!run.output) {
    EmitText(MessageAlways, "unable to open %s for output\n", settings.output_name);
    std::fclose(run.input);
    return;
  }
  if (format == AnnotateHtml) WriteHtmlHead(settings.output_name, run.output);
  if (format == AnnotateLatex) WriteLatexPreamble(settings.output_name, run.output);
  run.note = AnnotationNote{settings.colour_word, settings.player, settings.margin, settings.time_limit};
  run.line_end = AnnotationLineEnd(format);
  run.first_line_depth = kNoDepth;

  annotation_running = 1;
  const int kept_swindle = search_limits.swindle_enabled;
  search_limits.swindle_enabled = 0;
  search_modes.ponder_enabled = 0;
  run.saved_depth = search_limits.depth_limit;

  if (AnnotateFile(run)) {
    if (format == AnnotateHtml) WriteHtmlEnd(run.output);
    if (format == AnnotateLatex) WriteLatexEnd(run.output);
  }
  std::fclose(run.output);
  std::fclose(run.input);
  time_control.fixed_move_time = 0;
  annotation_running = 0;
  search_limits.swindle_enabled = kept_swindle;
}
