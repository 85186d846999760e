// EPD records: the four position fields and an ordered list of operations, each an opcode
// with an ordered list of operands. Records own their operations, operations their operands.
#pragma once
#include <cstdint>

constexpr int16_t kStringOperand = 0;  // written between double quotes
constexpr int16_t kSymbolOperand = 1;  // written bare
constexpr int16_t kOperandKindUnset = -1;
constexpr int16_t kColourUnset = 2;
constexpr int kPackedBoardBytes = 32;
constexpr uint8_t kPackedEmptyPair = 0xCC;  // two empty squares

struct EPDOperand {
  int16_t kind;
  char* text;  // without quotes; null until set
  EPDOperand* prev;
  EPDOperand* next;
};

struct EPDOperation {
  char* opcode;
  EPDOperand* first_operand;
  EPDOperand* last_operand;
  EPDOperation* prev;
  EPDOperation* next;
};

struct EPDRecord {
  uint8_t board[kPackedBoardBytes];  // square s in byte s / 2, low nibble for even s
  int16_t colour;                    // 0 white, 1 black, 2 not set
  int16_t castling;                  // 1 K, 2 Q, 4 k, 8 q
  int16_t ep;                        // en passant target, -1 for none
  EPDOperation* first_operation;
  EPDOperation* last_operation;
};

// The nibble of square s in a packed board, and setting it.
inline int16_t EPDPackedSquare(const uint8_t* board, int square) {
  return static_cast<int16_t>((square & 1) ? board[square / 2] >> 4 : board[square / 2] & 0x0F);
}
inline void EPDSetPackedSquare(uint8_t* board, int square, int16_t code) {
  uint8_t& pair = board[square / 2];
  pair = (square & 1) ? static_cast<uint8_t>((pair & 0x0F) | (code << 4))
                      : static_cast<uint8_t>((pair & 0xF0) | (code & 0x0F));
}

EPDRecord* EPDNewRecord();
EPDOperation* EPDNewOperation();
EPDOperand* EPDNewOperand();
void EPDFreeRecord(EPDRecord* record);
EPDRecord* EPDClearOperations(EPDRecord* record);
// The operation must not be linked in a record any more.
void EPDFreeOperation(EPDOperation* operation);
void EPDFreeOperand(EPDOperand* operand);
void EPDUnlinkOperation(EPDRecord* record, EPDOperation* operation);
void EPDUnlinkOperand(EPDOperation* operation, EPDOperand* operand);

void EPDAttachOperation(EPDRecord* record, EPDOperation* operation);
void EPDAttachOperand(EPDOperation* operation, EPDOperand* operand);
// The table text of an opcode (not a copy).
const char* EPDOpcodeText(int opcode);
EPDOperation* EPDNewNamedOperation(const char* opcode);
EPDOperation* EPDNewOperationOfCode(int opcode);
EPDOperand* EPDNewSymbolOperand(const char* text);
EPDOperand* EPDNewNumberOperand(int64_t number);
// Frees the old text; stores a copy of text unless it is null. The kind stays.
void EPDSetOperandText(EPDOperand* operand, const char* text);
// Replace the record's first operation of that opcode by a new one with one operand, appended last.
void EPDPutSymbolOperation(EPDRecord* record, int opcode, const char* text);
void EPDPutNumberOperation(EPDRecord* record, int opcode, int64_t number);
void EPDDropOperation(EPDRecord* record, int opcode);

EPDOperation* EPDFindOperationByName(const EPDRecord* record, const char* opcode);
EPDOperation* EPDFindOperationByCode(const EPDRecord* record, int opcode);
EPDOperand* EPDFindOperand(const EPDOperation* operation, const char* text);
int EPDCountOperations(const EPDRecord* record);
int EPDCountOperands(const EPDOperation* operation);

EPDRecord* EPDCopyFourFields(const EPDRecord* record);
EPDOperation* EPDCopyOperation(const EPDOperation* operation);
EPDOperand* EPDCopyOperand(const EPDOperand* operand);

// Operations by opcode, then the operands of "am" and "bm" by text; stable, relinking in place.
void EPDPutInCanonicalOrder(EPDRecord* record);
void EPDSortOperations(EPDRecord* record);
void EPDSortOperands(EPDOperation* operation);

// A decimal integer: leading white space, an optional sign, the digits up to the first other
// character; 0 without digits. Held at the 64-bit limits rather than wrapping.
int64_t EPDReadDecimal(const char* text);
