/*
 * Builds, links, copies, searches, sorts and frees the tree under a record: a doubly linked list
 * of operations, each heading a list of operands. Nodes enter a list at its tail through Append
 * and are taken out by Unlink before they are freed. The Put functions drop the first old
 * operation of an opcode and append the new one, so a replaced operation moves to the end. Sorting
 * relinks the nodes and leaves pointers to them valid. EPDReadDecimal stands apart and turns text
 * into a clamped integer.
 */
#include "epd/record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "epd/services.h"
#include "epd/tables.h"

namespace {

template <typename Node>
Node* NewZeroed() {
  Node* node = static_cast<Node*>(EPDMemoryGrab(sizeof(Node)));
  std::memset(node, 0, sizeof(Node));
  return node;
}

// Stable merge sort of count nodes linked by next; returns the new head, the tail's next null.
template <typename Node, typename Greater>
Node* MergeSortChain(Node* head, int count, Greater greater) {
  if (count < 2) {
    if (head) head->next = nullptr;
    return head;
  }
  // With five nodes the left part takes two and the right three. The right head has to be found
  // first, because sorting the left part cuts and relinks its next pointers.
  const int left_count = count / 2;
  Node* right = head;
  for (int i = 0; i < left_count; ++i) right = right->next;
  Node* left = MergeSortChain(head, left_count, greater);
  right = MergeSortChain(right, count - left_count, greater);
  Node* merged = nullptr;
  // tail points at the link to fill next, at first merged itself, so the first node needs no
  // special case. When one side runs out, the rest of the other is already sorted and is hung on
  // whole.
  Node** tail = &merged;
  while (left && right) {
    // The left node goes first unless it is strictly greater: equal keys keep their order.
    Node** taken = greater(left, right) ? &right : &left;
    *tail = *taken;
    tail = &(*taken)->next;
    *taken = (*taken)->next;
  }
  *tail = left ? left : right;
  return merged;
}

// Sorts a doubly linked list held by its first and last pointers, relinking the nodes.
template <typename Node, typename Greater>
void SortList(Node*& first, Node*& last, Greater greater) {
  int count = 0;
  for (Node* node = first; node; node = node->next) ++count;
  if (count < 2) return;
  first = MergeSortChain(first, count, greater);
  // The merge rewrites next alone, so prev and the last pointer are stale here and are rebuilt in
  // one walk.
  Node* prev = nullptr;
  for (Node* node = first; node; node = node->next) {
    node->prev = prev;
    prev = node;
  }
  last = prev;
}

// The node's own prev and next keep their old values, so nothing should be read from them
// afterwards; Append overwrites both when the node is linked again.
template <typename Node, typename Owner>
void Unlink(Owner& first, Owner& last, Node* node) {
  if (node->prev) node->prev->next = node->next;
  else first = node->next;
  if (node->next) node->next->prev = node->prev;
  else last = node->prev;
}

template <typename Node>
void Append(Node*& first, Node*& last, Node* node) {
  node->prev = last;
  node->next = nullptr;
  if (last) last->next = node;
  else first = node;
  last = node;
}

bool TextGreater(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") > 0; }

// The caller has built the operand before the old operation is freed here, so its text may come
// from that very operation.
void PutOperation(EPDRecord* record, int opcode, EPDOperand* operand) {
  EPDOperation* operation = EPDNewOperationOfCode(opcode);
  EPDAttachOperand(operation, operand);
  EPDDropOperation(record, opcode);
  EPDAttachOperation(record, operation);
}

}  // namespace

EPDRecord* EPDNewRecord() {
  EPDRecord* record = NewZeroed<EPDRecord>();
  std::memset(record->board, kPackedEmptyPair, sizeof record->board);
  // Zero bytes would not mean unset for these fields: colour 0 is white and ep 0 is a square.
  record->colour = kColourUnset;
  record->castling = 0;
  record->ep = -1;
  return record;
}

EPDOperation* EPDNewOperation() { return NewZeroed<EPDOperation>(); }

EPDOperand* EPDNewOperand() {
  EPDOperand* operand = NewZeroed<EPDOperand>();
  operand->kind = kOperandKindUnset;
  return operand;
}

void EPDFreeRecord(EPDRecord* record) {
  if (!record) return;
  EPDClearOperations(record);
  EPDFreeIfSet(record);
}

EPDRecord* EPDClearOperations(EPDRecord* record) {
  if (!record) return nullptr;
  // Unlinking moves first_operation on to the next node, which is what ends the loop; the record
  // stays usable with an empty list.
  while (EPDOperation* operation = record->first_operation) {
    EPDUnlinkOperation(record, operation);
    EPDFreeOperation(operation);
  }
  return record;
}

void EPDFreeOperation(EPDOperation* operation) {
  if (!operation) return;
  EPDFreeIfSet(operation->opcode);
  while (EPDOperand* operand = operation->first_operand) {
    EPDUnlinkOperand(operation, operand);
    EPDFreeOperand(operand);
  }
  EPDFreeIfSet(operation);
}

void EPDFreeOperand(EPDOperand* operand) {
  if (!operand) return;
  EPDFreeIfSet(operand->text);
  EPDFreeIfSet(operand);
}

void EPDUnlinkOperation(EPDRecord* record, EPDOperation* operation) {
  Unlink(record->first_operation, record->last_operation, operation);
}

void EPDUnlinkOperand(EPDOperation* operation, EPDOperand* operand) {
  Unlink(operation->first_operand, operation->last_operand, operand);
}

void EPDAttachOperation(EPDRecord* record, EPDOperation* operation) {
  Append(record->first_operation, record->last_operation, operation);
}

void EPDAttachOperand(EPDOperation* operation, EPDOperand* operand) {
  Append(operation->first_operand, operation->last_operand, operand);
}

// The opcode indexes the table unchecked, so it must be one of the table's own.
const char* EPDOpcodeText(int opcode) { return kit_opcode_names[opcode]; }

EPDOperation* EPDNewNamedOperation(const char* opcode) {
  EPDOperation* operation = EPDNewOperation();
  operation->opcode = EPDCopyString(opcode);
  return operation;
}

EPDOperation* EPDNewOperationOfCode(int opcode) { return EPDNewNamedOperation(EPDOpcodeText(opcode)); }

EPDOperand* EPDNewSymbolOperand(const char* text) {
  EPDOperand* operand = EPDNewOperand();
  operand->kind = kSymbolOperand;
  operand->text = EPDCopyString(text);
  return operand;
}

EPDOperand* EPDNewNumberOperand(int64_t number) {
  // The longest value, INT64_MIN, takes 20 characters and the closing NUL, so 32 bytes hold any
  // number.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, number);
  return EPDNewSymbolOperand(text);
}

// The old text is released before the copy is made, so text must not point into it.
void EPDSetOperandText(EPDOperand* operand, const char* text) {
  EPDRelease(operand->text);
  if (text) operand->text = EPDCopyString(text);
}

void EPDPutSymbolOperation(EPDRecord* record, int opcode, const char* text) {
  PutOperation(record, opcode, EPDNewSymbolOperand(text));
}

void EPDPutNumberOperation(EPDRecord* record, int opcode, int64_t number) {
  PutOperation(record, opcode, EPDNewNumberOperand(number));
}

// Takes out the first match only: a second operation of the same opcode stays and is the one a
// search then finds.
void EPDDropOperation(EPDRecord* record, int opcode) {
  EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  if (!operation) return;
  EPDUnlinkOperation(record, operation);
  EPDFreeOperation(operation);
}

EPDOperation* EPDFindOperationByName(const EPDRecord* record, const char* opcode) {
  for (EPDOperation* operation = record->first_operation; operation; operation = operation->next)
    if (operation->opcode && std::strcmp(operation->opcode, opcode) == 0) return operation;
  return nullptr;
}

EPDOperation* EPDFindOperationByCode(const EPDRecord* record, int opcode) {
  return EPDFindOperationByName(record, EPDOpcodeText(opcode));
}

EPDOperand* EPDFindOperand(const EPDOperation* operation, const char* text) {
  for (EPDOperand* operand = operation->first_operand; operand; operand = operand->next)
    if (operand->text && std::strcmp(operand->text, text) == 0) return operand;
  return nullptr;
}

int EPDCountOperations(const EPDRecord* record) {
  int count = 0;
  for (const EPDOperation* operation = record->first_operation; operation; operation = operation->next) ++count;
  return count;
}

int EPDCountOperands(const EPDOperation* operation) {
  int count = 0;
  for (const EPDOperand* operand = operation->first_operand; operand; operand = operand->next) ++count;
  return count;
}

EPDRecord* EPDCopyFourFields(const EPDRecord* record) {
  EPDRecord* copy = EPDNewRecord();
  std::memcpy(copy->board, record->board, sizeof copy->board);
  copy->colour = record->colour;
  copy->castling = record->castling;
  copy->ep = record->ep;
  return copy;
}

// The copy starts unlinked; attaching the operand copies at the tail one by one keeps their order.
EPDOperation* EPDCopyOperation(const EPDOperation* operation) {
  EPDOperation* copy = EPDNewOperation();
  if (operation->opcode) copy->opcode = EPDCopyString(operation->opcode);
  for (const EPDOperand* operand = operation->first_operand; operand; operand = operand->next)
    EPDAttachOperand(copy, EPDCopyOperand(operand));
  return copy;
}

EPDOperand* EPDCopyOperand(const EPDOperand* operand) {
  EPDOperand* copy = EPDNewOperand();
  copy->kind = operand->kind;
  if (operand->text) copy->text = EPDCopyString(operand->text);
  return copy;
}

void EPDSortOperations(EPDRecord* record) {
  SortList(record->first_operation, record->last_operation,
           [](const EPDOperation* a, const EPDOperation* b) { return TextGreater(a->opcode, b->opcode); });
}

void EPDSortOperands(EPDOperation* operation) {
  SortList(operation->first_operand, operation->last_operand,
           [](const EPDOperand* a, const EPDOperand* b) { return TextGreater(a->text, b->text); });
}

void EPDPutInCanonicalOrder(EPDRecord* record) {
  EPDSortOperations(record);
  for (EPDOperation* operation = record->first_operation; operation; operation = operation->next) {
    // Operand order can carry meaning, as in the name-value pairs that EPDCopyTagPairs reads from
    // ptp, so other opcodes keep theirs.
    if (!operation->opcode) continue;
    if (std::strcmp(operation->opcode, EPDOpcodeText(kOpAm)) == 0 ||
        std::strcmp(operation->opcode, EPDOpcodeText(kOpBm)) == 0)
      EPDSortOperands(operation);
  }
}

int64_t EPDReadDecimal(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // The negative range reaches one further than the positive, hence a limit chosen by sign and
  // held unsigned.
  const uint64_t limit = negative ? uint64_t{INT64_MAX} + 1 : uint64_t{INT64_MAX};
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const uint64_t digit = static_cast<uint64_t>(*text - '0');
    // Tests before multiplying, so nothing overflows. In a positive number at 922337203685477580,
    // a digit 7 gives exactly INT64_MAX; for 8 the quotient is 922337203685477579 and the value
    // goes to the limit, where further digits leave it.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(value);
  // A magnitude of 2^63 does not fit in int64_t, so it cannot be cast and negated like the others.
  return value == uint64_t{INT64_MAX} + 1 ? INT64_MIN : -static_cast<int64_t>(value);
}
