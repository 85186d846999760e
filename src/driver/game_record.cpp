/*
 * Carries a game between PGN text and the game in progress. Reading takes items one at a time from
 * a file or the console, plays each move on the board and writes it into a game-history slot;
 * saving and listing rebuild the moves from those same slots. White's moves sit in even slots and
 * Black's in odd ones, with "pass" in slot 0 when Black moved first, and reader, writer and list
 * all rely on that layout. Tag values pass through game_tags and the game's result, which the
 * hooks fill while the PGN reader runs.
 */
#include "driver/game_record.h"

#include <cstring>
#include <ctime>
#include <string>

#include "board/board.h"
#include "driver/game_reset.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "notation/pgn_reader.h"
#include "platform/files.h"
#include "platform/line_stream.h"
#include "search/iterate.h"
#include "search/records.h"

namespace {

constexpr int kMovetextLineLength = 60;  // a movetext line is written once it reaches this
constexpr int kMovesPerPrintedLine = 8;  // moves read from a file, printed 8 to a line
constexpr const char* kStandardBlackStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
constexpr int kFenFieldCount = 4;

const char* SideName(Color side) { return side == white ? "White" : "Black"; }

// The reader hands results back as what is left after the move-number digits.
bool IsResultToken(const char* token) {
  // "1-0" arrives as "-0", "0-1" as "-1" and "1/2-1/2" as "/2-1/2", because the leading digit was
  // taken for a move number.
  return std::strcmp(token, "-0") == 0 || std::strcmp(token, "-1") == 0 || std::strcmp(token, "/2-1/2") == 0;
}

int TakeReadLine(char* buffer, int room) { return TakeInputLine(1, buffer, room); }

// Plays the move of the side to move as a game move, into the game history as its SAN.
void PlayReadMove(SearchBlock* block, MoveWord move, bool from_file) {
  const Color side = game.side_to_move;
  char text[kMoveTextLimit + 1];
  // The text is made before the move is applied, because SAN depends on the position the move is
  // played from.
  std::snprintf(text, sizeof text, "%s", FormatMoveText(block, move, 0, side));
  if (from_file) {
    PrintDirect("%s ", text);
    if (side == black && game_progress.current_move_number % kMovesPerPrintedLine == 0) PrintDirect("\n");
  }
  // Black's third move goes to slot 2 * (3 - 1) + 1 = 5; the slot must be worked out before the
  // side and move number advance.
  WriteGameHistoryText(2 * (game_progress.current_move_number - 1) + (side == white ? 0 : 1), text);
  ApplyGameMove(block, move, side);
  game.side_to_move = side ^ 1;
  if (game.side_to_move == white) game_progress.current_move_number++;
}

void WriteTagLine(FILE* stream, const char* name, const char* value) {
  std::fprintf(stream, "[%s \"", name);
  for (const char* c = value; *c; ++c) {
    // PGN strings escape the quote and the backslash; without this a quote in a name would end the
    // value early.
    if (*c == '"' || *c == '\\') std::fputc('\\', stream);
    std::fputc(*c, stream);
  }
  std::fprintf(stream, "\"]\n");
}

// The saved start position as a whole FEN: its four fields with single blanks, then the
// counters of a start.
std::string StartFenText() {
  char text[kInitialFenRoom];
  std::snprintf(text, sizeof text, "%s", game.initial_fen);
  std::string fen;
  char* rest = nullptr;
  int fields = 0;
  for (char* word = strtok_r(text, " ;", &rest); word && fields < kFenFieldCount; word = strtok_r(nullptr, " ;", &rest), ++fields)
    fen += std::string(fields ? " " : "") + word;
  return fen + " 0 1";
}

void KeepResultTag(const char* value) { std::snprintf(game.game_result, sizeof game.game_result, "%s", value); }

}  // namespace

// The hook receives only the value, so the command is run on the root block. It overwrites the
// shared command line, as if "setboard" had been typed.
void SetBoardFromFenTag(const char* value) {
  std::snprintf(input.command_line, sizeof input.command_line, "setboard %s", value);
  ExecuteCommand(RootBlock());
}

