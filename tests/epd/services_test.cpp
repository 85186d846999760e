/*
 * Checks the toolkit's string and memory routines and the way it stops on a fatal fault. The
 * ordinary cases compare returned strings, while the fatal ones run as death tests that match the
 * exit status and the whole error text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "epd/codec.h"
#include "epd/services.h"
#include "support/epd_kit.h"

namespace {

using test_support::TakeText;

TEST(ToolkitServices, StringRoutinesHandBackFreshStrings) {
  char* block = static_cast<char*>(EPDMemoryGrab(0));
  block[0] = 'x';  // a request of 0 bytes still gets one
  EPDFreeIfSet(block);
  EXPECT_EQ(TakeText(EPDJoinStrings(EPDCopyString(""), "abc")), "abc");
  EXPECT_EQ(TakeText(EPDJoinStrings(EPDCopyString("ab"), "")), "ab");
  EXPECT_EQ(TakeText(EPDAddChar(EPDCopyString("ab"), 'c')), "abc");
  EXPECT_EQ(TakeText(EPDAddChar(EPDCopyString(""), ';')), ";");
  EXPECT_EQ(TakeText(EPDCopyRange("abcdef", 3)), "abc");
  EPDFreeIfSet(nullptr);
}

void* RefuseEverything(size_t) { return nullptr; }

TEST(ToolkitServices, ARefusedAllocationEndsTheProgramWithStatusOne) {
  // The statement runs in a child process, so the refusing heap source is not left in place for
  // later tests.
  EXPECT_EXIT(
      {
        epd_heap_source = RefuseEverything;
        EPDCopyString("never");
      },
      testing::ExitedWithCode(1), "^EPD Fatal error: EPDMemoryGrab\\.\n$");
}

TEST(ToolkitServices, AnUnknownOperandKindIsASwitchFault) {
  EPDRecord* record = EPDNewRecord();
  record->colour = 0;
  EPDOperation* operation = EPDNewNamedOperation("c0");
  EPDAttachOperand(operation, EPDNewOperand());  // kind never set
  EPDAttachOperation(record, operation);
  EXPECT_EXIT(EPDEncode(record), testing::ExitedWithCode(1),
              "^Switch fault detected\\.\nEPD Fatal error: EPDEncode\\.\n$");
  // The exit happened in the child process, so this process still holds the record and has to free
  // it.
  EPDFreeRecord(record);
}

}  // namespace
