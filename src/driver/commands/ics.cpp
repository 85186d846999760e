// The commands of play on a chess server: ICS mode, what the engine tells the server of its
// thinking, the opponent's facts and the lists of opponents.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/learn.h"
#include "driver/commands/handlers.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/opponent.h"
#include "driver/player_lists.h"
#include "driver/startup.h"
#include "driver/protocol.h"
#include "eval/personality.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "platform/files.h"
#include "search/iterate.h"
#include "search/report.h"

namespace {

constexpr const char* kKibitzUsage = "usage:  kibitz <level>\n";
constexpr const char* kWhisperUsage = "usage:  whisper <level>\n";
constexpr const char* kChannelUsage = "usage:  channel <n> [title]\n";
constexpr const char* kRatingUsage = "usage:  rating <Morvik> <opponent>\n";
constexpr const char* kNameUsage = "usage:  name <name>\n";
constexpr const char* kListUsage = "usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n";

// Kibitz levels: the low four bits the level, kWhisperBit whisper lines instead of kibitz.
constexpr int kWhisperBit = 0x10;
constexpr int kHighestLevel = 15;
// Ratings beyond every real one, small enough that their difference stays in range.
constexpr int kRatingLimit = 100000;
constexpr int kDefaultEngineRating = 2500, kDefaultOpponentRating = 2300;

constexpr int kTitleRoom = sizeof tell_title;

// A file of a special player: the name, extension appended unless it holds it already; the
// whole name must fit and the file must open for reading.
bool ComposeReadableName(const char* directory, const char* word, const char* extension, char* name, size_t room) {
  const char* tail = std::strstr(word, extension) ? "" : extension;
  const int length = directory ? std::snprintf(name, room, "%s/%s%s", directory, word, tail)
                               : std::snprintf(name, room, "%s%s", word, tail);
  if (length < 0 || length > kPlayerFileNameLimit) return false;
  FILE* file = OpenFileWithoutWaiting(name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

void ShowPlayerList(int list) {
  EmitText(MessageGeneral, "%s List:\n", PlayerListName(list));
  for (int slot = 0; slot < kPlayerListSlots; ++slot) {
    const char* name = player_lists[list].names[slot];
    if (!name[0]) continue;
    EmitText(MessageGeneral, "%s", name);
    if (list == ListSpecial) {
      if (special_player_files.books[slot][0]) EmitText(MessageGeneral, "  book=%s", special_player_files.books[slot]);
      if (special_player_files.personalities[slot][0])
        EmitText(MessageGeneral, "  personality=%s", special_player_files.personalities[slot]);
    }
    EmitText(MessageGeneral, "\n");
  }
}

// "+name": a name already in the list is not added twice. Returns the name's slot, or -1.
int AddToList(int list, const char* name) {
  const char* list_name = PlayerListName(list);
  const int present = FindPlayerSlot(list, name);
  if (present >= 0) {
    EmitText(MessageGeneral, "Warning: %s is already in %s list.\n", name, list_name);
    return present;
  }
  const int slot = AddPlayerName(list, name);
  if (slot < 0) EmitText(MessageGeneral, "ERROR!  %s list is full at %d entries\n", list_name, kPlayerListSlots);
  else EmitText(MessageGeneral, "%s added to %s list.\n", name, list_name);
  return slot;
}

void RemoveFromList(int list, const char* name) {
  const int slot = FindPlayerSlot(list, name);
  if (slot < 0) return;
  EmitText(MessageGeneral, "%s removed from %s list.\n", name, PlayerListName(list));
  EmptyPlayerSlot(list, slot);
}

// "kibitz" and "whisper": the level typed (at most highest), with bits added.
CommandResult SetReportLevel(int word_count, const char* const* words, const char* usage, int highest, int added) {
  if (word_count < 2) {
    PrintDirect("%s", usage);
    return CommandDone;
  }
  int32_t level = 0;
  if (ReadIntegerArgumentOrZero(words[1], 0, highest, usage, &level)) kibitz_level = level + added;
  return CommandDone;
}

}  // namespace

CommandResult RunIcsCommand(SearchBlock*, int, const char* const*) {
  search_modes.ics_mode = true;
  verbosity_mask &= ~MessageMoves;
  return CommandDone;
}

CommandResult RunKibitzCommand(SearchBlock*, int word_count, const char* const* words) {
  return SetReportLevel(word_count, words, kKibitzUsage, kWhisperBit | kHighestLevel, 0);
}

CommandResult RunWhisperCommand(SearchBlock*, int word_count, const char* const* words) {
  return SetReportLevel(word_count, words, kWhisperUsage, kHighestLevel, kWhisperBit);
}

// The title may hold '=' and '/': the row splits at blanks, tabs and ';' only.
CommandResult RunChannelCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("%s", kChannelUsage);
    return CommandDone;
  }
  int32_t channel = 0;
  if (!ReadIntegerArgumentOrZero(words[1], INT32_MIN, INT32_MAX, kChannelUsage, &channel)) return CommandDone;
  if (channel != 0) tell_channel = channel;
  char title[kTitleRoom];
  int length = 0;
  for (const char* c = word_count > 2 ? words[2] : ""; *c && length < kTitleRoom - 1; ++c)
    if (*c != '*') title[length++] = *c;
  title[length] = 0;
  std::memcpy(tell_title, title, sizeof title);
  return CommandDone;
}