PgnTagHooks GameRecordTagHooks() { return PgnTagHooks{&game_tags, SetBoardFromFenTag, KeepResultTag}; }

void ReadGameRecord(SearchBlock* block, const char* file_name, bool append) {
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  // The loop goes by this flag and not by file_name, which may point into the input words; a FEN
  // tag's "setboard" runs through the interpreter and can replace those.
  const bool from_file = file_name != nullptr;
  FILE* source;
  if (from_file) {
    source = OpenFileWithoutWaiting(file_name, "rb");
    if (!source) {
      PrintDirect("file %s does not exist.\n", file_name);
      return;
    }
    if (RefuseCommandFile(fileno(source), file_name)) {
      std::fclose(source);
      return;
    }
  } else {
    PrintDirect("type \"exit\" to terminate.\n");
    source = OpenLineStream(TakeReadLine);
    if (!source) return;
  }
  // The position is reset only after the source has opened, so a missing or refused file leaves
  // the board as it was.
  if (!append) {
    LoadStartPosition(block);  // its side to move is the start's
    game_progress.current_move_number = 1;
    // Slot 0 belongs to White, so a start with Black to move fills it with a pass and Black's
    // first move lands in slot 1.
    if (game.side_to_move == black) WriteGameHistoryText(0, "pass");
  }

  const ScopedPgnTagHooks hooks(GameRecordTagHooks());
  ReadPgnItem(nullptr, PgnReadPlain);
  bool read_anything = false, moves_read = false;
  // The tags as they stood at the game's first move: the next game's first tag line, which ends
  // the reading, must not replace them.
  GameTags game_tags_read{};
  // Filled at the first move and copied back only when moves_read is set, so it needs no starting
  // value.
  char result_read[sizeof game.game_result];
  for (;;) {
    if (!from_file) PrintDirect("read.%s(%d): ", SideName(game.side_to_move), game_progress.current_move_number);
    const int kind = ReadPgnItem(source, PgnReadPlain);
    if (kind == PgnEndOfFile) break;
    read_anything = true;
    if (kind == PgnTagLine) {
      // Tag lines ahead of the first move belong to this game and keep the values the hooks gave
      // them; one after a move belongs to the next game.
      if (!moves_read) continue;
      game_tags = game_tags_read;
      std::memcpy(game.game_result, result_read, sizeof result_read);
      break;
    }
    if (IsResultToken(pgn_item_text)) break;
    const int move = PgnTokenToMove(block, pgn_item_text, 0, game.side_to_move);
    if (move == kPgnExitToken) break;
    // At the console a bad move can be typed again; from a file the reading stops, since the later
    // moves assume the one that failed.
    if (move == 0) {
      if (!from_file) {
        PrintDirect("illegal move.\n");
        continue;
      }
      PrintDirect("\nillegal move %s in line %d, the game is read up to it.\n", pgn_item_text, pgn_line_number);
      break;
    }
    if (!moves_read) {
      game_tags_read = game_tags;
      std::memcpy(result_read, game.game_result, sizeof result_read);
    }
    PlayReadMove(block, static_cast<MoveWord>(move), from_file);
    moves_read = true;
  }
  if (read_anything) {
    game_progress.engine_moves_since_book = 0;
    AnnounceMovesToNextControl();
    iterate.root_side = game.side_to_move ^ 1;
    if (from_file) PrintDirect("\n");
  }
  std::fclose(source);
}

void WriteGameTags(FILE* stream) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char date[40];
  std::snprintf(date, sizeof date, "%4d.%02d.%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  WriteTagLine(stream, "Event", game_tags.event);
  WriteTagLine(stream, "Site", game_tags.site);
  WriteTagLine(stream, "Date", date);
  WriteTagLine(stream, "Round", game_tags.round);
  WriteTagLine(stream, "White", game_tags.white);
  WriteTagLine(stream, "WhiteElo", game_tags.white_elo);
  WriteTagLine(stream, "Black", game_tags.black);
  WriteTagLine(stream, "BlackElo", game_tags.black_elo);
  WriteTagLine(stream, "Result", game.game_result);
}

