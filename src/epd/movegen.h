// The kit's move generator: pseudo-legal lists in the move tree, the legality proof by
// playing and taking back, and the check, mate, stalemate and disambiguation marks.
#pragma once
#include "epd/kit_state.h"

// The pseudo-legal moves of the side to move become the current list.
void EPDGeneratePL();
// The current list becomes the legal moves with all their flags.
void EPDBuildMoveList();
void EPDPrepareMoveList();
void EPDMarkIllegalMoves();
void EPDDropIllegalMoves();
void EPDMarkAmbiguity();
void EPDMarkChecksAndMates();
int EPDMoveCount();
// A static copy of move index of the current list, overwritten by the next call.
const EPDMove* EPDFetchMove(int index);
// Copies the flags of the equal move of the current list, if there is one.
void EPDRefreshMoveFlags(EPDMove* move);
