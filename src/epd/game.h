// The toolkit's game records: the Seven Tag Roster, the result and the moves with the
// positions they were played in, and their PGN text.
#pragma once
#include <cstdint>

#include "epd/kit_state.h"
#include "epd/record.h"

// GameTermination.
constexpr int16_t kWhiteWins = 0, kBlackWins = 1, kDrawnGame = 2, kGameUnterminated = 3;

struct PlayedMove {
  EPDMove move;  // as it stood in the current list, flags included
  int16_t colour, castling, ep, hmvc, fmvn, white_king, black_king;  // the kit position before it
  uint8_t board[kPackedBoardBytes];
  PlayedMove* prev;
  PlayedMove* next;
};

struct EPDGame {
  char* tags[kTagCount];  // never null
  int16_t termination;
  PlayedMove* first_move;
  PlayedMove* last_move;
  EPDGame* prev;
  EPDGame* next;
};

struct EPDGameList {
  EPDGame* head;
  EPDGame* tail;
};

extern EPDGameList epd_game_list;
extern EPDGame* current_epd_game;

EPDGame* EPDNewGame();
void EPDDropGame(EPDGame* game);
void EPDSetTag(EPDGame* game, int tag, const char* text);
const char* EPDGetTag(const EPDGame* game, int tag);
// 0..6, or -1 for a name outside the roster (exact comparison).
int EPDTagIndex(const char* name);
const char* EPDTagName(int tag);
void EPDSetTermination(EPDGame* game, int16_t termination);
int16_t EPDGetTermination(const EPDGame* game);
// Records the move with the kit position as it stands, before the move is played.
void EPDRecordPlayedMove(EPDGame* game, const EPDMove* move);
PlayedMove* EPDNewPlayedMove(const EPDMove* move);
void EPDAppendPlayedMove(EPDGame* game, PlayedMove* played);
int EPDCountPlayedMoves(const EPDGame* game);
char* EPDFormatMovetext(const EPDGame* game);
char* EPDFormatTagSection(const EPDGame* game);
// The tag line of one roster tag, its value escaped as in the tag section.
char* EPDFormatTagPair(const EPDGame* game, int tag);
char* EPDFormatGame(const EPDGame* game);
// As EPDFormatGame; with setup_fen (a full FEN) the SetUp and FEN tags follow the roster.
char* EPDFormatGameFrom(const EPDGame* game, const char* setup_fen);
