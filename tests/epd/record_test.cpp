/*
 * Checks the record model by itself: a record holds a doubly linked list of operations, and each
 * operation holds a list of operands. The tests build records by hand, change them through the
 * kit's calls, and read the result back as plain vectors of opcodes and operand texts. They cover
 * canonical ordering, replacing and dropping operations, decimal reading, lookup and copying. No
 * position is loaded, so the kit needs no preparation here. Attached nodes belong to their record,
 * and a test frees only the record and any separate copies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/epd_kit.h"

namespace {

using test_support::TakeText;

std::vector<std::string> Opcodes(const EPDRecord* record) {
  std::vector<std::string> opcodes;
  for (const EPDOperation* op = record->first_operation; op; op = op->next) opcodes.push_back(op->opcode);
  return opcodes;
}

// Every operand must have a text, because a std::string cannot be made from the null that
// EPDSetOperandText may leave behind.
std::vector<std::string> Operands(const EPDOperation* operation) {
  std::vector<std::string> texts;
  for (const EPDOperand* operand = operation->first_operand; operand; operand = operand->next)
    texts.push_back(operand->text);
  return texts;
}

// The list stays linked both ways after a sort.
void ExpectLinked(const EPDRecord* record) {
  // prev trails op by one node and ends on the last one. For an empty list it stays null, and then
  // last_operation must be null as well.
  const EPDOperation* prev = nullptr;
  for (const EPDOperation* op = record->first_operation; op; prev = op, op = op->next) EXPECT_EQ(op->prev, prev);
  EXPECT_EQ(record->last_operation, prev);
}

// Attaches bare operations in the order given. A new record has its colour unset, so a side is
// filled in here. The caller frees the result.
EPDRecord* RecordWithOpcodes(std::initializer_list<const char*> opcodes) {
  EPDRecord* record = EPDNewRecord();
  record->colour = kKitWhite;
  for (const char* opcode : opcodes) EPDAttachOperation(record, EPDNewNamedOperation(opcode));
  return record;
}

TEST(EPDRecordModel, NewRecordIsAnEmptyBoard) {
  EPDRecord* record = EPDNewRecord();
  EXPECT_EQ(record->colour, kColourUnset);
  EXPECT_EQ(record->ep, -1);
  record->colour = kKitWhite;
  EXPECT_EQ(TakeText(EPDEncode(record)), "8/8/8/8/8/8/8/8 w - -");
  EPDFreeRecord(record);
}

TEST(EPDRecordModel, OperationsSortByOpcodeStably) {
  EPDRecord* record = RecordWithOpcodes({"id", "bm", "acd", "bm"});
  // The node's address is kept, not its opcode, because the two bm operations look alike. After
  // the sort this one must still come first of the pair, in second place behind acd.
  EPDOperation* first_bm = record->first_operation->next;
  EPDPutInCanonicalOrder(record);
  EXPECT_EQ(Opcodes(record), (std::vector<std::string>{"acd", "bm", "bm", "id"}));
  EXPECT_EQ(record->first_operation->next, first_bm) << "equal opcodes keep their order; nodes are relinked";
  ExpectLinked(record);
  EPDFreeRecord(record);

  // The order is by bytes, not by number or ignoring case: A1 comes before acd because capitals
  // sort first, and c1 before c10 because a prefix sorts first.
  record = RecordWithOpcodes({"zz", "c10", "v9", "c1", "A1", "acd"});
  EPDPutInCanonicalOrder(record);
  EXPECT_EQ(Opcodes(record), (std::vector<std::string>{"A1", "acd", "c1", "c10", "v9", "zz"}));
  ExpectLinked(record);
  EPDFreeRecord(record);
}

// Both operations get the same three moves. The bm operands end in byte order, with the pawn move
// e4 after the pieces, while the pv must keep its order because it is a sequence of play.
TEST(EPDRecordModel, OnlyAmAndBmOperandsAreSorted) {
  EPDRecord* record = RecordWithOpcodes({"bm", "pv"});
  for (EPDOperation* op = record->first_operation; op; op = op->next)
    for (const char* move : {"Nf3", "e4", "Bc4"}) EPDAttachOperand(op, EPDNewSymbolOperand(move));
  EPDPutInCanonicalOrder(record);
  EXPECT_EQ(Operands(record->first_operation), (std::vector<std::string>{"Bc4", "Nf3", "e4"}));
  EXPECT_EQ(Operands(record->last_operation), (std::vector<std::string>{"Nf3", "e4", "Bc4"}));
  // Sorting relinks the operands, so the new last one must end the list rather than point back
  // into it.
  EXPECT_EQ(record->first_operation->last_operand->next, nullptr);
  EPDFreeRecord(record);
}

// Even numbers go to c0 and odd ones to c1, 2500 each, so within an opcode the values must still
// rise after the sort. A lost, repeated or swapped node breaks the count or the rise.
TEST(EPDRecordModel, SortingManyOperationsKeepsEveryNode) {
  EPDRecord* record = EPDNewRecord();
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) {
    EPDOperation* op = EPDNewNamedOperation((i % 2) ? "c1" : "c0");
    EPDAttachOperand(op, EPDNewNumberOperand(i));
    EPDAttachOperation(record, op);
  }
  EPDPutInCanonicalOrder(record);
  ASSERT_EQ(EPDCountOperations(record), kCount);
  int last_c0 = -1, last_c1 = -1;
  for (const EPDOperation* op = record->first_operation; op; op = op->next) {
    const int value = static_cast<int>(EPDReadDecimal(op->first_operand->text));
    // Picks the running maximum for this opcode by reference. Both start at -1 so that the value 0
    // passes the first comparison.
    int& last = op->opcode[1] == '0' ? last_c0 : last_c1;
    EXPECT_GT(value, last);
    last = value;
    if (op->opcode[1] == '1') {
      // With 5000 operations the largest even number is 4998, so from the first c1 onwards last_c0
      // must already have reached it.
      EXPECT_EQ(last_c0, kCount - 2) << "every c0 before the first c1";
    }
  }
  ExpectLinked(record);
  EPDFreeRecord(record);
}

// Putting an operation removes the first one with that opcode and appends the new one at the end,
// so acn 17, id becomes id, acn 0. With two c0 operations only the first goes: old1, old2 becomes
// old2, new.
TEST(EPDRecordModel, PutReplacesTheFirstOperationAndAppends) {
  EPDRecord* record = RecordWithOpcodes({"acn", "id"});
  EPDAttachOperand(record->first_operation, EPDNewNumberOperand(17));
  EPDPutNumberOperation(record, kOpAcn, 0);
  EXPECT_EQ(Opcodes(record), (std::vector<std::string>{"id", "acn"}));
  EXPECT_EQ(Operands(record->last_operation), (std::vector<std::string>{"0"}));
  EPDFreeRecord(record);

  record = RecordWithOpcodes({"c0", "c0"});
  EPDAttachOperand(record->first_operation, EPDNewSymbolOperand("old1"));
  EPDAttachOperand(record->last_operation, EPDNewSymbolOperand("old2"));
  EPDPutSymbolOperation(record, kOpC0, "new");
  ASSERT_EQ(EPDCountOperations(record), 2);
  EXPECT_EQ(Operands(record->first_operation), (std::vector<std::string>{"old2"}));
  EXPECT_EQ(Operands(record->last_operation), (std::vector<std::string>{"new"}));
  // Dropping an opcode that the record lacks leaves it as it was.
  EPDDropOperation(record, kOpBm);
  EXPECT_EQ(EPDCountOperations(record), 2);
  EPDFreeRecord(record);
}

TEST(EPDRecordModel, NumberOperandsCarrySixtyFourBits) {
  // The value is above 2147483647, so it would not survive a signed 32-bit step on the way to text
  // or back.
  EPDOperand* operand = EPDNewNumberOperand(3195901860LL);
  EXPECT_STREQ(operand->text, "3195901860");
  EXPECT_EQ(EPDReadDecimal(operand->text), 3195901860LL);
  EPDFreeOperand(operand);
  // Leading blanks and a sign are accepted and reading stops at the first character that is not a
  // digit. Without digits the result is 0, and a number too large for 64 bits stops at INT64_MAX.
  EXPECT_EQ(EPDReadDecimal("  -42x"), -42);
  EXPECT_EQ(EPDReadDecimal("+7"), 7);
  EXPECT_EQ(EPDReadDecimal("x7"), 0);
  EXPECT_EQ(EPDReadDecimal("99999999999999999999999"), INT64_MAX);
}

TEST(EPDRecordModel, FindingIsExactAndCopiesAreDeep) {
  EPDRecord* record = RecordWithOpcodes({"bm"});
  EPDAttachOperand(record->first_operation, EPDNewSymbolOperand("e4"));
  EXPECT_EQ(EPDFindOperationByName(record, "BM"), nullptr);
  EXPECT_EQ(EPDFindOperationByCode(record, kOpBm), record->first_operation);
  EXPECT_NE(EPDFindOperand(record->first_operation, "e4"), nullptr);
  EXPECT_EQ(EPDFindOperand(record->first_operation, "E4"), nullptr);
  EPDOperation* copy = EPDCopyOperation(record->first_operation);
  EXPECT_NE(copy->first_operand, record->first_operation->first_operand);
  EXPECT_STREQ(copy->first_operand->text, "e4");
  EXPECT_EQ(copy->next, nullptr);
  // A null text clears the operand's text but leaves its kind alone. The original is untouched
  // because the copy has operands of its own.
  EPDSetOperandText(copy->first_operand, nullptr);
  EXPECT_EQ(copy->first_operand->text, nullptr);
  EXPECT_EQ(copy->first_operand->kind, kSymbolOperand);
  EPDFreeOperation(copy);
  EPDRecord* fields = EPDCopyFourFields(record);
  EXPECT_EQ(fields->first_operation, nullptr);
  EXPECT_EQ(fields->colour, record->colour);
  EPDFreeRecord(fields);
  // Clearing gives back a record that can be used at once, and null for null. The three free calls
  // below must accept null too.
  EXPECT_EQ(EPDClearOperations(record)->first_operation, nullptr);
  EPDFreeRecord(record);
  EPDFreeRecord(nullptr);
  EPDFreeOperation(nullptr);
  EPDFreeOperand(nullptr);
  EXPECT_EQ(EPDClearOperations(nullptr), nullptr);
}

}  // namespace