void SaveGameRecord(const char* file_name) {
  FILE* stream = stdout;
  if (file_name) {
    stream = OpenFileWithoutWaiting(file_name, "w");
    if (!stream) {
      PrintDirect("unable to open %s for write.\n", file_name);
      return;
    }
  }
  WriteGameTags(stream);
  char word[16];
  // Slot 0 counts only once the game has a half-move; at move 1 with White to move it may still
  // hold text from an earlier game.
  const bool black_first = (game_progress.current_move_number > 1 || game.side_to_move == black) &&
                           ReadGameHistorySlot(0, word, sizeof word) && std::strcmp(word, "pass") == 0;
  if (game.initial_fen[0])
    std::fprintf(stream, "[FEN \"%s\"]\n[SetUp \"1\"]\n", StartFenText().c_str());
  else if (black_first)
    std::fprintf(stream, "[FEN \"%s\"]\n[SetUp \"1\"]\n", kStandardBlackStart);
  std::fprintf(stream, "\n");

  std::string line = black_first ? "1... " : "";
  const int half_moves = GameHalfMoveCount();
  // Slot 1 is Black's first move, which follows the "1... " already in the line; after it, even
  // slots open a numbered pair, slot 4 giving "3. ".
  for (int slot = black_first ? 1 : 0; slot < half_moves; ++slot) {
    if (!ReadGameHistorySlot(slot, word, sizeof word)) break;
    if (slot % 2 == 0) line += std::to_string(slot / 2 + 1) + ". ";
    line += std::string(word) + " ";
    // Tested after a whole word is added, so no move is split and a line can run a little past the
    // limit.
    if (static_cast<int>(line.size()) >= kMovetextLineLength) {
      std::fprintf(stream, "%s\n", line.c_str());
      line.clear();
    }
  }
  std::fprintf(stream, "%s%s\n", line.c_str(), game.game_result);
  if (file_name) std::fclose(stream);
  else std::fflush(stream);
  PrintDirect("PGN save complete.\n");
}

void SetGameTag(int word_count, const char* const* words) {
  if (word_count < 3) {
    PrintDirect("usage:  pgn <tag> <value>\n");
    return;
  }
  const struct {
    const char* tag;
    char* field;
    bool all_words;  // the words from the third on, each followed by a blank; else the third alone
  } kTags[] = {
      {"Event", game_tags.event, true},         {"Site", game_tags.site, true},   {"Round", game_tags.round, false},
      {"White", game_tags.white, true},         {"WhiteElo", game_tags.white_elo, false},
      {"Black", game_tags.black, true},         {"BlackElo", game_tags.black_elo, false},
  };
  for (const auto& tag : kTags) {
    if (std::strcmp(words[1], tag.tag) != 0) continue;
    std::string value = words[2];
    if (tag.all_words) {
      value.clear();
      for (int i = 2; i < word_count; ++i) value += std::string(words[i]) + " ";
    }
    // A longer value is cut to kTagRoom - 1 = 127 characters and still terminated.
    std::snprintf(tag.field, kTagRoom, "%s", value.c_str());
    return;
  }
}

void ListGameHistory() {
  if (!game_history_stream) return;
  PrintDirect("    white       black\n");
  const int half_moves = GameHalfMoveCount();
  for (int slot = 0; slot < half_moves; ++slot) {
    char word[16];
    // A move number set past the moves recorded ("mn") leaves nothing more to show.
    if (!ReadGameHistorySlot(slot, word, sizeof word)) break;
    if (slot % 2 == 0) PrintDirect("%3d", slot / 2 + 1);
    PrintDirect("  %-10s", word);
    if (slot % 2 == 1) PrintDirect("\n");
  }
  // With Black to move the last row holds only White's move, so this fills Black's column and ends
  // the line.
  if (game.side_to_move == black) PrintDirect("  ...\n");
}
