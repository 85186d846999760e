// The help file of the repository against the command table: every command word has a topic
// of its own, found by the help lookup (the first "<" line that holds the word typed), so no
// topic shadows another.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_table.h"
#include "driver/interpreter.h"
#include "search/iterate.h"
#include "support/captured_stdout.h"

namespace {

// The words of a topic line: "<annotate annotateh annotatet>" names three commands, and the
// "<file> create <pgn> ..." line of the book topic names "create".
std::set<std::string> NamedWords(const std::string& line) {
  std::set<std::string> words;
  std::string word;
  for (char c : line + " ") {
    if (c == '<' || c == '>' || c == ' ') {
      if (!word.empty()) words.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

class HelpTopics : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(MORVIK_TESTS_DIR "/..");
    std::ifstream file("morvik.hlp", std::ios::binary);
    for (std::string line; std::getline(file, line);) lines_.push_back(line);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // The text of the first topic whose "<" line names word, as "help" prints it.
  std::string OwnTopic(const std::string& word) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].empty() || lines_[i][0] != '<' || !NamedWords(lines_[i]).count(word)) continue;
      std::string text;
      for (size_t j = i + 1; j < lines_.size() && lines_[j] != "<end>"; ++j) text += lines_[j] + "\n";
      return text;
    }
    return "";
  }

  static std::string Help(const std::string& word) {
    std::snprintf(input.command_line, sizeof input.command_line, "help %s", word.c_str());
    return test_support::OutputOf([] { ExecuteCommand(RootBlock()); });
  }

  std::filesystem::path previous_;
  std::vector<std::string> lines_;
};

TEST_F(HelpTopics, EveryCommandOfTheTableHasItsOwnTopic) {
  ASSERT_FALSE(lines_.empty()) << "no morvik.hlp in the repository's root";
  std::set<std::string> asked;
  for (int i = 0; i < command_table_size; ++i) {
    const std::string word = command_table[i].word;
    if (!asked.insert(word).second) continue;
    SCOPED_TRACE(word);
    const std::string own = OwnTopic(word);
    EXPECT_FALSE(own.empty()) << "no topic names " << word;
    // "help create" is a line whose second word is "create": it reaches the book builder,
    // which answers with its usage line; a shorter word finds the topic.
    if (word == "create") {
      EXPECT_EQ(Help(word), "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n");
      EXPECT_EQ(Help("creat"), own);
      continue;
    }
    EXPECT_EQ(Help(word), own);
  }
}

}  // namespace
