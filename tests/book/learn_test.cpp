// Book learning in the process: the learned value's table, the choice of sample, the spread over
// the game's book moves, the averaging with old values, the switches, and "learn clear".
#include "book/learn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "book/book_format.h"
#include "book/book_session.h"
#include "support/captured_stdout.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using book_test::Entry;

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(ComputeLearnValue, FollowsTheTable) {
  struct {
    int score, depth, rating_difference;
    bool negative;
    int value;
  } cases[] = {
      {150, 12, 0, false, 45},     {150, 25, 0, false, 71},      // depth held at 19: 71.25
      {-700, 10, 1000, true, -2100},                              // r = 5, score held at -600
      {150, 12, 199, false, 45},   {150, 12, -399, false, 90},   // r = 0; r = -1 (0.05)
      {150, 12, -1200, false, 450}, {150, 12, 1000, false, 0},   // r = -5 (0.25); r = 5 (0.0)
      {-100, 10, -1000, true, -6}, {-100, -3, 0, true, 0},       // 0.00625 x 10 x -100 = -6.25
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComputeLearnValue(c.score, c.depth, c.rating_difference, c.negative), c.value)
        << c.score << " " << c.depth << " " << c.rating_difference;
}

class Learning : public book_test::BookSession {
 protected:
  // A book of four positions' clusters: the moves of a game's book history, with the number
  // of choices each position offered, and a stranger in each cluster.
  void WriteHistoryBook(const std::vector<int>& choices, const std::vector<float>& old_values) {
    std::vector<Entry> entries;
    for (size_t m = 0; m < choices.size(); ++m) {
      const uint64_t slot_bits = static_cast<uint64_t>(1000 + 7 * m) << 49;
      keys_.push_back(slot_bits | (0x1234 + m));
      entries.push_back({keys_.back(), 0x80000005u, old_values.empty() ? 0.0f : old_values[m]});
      entries.push_back({slot_bits | 0x9999, 0x80000003u, 0.25f});
    }
    bytes_ = book_test::BookFileBytes(book_test::ClustersOf(entries));
    UseMainBook(bytes_);
    const book_test::BookBytes book = book_test::ReadBookBytes(bytes_);
    book_history.count = 0;
    for (size_t m = 0; m < choices.size(); ++m)
      book_history.entries[book_history.count++] = {
          static_cast<int64_t>(book.offsets.at(static_cast<int>(keys_[m] >> 49))), keys_[m], choices[m]};
  }

  // The learned value of each history move now in the file, and whether anything else changed.
  std::vector<float> LearnedValues(bool* others_unchanged) {
    std::fflush(main_book);
    const std::string now = test_support::ReadText(Path("book.bin"));
    const book_test::BookBytes before = book_test::ReadBookBytes(bytes_), after = book_test::ReadBookBytes(now);
    *others_unchanged = now.size() == bytes_.size();
    std::vector<float> values;
    for (const auto& [slot, entries] : after.clusters)
      for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& was = before.clusters.at(slot)[i];
        if (entries[i].key != was.key || entries[i].status != was.status) *others_unchanged = false;
        const bool history = std::find(keys_.begin(), keys_.end(), entries[i].key) != keys_.end();
        if (history) values.push_back(entries[i].learn);
        else if (!(entries[i] == was)) *others_unchanged = false;
      }
    // Index and version word.
    if (now.substr(0, book_test::kIndexBytes) != bytes_.substr(0, book_test::kIndexBytes) ||
        now.substr(now.size() - 4) != bytes_.substr(bytes_.size() - 4))
      *others_unchanged = false;
    return values;
  }

  static void Learn(int moves_since_book, int value, int depth, bool final_value, int mode) {
    test_support::OutputOf([&] { LearnBook({moves_since_book, true}, value, depth, final_value, mode); });
  }

  // Replaces the book file's bytes (the stream stays open on it) and the history's notion of it.
  void Damage(const std::string& bytes) {
    bytes_ = bytes;
    std::fseek(main_book, 0, SEEK_SET);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), main_book), bytes.size());
    std::fflush(main_book);
  }

  std::vector<uint64_t> keys_;
  std::string bytes_;
};

TEST_F(Learning, AResultIsSpreadFromTheFirstRealChoiceOn) {
  // Choices 1, 3, 1, 2 and 0.80 pawns learned: 0, 0.4, 0.4 and 0.8.
  WriteHistoryBook({1, 3, 1, 2}, {});
  learn_switches = kResultLearning;
  Learn(2, 80, 0, true, LearnResult);
  bool unchanged = false;
  EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{0.0f, 0.4f, 0.4f, 0.8f}));
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(learn_switches, 0);
}