CommandResult RunComputerCommand(SearchBlock*, int, const char* const*) {
  TreatOpponentAsComputer();
  return CommandDone;
}

CommandResult RunRatingCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 3) {
    PrintDirect("%s", kRatingUsage);
    return CommandDone;
  }
  int32_t own = 0, opponent = 0;
  if (!ReadIntegerArgumentOrZero(words[1], -kRatingLimit, kRatingLimit, kRatingUsage, &own) ||
      !ReadIntegerArgumentOrZero(words[2], -kRatingLimit, kRatingLimit, kRatingUsage, &opponent))
    return CommandDone;
  if (own == 0 && opponent == 0) {
    own = kDefaultEngineRating;
    opponent = kDefaultOpponentRating;
  }
  engine_rating = own;
  opponent_rating = opponent;
  draw_value = DrawScoreForRatings(own, opponent, game_progress.opponent_is_computer != 0);
  if (console_log_stream) {
    std::fprintf(console_log_stream, "Morvik's rating: %d.\n", own);
    std::fprintf(console_log_stream, "opponent's rating: %d.\n", opponent);
    std::fflush(console_log_stream);
  }
  return CommandDone;
}

CommandResult RunNameCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("%s", kNameUsage);
    return CommandDone;
  }
  // The tag takes the whole name; the lists hold names of one word.
  char name[kTagRoom];
  ArgumentTextOfLine(words[0], name, sizeof name);
  char first_word[kWordRoom];
  const size_t first_length = std::strcspn(name, " \t");
  const size_t kept = first_length < sizeof first_word - 1 ? first_length : sizeof first_word - 1;
  std::memcpy(first_word, name, kept);
  first_word[kept] = 0;

  char* opponent_tag = game.side_to_move == white ? game_tags.white : game_tags.black;
  char* engine_tag = game.side_to_move == white ? game_tags.black : game_tags.white;
  std::snprintf(opponent_tag, kTagRoom, "%s", name);
  std::snprintf(engine_tag, kTagRoom, "Morvik %s", kVersionText);
  EmitText(MessageGeneral, "Morvik %s vs %s\n", kVersionText, name);
  if (!tournament_mode) ApplyPlayerLists(block, first_word);
  PrintDirect("tellicsnoalias kibitz Hello from Morvik v%s! (%d cpus)\n", kVersionText, ProcessorCountForGreeting());
  return CommandDone;
}

// Book and personality file names keep their slashes: the row splits at blanks, tabs, ';' and
// '=', and refuses an over-long word.
CommandResult RunListCommand(SearchBlock*, int word_count, const char* const* words) {
  const int list = word_count > 1 ? FindPlayerListByName(words[1]) : -1;
  if (list < 0) {
    PrintDirect("%s", kListUsage);
    return CommandDone;
  }
  if (word_count == 2) {
    ShowPlayerList(list);
    return CommandDone;
  }
  int special_slot = -1;  // the SP slot of the latest name this line put in
  for (int i = 2; i < word_count; ++i) {
    const char* word = words[i];
    const bool file_word = std::strcmp(word, "book") == 0 || std::strcmp(word, "personality") == 0;
    if (word[0] == '-' && word[1]) {
      RemoveFromList(list, word + 1);
    } else if (word[0] == '+' && word[1]) {
      const int slot = AddToList(list, word + 1);
      if (list == ListSpecial) special_slot = slot;
    } else if (std::strcmp(word, "clear") == 0) {
      for (int slot = 0; slot < kPlayerListSlots; ++slot) EmptyPlayerSlot(list, slot);
      special_slot = -1;
    } else if (file_word && special_slot >= 0) {
      const bool is_book = word[0] == 'b';
      const char* file = i + 1 < word_count ? words[i + 1] : "";
      char composed[2 * kPathRoom + kWordRoom];
      if (!ComposeReadableName(is_book ? paths.book_dir : nullptr, file, is_book ? ".bin" : ".cpf", composed,
                               sizeof composed)) {
        EmitText(MessageAlways, is_book ? "ERROR  book file %s can not be opened\n"
                                        : "ERROR  personality file %s can not be opened\n",
                 composed);
        return CommandDone;
      }
      char* stored = is_book ? special_player_files.books[special_slot] : special_player_files.personalities[special_slot];
      std::memcpy(stored, composed, std::strlen(composed) + 1);  // it fits: checked above
      ++i;
    } else {
      PrintDirect("error, name must be preceeded by +/- flag.\n");
    }
  }
  return CommandDone;
}

CommandResult RunServerNoteCommand(SearchBlock*, int, const char* const*) { return CommandDone; }
