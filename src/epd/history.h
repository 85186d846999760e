// Playing moves on the kit position and taking them back, finding moves by equality, and
// counting move paths.
#pragma once
#include <cstdint>

#include "epd/kit_state.h"

// Plays a move of the current list that the caller made list_current; sets its flags 1 and 2.
void EPDExecute(EPDMove* move);
// Takes back the move played last.
void EPDUnplayMove(const EPDMove* move);
void EPDTakeBackMove();
void EPDTakeBackAll();
// The current position becomes the root: nothing can be taken back any more.
void EPDForgetHistory();
void EPDResetPosition();
int EPDMovesEqual(const EPDMove* a, const EPDMove* b);
// The first move of the current list equal to move, or null.
EPDMove* EPDLocateMove(const EPDMove* move);
// Plays the current list's move equal to move; a move not in the list is a fatal error.
void EPDExecuteUpdate(const EPDMove* move);
// True when one more move can be played and the list of the position after it built within
// the limits of the play history and the move tree.
bool EPDRoomForAnotherPly();
// The number of legal move sequences of depth plies from the kit position.
int64_t EPDCountPaths(int depth);