TEST_F(Learning, OldValuesAreAveragedUnlessTheyAreNearlyZero) {
  WriteHistoryBook({2, 2, 2}, {0.00005f, 0.5f, std::numeric_limits<float>::quiet_NaN()});
  learn_switches = kResultLearning;
  Learn(2, 100, 0, true, LearnResult);
  bool unchanged = false;
  // 0.00005 is replaced by 1/3, 0.5 and 2/3 give 7/12, a value that is no number counts as 0.
  const std::vector<float> values = LearnedValues(&unchanged);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(values[1], (0.5f + 2.0f / 3) * 0.5f);
  EXPECT_FLOAT_EQ(values[2], 1.0f);
  EXPECT_TRUE(unchanged);
}

TEST_F(Learning, AValueAnotherEngineWroteMeanwhileIsKept) {
  // This engine read the cluster before another one sharing the file wrote a learned value
  // into it: the rewrite starts from the file, not from what the stream still holds.
  WriteHistoryBook({2}, {});
  const int64_t offset = book_history.entries[0].cluster_offset;
  ASSERT_NE(LoadBookClusterAt(main_book, offset, cluster_buffer).offset, 0);
  FILE* other = std::fopen(Path("book.bin").c_str(), "rb+");
  ASSERT_NE(other, nullptr);
  // The cluster's second entry is the stranger; its learned value is its last four bytes.
  uint8_t bytes[4];
  EncodeLittleEndianFloat(0.75f, bytes);
  std::fseek(other, static_cast<long>(offset + 4 + 16 + 12), SEEK_SET);
  std::fwrite(bytes, 1, sizeof bytes, other);
  std::fclose(other);

  learn_switches = kResultLearning;
  Learn(2, 100, 0, true, LearnResult);
  std::fflush(main_book);
  const book_test::BookBytes after = book_test::ReadBookBytes(test_support::ReadText(Path("book.bin")));
  const std::vector<Entry>& cluster = after.clusters.at(static_cast<int>(keys_[0] >> 49));
  ASSERT_EQ(cluster.size(), 2u);
  EXPECT_EQ(cluster[0].key, keys_[0]);
  EXPECT_EQ(cluster[0].learn, 1.0f);
  EXPECT_EQ(cluster[1].learn, 0.75f);
}

TEST_F(Learning, WithoutAChoiceNothingIsWritten) {
  WriteHistoryBook({1, 1, 1}, {});
  learn_switches = kResultLearning;
  Learn(5, -300, 0, true, LearnResult);
  std::fflush(main_book);
  EXPECT_TRUE(test_support::ReadText(Path("book.bin")) == bytes_);
}

TEST_F(Learning, TheSampleWorthLearningAndItsDepth) {
  // The value the game came back to, else the one it fell to; 10 plies deep, rating equal:
  // 10 x 0.025 x score for a positive score, 10 x 0.1 x score for a negative one.
  struct {
    std::vector<int> samples;
    float learned;
  } cases[] = {{{30, -50, 20}, -0.5f}, {{-50, 40}, 0.1f}, {{40, -50, 40}, 0.1f}};
  for (const auto& c : cases) {
    WriteHistoryBook({2}, {});
    learn_switches = kBookLearning;
    const int n = static_cast<int>(c.samples.size());
    for (int i = 0; i < n; ++i) Learn(i + 1, c.samples[i], 10, false, LearnSampleMove);
    Learn(n, 0, 0, false, LearnGameOver);
    bool unchanged = false;
    EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{c.learned})) << c.samples[0] << " " << c.samples[1];
    CloseMainAndStartBook();
    keys_.clear();
  }
}

TEST_F(Learning, TheEleventhMoveOutOfBookLearnsWithoutItsOwnSample) {
  WriteHistoryBook({2}, {});
  learn_switches = kBookLearning;
  bool unchanged = false;
  for (int n = 1; n <= 10; ++n) Learn(n, 20, 10, false, LearnSampleMove);
  EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{0.0f}));  // ten samples, nothing learned yet
  // The eleventh move's -600 is no sample: 20 at depth 10 gives 10 x 0.025 x 20 = 5 hundredths.
  Learn(11, -600, 10, false, LearnSampleMove);
  const std::vector<float> values = LearnedValues(&unchanged);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_FLOAT_EQ(values[0], 0.05f);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(learn_switches & kBookLearning, 0);
}

