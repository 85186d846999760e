/*
 * Builds the board's lookup tables once; later calls return immediately.
 */
#include "board/board.h"

void InitializeBoardTables() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  FillMagicTables();
  FillBitMasks();
  FillHashKeys();
  FillAttackTables();
  FillEvalMasks();
}
