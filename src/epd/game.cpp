/*
 * Keeps games in a global doubly linked list and turns them into PGN text. A new game joins the
 * tail with empty tags and no result. Moves are then appended, each with a snapshot of the kit
 * position, so a move has to be recorded before it is played. Formatting walks the stored moves
 * and takes the starting colour and move number from the first one. The format functions return
 * text that the caller has to free.
 */
#include "epd/game.h"

#include <cstdio>
#include <cstring>

#include "epd/growing_text.h"
#include "epd/san.h"
#include "epd/services.h"

namespace {

constexpr size_t kLineLimit = 80;  // a token that would reach this column starts a new line

struct MovetextWriter {
  EPDGrowingText text;
  size_t column;
};

void AddToken(MovetextWriter* writer, const char* token) {
  const size_t length = std::strlen(token);
  // The 1 stands for the space before the token. At column 76 a token of 3 characters gives 76 + 1
  // + 3 = 80 and moves to a new line, while one of 2 gives 79 and stays, so lines of ordinary
  // tokens end at 79 characters or fewer.
  if (writer->column + 1 + length >= kLineLimit) {
    EPDAppendChar(&writer->text, '\n');
    writer->column = 0;
  }
  // Column 0 means the start of a line, where no space is written.
  if (writer->column != 0) {
    EPDAppendChar(&writer->text, ' ');
    ++writer->column;
  }
  EPDAppendText(&writer->text, token, length);
  writer->column += length;
}

void AddMoveNumber(MovetextWriter* writer, int number) {
  char token[16];
  std::snprintf(token, sizeof token, "%d.", number);
  AddToken(writer, token);
}

// The value with '"' and '\' escaped by a '\', as a PGN tag value must be.
void AppendEscaped(EPDGrowingText* text, const char* value) {
  for (; *value; ++value) {
    if (*value == '"' || *value == '\\') EPDAppendChar(text, '\\');
    EPDAppendChar(text, *value);
  }
}

// One tag line: [Name "value"].
void AppendTagPair(EPDGrowingText* text, const char* name, const char* value) {
  EPDAppendChar(text, '[');
  EPDAppendString(text, name);
  EPDAppendString(text, " \"");
  AppendEscaped(text, value);
  EPDAppendString(text, "\"]\n");
}

constexpr const char* kSetUpTagName = "SetUp";
constexpr const char* kSetUpTagValue = "1";
constexpr const char* kFenTagName = "FEN";

}  // namespace

EPDGameList epd_game_list = {nullptr, nullptr};
EPDGame* current_epd_game = nullptr;

EPDGame* EPDNewGame() {
  EPDGame* game = static_cast<EPDGame*>(EPDMemoryGrab(sizeof(EPDGame)));
  std::memset(game, 0, sizeof *game);
  // Each tag owns its own copy, even of the empty text, because EPDSetTag and EPDDropGame free it
  // and the formatting reads it without a null test.
  for (char*& tag : game->tags) tag = EPDCopyString("");
  game->termination = kGameUnterminated;
  game->prev = epd_game_list.tail;
  if (epd_game_list.tail) epd_game_list.tail->next = game;
  else epd_game_list.head = game;
  epd_game_list.tail = game;
  return game;
}

// Unlinks the game, moving the list's head or tail when it stood at an end, then frees its tags
// and moves. current_epd_game is not touched, so whoever drops the current game must also set that
// pointer.
void EPDDropGame(EPDGame* game) {
  if (!game) return;
  if (game->prev) game->prev->next = game->next;
  else epd_game_list.head = game->next;
  if (game->next) game->next->prev = game->prev;
  else epd_game_list.tail = game->prev;
  for (char* tag : game->tags) EPDFreeIfSet(tag);
  for (PlayedMove* played = game->last_move; played;) {
    // Read before the move is freed, as the link lies inside it.
    PlayedMove* prev = played->prev;
    EPDFreeIfSet(played);
    played = prev;
  }
  EPDFreeIfSet(game);
}

void EPDSetTag(EPDGame* game, int tag, const char* text) {
  // The old value is freed before the new one is copied, so text must not point into the tag being
  // replaced.
  EPDFreeIfSet(game->tags[tag]);
  game->tags[tag] = EPDCopyString(text);
}

const char* EPDGetTag(const EPDGame* game, int tag) { return game->tags[tag]; }

int EPDTagIndex(const char* name) {
  for (int tag = 0; tag < kTagCount; ++tag)
    if (std::strcmp(kit_tag_names[tag], name) == 0) return tag;
  return -1;
}

const char* EPDTagName(int tag) { return kit_tag_names[tag]; }

void EPDSetTermination(EPDGame* game, int16_t termination) { game->termination = termination; }
int16_t EPDGetTermination(const EPDGame* game) { return game->termination; }