TEST_F(Learning, EachKindRunsOnlyWhenSwitchedOnAndOncePerGame) {
  WriteHistoryBook({2}, {});
  learn_switches = kBookLearning;
  Learn(3, 300, 0, true, LearnResult);  // result learning is off
  learn_switches = kResultLearning;
  Learn(3, 300, 0, false, LearnGameOver);  // book learning is off
  bool unchanged = false;
  EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{0.0f}));
  std::string printed = test_support::OutputOf([] { LearnBook({3, true}, 300, 0, true, LearnResult); });
  EXPECT_EQ(printed, "LearnBook() executed\n");
  EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{3.0f}));
  printed = test_support::OutputOf([] { LearnBook({3, true}, -300, 0, true, LearnResult); });
  EXPECT_EQ(printed, "");
  // One engine move out of book: executed, but nothing to learn from.
  WriteHistoryBook({2}, {});
  learn_switches = kResultLearning;
  printed = test_support::OutputOf([] { LearnBook({1, true}, 300, 0, true, LearnResult); });
  EXPECT_EQ(printed, "LearnBook() executed\n");
  EXPECT_EQ(LearnedValues(&unchanged), (std::vector<float>{0.0f}));
}

TEST_F(Learning, ClearZeroesOnlyTheLearnedValues) {
  WriteHistoryBook({2, 2, 2}, {0.5f, -1.25f, 3.0f});
  ClearLearnedValues();
  std::fflush(main_book);
  const std::string now = test_support::ReadText(Path("book.bin"));
  ASSERT_EQ(now.size(), bytes_.size());
  const book_test::BookBytes after = book_test::ReadBookBytes(now);
  for (const auto& [slot, entries] : after.clusters)
    for (const Entry& e : entries) EXPECT_EQ(book_test::BitsOf(e.learn), 0u);
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == bytes_[i]) continue;
    // Every cluster here holds a count and two entries (36 bytes); an entry's learned value
    // is its bytes 12..15.
    const size_t in_cluster = (i - book_test::kIndexBytes) % 36;
    ASSERT_GE(in_cluster, 4u) << "byte " << i;
    EXPECT_GE((in_cluster - 4) % 16, 12u) << "byte " << i;
  }
}

// ---- damaged clusters ----

