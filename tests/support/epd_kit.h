// Test-only helpers for the EPD toolkit: one set-up per process, positions from EPD text,
// and the current move list as SAN texts.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "epd/codec.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/san.h"
#include "epd/services.h"

namespace test_support {

// The toolkit's tables and arenas (once per process), then the start position and its list.
inline void PrepareKit() {
  if (!kit.tree.base) EPDSetUpTables();
  EPDResetPosition();
  EPDBuildMoveList();
}

// A toolkit string as a std::string; the string is freed.
inline std::string TakeText(char* text) {
  std::string copy = text ? text : "";
  EPDFreeIfSet(text);
  return copy;
}

// Loads the EPD line's position into the kit (without the audit) and builds its move list;
// false when the line does not parse.
inline bool LoadKit(const std::string& epd) {
  EPDRecord* record = EPDParseText(epd.c_str());
  if (!record) return false;
  EPDForgetHistory();
  EPDLoadPosition(record);
  EPDFreeRecord(record);
  EPDBuildMoveList();
  return true;
}

inline std::string Spelled(const EPDMove* move) {
  char text[kSANBufferBytes];
  EPDSpellSAN(move, text);
  return text;
}

// The current list's moves in standard SAN, in list order.
inline std::vector<std::string> ListTexts() {
  std::vector<std::string> texts;
  for (int i = 0; i < EPDMoveCount(); ++i) texts.push_back(Spelled(kit.position.list_start + i));
  return texts;
}

inline std::string SortedListText() {
  std::vector<std::string> texts = ListTexts();
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

// The move of the current list spelled san in standard SAN, or null.
inline EPDMove* ListMove(const std::string& san) {
  for (int i = 0; i < EPDMoveCount(); ++i)
    if (Spelled(kit.position.list_start + i) == san) return kit.position.list_start + i;
  return nullptr;
}

inline std::string KitText() { return TakeText(EPDPositionText()); }

// The texts of the operands of the record's operation with opcode, in order.
inline std::vector<std::string> OperandTexts(const EPDRecord* record, int opcode) {
  std::vector<std::string> texts;
  if (const EPDOperation* operation = EPDFindOperationByCode(record, opcode))
    for (const EPDOperand* operand = operation->first_operand; operand; operand = operand->next)
      texts.push_back(operand->text);
  return texts;
}

// Plays the move of the current list spelled san, forgets the history and builds the new list.
inline bool PlayKit(const std::string& san) {
  EPDMove* move = ListMove(san);
  if (!move) return false;
  EPDExecuteUpdate(move);
  EPDForgetHistory();
  EPDBuildMoveList();
  return true;
}

}  // namespace test_support