// Copies the move by value together with the kit position it is about to be played in. The result
// belongs to no game until EPDAppendPlayedMove links it to one; from then on EPDDropGame frees it.
PlayedMove* EPDNewPlayedMove(const EPDMove* move) {
  const KitPosition& p = kit.position;
  PlayedMove* played = static_cast<PlayedMove*>(EPDMemoryGrab(sizeof(PlayedMove)));
  std::memset(played, 0, sizeof *played);
  played->move = *move;
  played->colour = p.colour;
  played->castling = p.castling;
  played->ep = p.ep;
  played->hmvc = p.hmvc;
  played->fmvn = p.fmvn;
  played->white_king = p.white_king;
  played->black_king = p.black_king;
  for (int square = 0; square < 64; ++square) EPDSetPackedSquare(played->board, square, p.board[square]);
  return played;
}

void EPDAppendPlayedMove(EPDGame* game, PlayedMove* played) {
  played->prev = game->last_move;
  played->next = nullptr;
  if (game->last_move) game->last_move->next = played;
  else game->first_move = played;
  game->last_move = played;
}

void EPDRecordPlayedMove(EPDGame* game, const EPDMove* move) { EPDAppendPlayedMove(game, EPDNewPlayedMove(move)); }

int EPDCountPlayedMoves(const EPDGame* game) {
  int count = 0;
  for (const PlayedMove* played = game->first_move; played; played = played->next) ++count;
  return count;
}

char* EPDFormatMovetext(const EPDGame* game) {
  const int moves = EPDCountPlayedMoves(game);
  // The first room is an estimate: 5 bytes for each move number, 8 for each move and 13 for the
  // rest. Three half-moves give 5 * 2 + 8 * 3 + 13 = 47.
  MovetextWriter writer{EPDStartText(5 * static_cast<size_t>((moves + 1) / 2) + 8 * static_cast<size_t>(moves) + 13),
                        0};
  int colour = kKitWhite, number = 1;
  if (game->first_move) {
    // The mask keeps the colour at 0 or 1, as it indexes kit_other_color below.
    colour = game->first_move->colour & 1;
    number = game->first_move->fmvn;
  }
  for (const PlayedMove* played = game->first_move; played; played = played->next) {
    if (colour == kKitWhite) {
      AddMoveNumber(&writer, number++);
    } else if (played == game->first_move) {
      // A game that begins with Black gets its number and then dots: from move 12 the text runs
      // "12. ... Nf6 13. Nf3". Later Black moves get no number, since White's move just before has
      // it.
      AddMoveNumber(&writer, number++);
      AddToken(&writer, "...");
    }
    char san[kSANBufferBytes];
    EPDSpellSAN(&played->move, san);
    AddToken(&writer, san);
    colour = kit_other_color[colour];
  }
  // A value outside the table falls back to the unterminated marker, so the index below stays in
  // range.
  const int termination = game->termination >= 0 && game->termination < kTerminationCount ? game->termination
                                                                                           : kGameUnterminated;
  AddToken(&writer, kit_termination_markers[termination]);
  EPDAppendChar(&writer.text, '\n');
  return EPDFinishText(&writer.text);
}

char* EPDFormatTagSection(const EPDGame* game) {
  EPDGrowingText text = EPDStartText(256);
  for (int tag = 0; tag < kTagCount; ++tag) AppendTagPair(&text, kit_tag_names[tag], game->tags[tag]);
  return EPDFinishText(&text);
}

char* EPDFormatTagPair(const EPDGame* game, int tag) {
  EPDGrowingText text = EPDStartText(32);
  AppendTagPair(&text, kit_tag_names[tag], game->tags[tag]);
  return EPDFinishText(&text);
}

char* EPDFormatGame(const EPDGame* game) { return EPDFormatGameFrom(game, nullptr); }

char* EPDFormatGameFrom(const EPDGame* game, const char* setup_fen) {
  char* text = EPDFormatTagSection(game);
  if (setup_fen) {
    EPDGrowingText setup = EPDStartText(32);
    AppendTagPair(&setup, kSetUpTagName, kSetUpTagValue);
    AppendTagPair(&setup, kFenTagName, setup_fen);
    char* lines = EPDFinishText(&setup);
    // The code counts on EPDJoinStrings to take over its first argument: text is replaced by the
    // result and not freed here, while the second piece is.
    text = EPDJoinStrings(text, lines);
    EPDFreeIfSet(lines);
  }
  // Each tag line already ends in a newline, so this one makes the blank line between tags and
  // moves. The one at the end does the same after the movetext, separating this game from a
  // following one.
  text = EPDJoinStrings(text, "\n");
  char* movetext = EPDFormatMovetext(game);
  text = EPDJoinStrings(text, movetext);
  EPDFreeIfSet(movetext);
  return EPDJoinStrings(text, "\n");
}