void PutWord(std::string& bytes, size_t at, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

constexpr const char* kDamageReport = "is damaged, left as it is\n";

// A damage to the history book of four clusters (a count and two entries each): the bytes,
// the history entries' cluster offsets, and the history cluster whose bytes must not change.
struct ClusterDamage {
  const char* name;
  std::function<void(std::string& bytes, BookHistory& history)> apply;
  int damaged;
};

const ClusterDamage kClusterDamages[] = {
    {"a count that runs into the next cluster",
     [](std::string& bytes, BookHistory& history) { PutWord(bytes, history.entries[1].cluster_offset, 3); }, 1},
    {"a count that runs over three clusters",
     [](std::string& bytes, BookHistory& history) { PutWord(bytes, history.entries[0].cluster_offset, 8); }, 0},
    {"an index word that names the next slot's cluster",
     [](std::string& bytes, BookHistory& history) {
       const int slot = static_cast<int>(history.entries[2].entry_key >> 49);
       history.entries[2].cluster_offset = history.entries[3].cluster_offset;
       PutWord(bytes, 4 * slot, static_cast<uint32_t>(history.entries[3].cluster_offset));
     },
     2},
    {"entries out of order",
     [](std::string& bytes, BookHistory& history) {
       const size_t first = history.entries[1].cluster_offset + 4;
       const std::string one = bytes.substr(first, 16), two = bytes.substr(first + 16, 16);
       bytes.replace(first, 16, two);
       bytes.replace(first + 16, 16, one);
     },
     1},
};

// The bytes of a history cluster as the file holds them (count and two entries).
std::string ClusterBytesOf(const std::string& bytes, int64_t offset) { return bytes.substr(offset, 36); }

TEST_F(Learning, ClearLeavesADamagedClusterAsItIsAndSaysSo) {
  for (const ClusterDamage& c : kClusterDamages) {
    SCOPED_TRACE(c.name);
    WriteHistoryBook({2, 2, 2, 2}, {0.5f, -1.25f, 3.0f, 0.75f});
    const BookHistory sound = book_history;
    std::string bytes = bytes_;
    c.apply(bytes, book_history);
    Damage(bytes);
    const std::string printed = test_support::OutputOf([] { ClearLearnedValues(); });
    EXPECT_EQ(test_support::CountOf(printed, kDamageReport), 1) << printed;
    std::fflush(main_book);
    const std::string now = test_support::ReadText(Path("book.bin"));
    ASSERT_EQ(now.size(), bytes.size());
    const int64_t damaged = sound.entries[c.damaged].cluster_offset;
    EXPECT_EQ(ClusterBytesOf(now, damaged), ClusterBytesOf(bytes, damaged));
    // Everything else but the learned values of the sound clusters stays; those are 0.
    for (size_t i = 0; i < now.size(); ++i) {
      const bool in_damaged = static_cast<int64_t>(i) >= damaged && static_cast<int64_t>(i) < damaged + 36;
      const size_t in_cluster = (i - book_test::kIndexBytes) % 36;
      const bool learned_byte = i >= book_test::kIndexBytes && i + 4 < now.size() && in_cluster >= 4 &&
                                (in_cluster - 4) % 16 >= 12 && !in_damaged;
      if (learned_byte) EXPECT_EQ(now[i], '\0') << "byte " << i;
      else EXPECT_EQ(now[i], bytes[i]) << "byte " << i;
    }
    CloseMainAndStartBook();
    keys_.clear();
  }
}

TEST_F(Learning, LearningStopsAtADamagedClusterAndSaysSo) {
  for (const ClusterDamage& c : kClusterDamages) {
    SCOPED_TRACE(c.name);
    // Weights 0.25, 0.5, 0.75 and 1 for the four book moves of the history.
    WriteHistoryBook({2, 2, 2, 2}, {});
    const BookHistory sound = book_history;
    std::string bytes = bytes_;
    c.apply(bytes, book_history);
    Damage(bytes);
    learn_switches = kResultLearning;
    const std::string printed = test_support::OutputOf([] { LearnBook({2, true}, 100, 0, true, LearnResult); });
    EXPECT_EQ(test_support::CountOf(printed, kDamageReport), 1) << printed;
    std::fflush(main_book);
    const std::string now = test_support::ReadText(Path("book.bin"));
    ASSERT_EQ(now.size(), bytes.size());
    // The moves before the damaged cluster learned; from there on nothing changed.
    for (int m = 0; m < 4; ++m) {
      const int64_t offset = sound.entries[m].cluster_offset;
      if (m >= c.damaged) {
        EXPECT_EQ(ClusterBytesOf(now, offset), ClusterBytesOf(bytes, offset)) << "cluster " << m;
        continue;
      }
      const book_test::BookBytes after = book_test::ReadBookBytes(now);
      const std::vector<Entry>& entries = after.clusters.at(static_cast<int>(keys_[m] >> 49));
      ASSERT_EQ(entries[0].key, keys_[m]);
      EXPECT_FLOAT_EQ(entries[0].learn, 0.25f * static_cast<float>(m + 1)) << "cluster " << m;
    }
    CloseMainAndStartBook();
    keys_.clear();
  }
}

TEST_F(Learning, ClearOnARealBookWithOneCountRaisedChangesOnlyTheSoundLearnedValues) {
  REQUIRE_SHARED_DATA();
  ASSERT_EQ(book_test::BuildQuietly(MORVIK_DATA_DIR "/pgn/capablanca.pgn", Path("built.bin"), 30).outcome, BookBuilt);
  std::string bytes = test_support::ReadText(Path("built.bin"));
  const book_test::BookBytes book = book_test::ReadBookBytes(bytes);
  ASSERT_TRUE(book.faults.empty());
  // Every learned value 0.5, so that clearing shows; then the start position's count is 254.
  for (const auto& [slot, entries] : book.clusters)
    for (size_t i = 0; i < entries.size(); ++i)
      PutWord(bytes, book.offsets.at(slot) + 4 + 16 * i + 12, book_test::BitsOf(0.5f));
  const int start_slot = static_cast<int>(book_test::KeyOfFen(kStartFen) >> 49);
  const size_t damaged = book.offsets.at(start_slot);
  const size_t damaged_end = damaged + 4 + 16 * book.clusters.at(start_slot).size();
  PutWord(bytes, damaged, 254);
  UseMainBook(bytes);
  const std::string printed = test_support::OutputOf([] { ClearLearnedValues(); });
  EXPECT_EQ(test_support::CountOf(printed, kDamageReport), 1) << printed;
  std::fflush(main_book);
  const std::string now = test_support::ReadText(Path("book.bin"));
  ASSERT_EQ(now.size(), bytes.size());
  std::vector<bool> learned(bytes.size(), false);
  for (const auto& [slot, entries] : book.clusters)
    for (size_t i = 0; i < entries.size() && slot != start_slot; ++i)
      for (int b = 12; b < 16; ++b) learned[book.offsets.at(slot) + 4 + 16 * i + b] = true;
  size_t cleared = 0, other_changes = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (learned[i]) cleared += now[i] == '\0';
    else other_changes += now[i] != bytes[i];
  }
  EXPECT_EQ(other_changes, 0u);
  EXPECT_EQ(cleared, std::count(learned.begin(), learned.end(), true));
  EXPECT_EQ(now.substr(damaged, damaged_end - damaged), bytes.substr(damaged, damaged_end - damaged));
}

}  // namespace
