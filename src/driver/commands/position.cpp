// Setting up, saving and mirroring the position.
#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/game_setup.h"
#include "driver/protocol.h"
#include "search/iterate.h"

// Handlers that set, save or mirror the position held in the search block. Those that change it
// answer CommandNotNow while a search is busy; saving has no such check.
CommandResult RunSetboardCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (!SetBoardFromWords(block, word_count - 1, words + 1)) TellUserOfIllegalPosition();
  return CommandDone;
}

CommandResult RunBareFenLine(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  // A bare FEN has no command word, so the row is passed from words[0], where setboard starts at
  // words[1].
  if (!SetBoardFromWords(block, word_count, words)) TellUserOfIllegalPosition();
  return CommandDone;
}

CommandResult RunSaveposCommand(SearchBlock* block, int word_count, const char* const* words) {
  SavePosition(block, word_count > 1 ? words[1] : nullptr);
  return CommandDone;
}

CommandResult RunFlipCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  FlipPosition(block);
  // The side to move changes along with the flipped board; flop leaves it alone here.
  game.side_to_move ^= 1;
  return CommandDone;
}

CommandResult RunFlopCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  FlopPosition(block);
  return CommandDone;
}
