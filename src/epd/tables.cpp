#include "epd/tables.h"

#include "epd/game.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/services.h"

// The letter, map, step and vocabulary tables are constant data (tables.h); what is left is
// the toolkit's state: the game list, the arenas and the kit position.
void EPDSetUpTables() {
  epd_game_list.head = epd_game_list.tail = nullptr;
  kit.position.play_depth = 0;
  // The arenas live until the process ends.
  if (!kit.tree.base) {
    kit.tree.base = static_cast<EPDMove*>(EPDMemoryGrab(kMoveTreeSlots * sizeof(EPDMove)));
    kit.history.list_base = static_cast<HistoryList*>(EPDMemoryGrab(kPlayHistoryRecords * sizeof(HistoryList)));
    kit.history.state_base = static_cast<HistoryState*>(EPDMemoryGrab(kPlayHistoryRecords * sizeof(HistoryState)));
  }
  kit.tree.top = kit.tree.base;
  kit.history.list_top = kit.history.list_base;
  kit.history.state_top = kit.history.state_base;
  EPDLoadStartArray();
  EPDBuildMoveList();
}
