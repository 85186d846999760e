// Test-only: the engine in the process with book files of a test's own, and everything the
// book holds put back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "book/book.h"
#include "book/book_files.h"
#include "book/choose.h"
#include "book/learn.h"
#include "book/book_bytes.h"
#include "platform/platform.h"
#include "support/engine_fixture.h"
#include "support/command_line.h"
#include "support/engine_state.h"
#include "support/position.h"
#include "support/text_files.h"

namespace book_test {

class BookSession : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    test_support::ResetEngineState();
    // The random choice passes over no draws, whatever the time: its outcome is fixed.
    book_choice_clock = [] { return uint32_t{0}; };
    char pattern[] = "/tmp/morvik_book_XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override {
    CloseMainAndStartBook();
    for (FILE** handle : {&default_start_book, &computer_book})
      if (*handle) {
        std::fclose(*handle);
        *handle = nullptr;
      }
    width_limit = 5;
    search_trigger = 20;
    random_choice = 1;
    accept_mask = 0xFFFFFFFC;
    reject_mask = 0x00000003;
    show_candidates = 0;
    tournament_mode = 0;
    frequency_weight = learning_weight = 1.0f;
    evaluation_weight = 0.1f;
    learn_switches = kLearnSwitchesAtStart;
    book_history.count = 0;
    book_choice_clock = GetCentiseconds;
    std::filesystem::remove_all(directory_);
  }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }

  // Writes the file and opens it as the main book (or the start book).
  void UseMainBook(const std::string& bytes) {
    test_support::WriteText(Path("book.bin"), bytes);
    main_book = std::fopen(Path("book.bin").c_str(), "rb+");
    ASSERT_NE(main_book, nullptr);
  }
  void UseStartBook(const std::string& path) {
    start_book = default_start_book = std::fopen(path.c_str(), "rb");
    ASSERT_NE(start_book, nullptr);
  }

  // One consult of the book at the start position; the move it supplies, or 0.
  static MoveWord Consult(std::string* printed = nullptr) {
    SearchBlock* root = RootBlock();
    LoadStartPosition(root);
    root->plies.ply_state[1] = root->plies.ply_state[0];
    int supplied = 0;
    const std::string text = test_support::OutputOf([&] { supplied = ChooseBookMove(root, white, 0, {0, false}); });
    if (printed) *printed = text;
    return supplied ? root->lines.variations[1].line_moves[1] : 0;
  }

  std::string directory_;
};

}  // namespace book_test
