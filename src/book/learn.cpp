#include "book/learn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "book/book_files.h"
#include "book/book_format.h"
#include "book/choose.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "platform/files.h"

int learn_switches = kLearnSwitchesAtStart;
BookHistory book_history;
LearnSample learn_samples[kLearnSampleCount];
int engine_rating = 2500, opponent_rating = 2500;

namespace {

constexpr int kDeepestLearnDepth = 19;
constexpr int kRatingStep = 200;
constexpr int kRatingSteps = 5;
constexpr int kLearnScoreLimit = 600;
constexpr float kNoOldValue = 0.0001f;

// Factor by rating steps -5..5, for a score that is not negative and for one that is.
constexpr float kLearnFactors[2][2 * kRatingSteps + 1] = {
    {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.025f, 0.012f, 0.006f, 0.003f, 0.001f, 0.0f},
    {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f},
};

int64_t ClusterBytes(int count) { return kBookWordBytes + int64_t{kBookEntryBytes} * count; }

// Entries read from a cluster's place are its own only when every key lies in the cluster's
// slot, in ascending order: a damaged count or index word makes the counts, keys and status
// words of other clusters look like entries, and rewriting those would spread the damage.
bool EntriesOfSlot(const BookEntry* entries, int count, int slot) {
  for (int i = 0; i < count; ++i) {
    if (BookSlotOf(entries[i].entry_key) != slot) return false;
    if (i > 0 && entries[i - 1].entry_key >= entries[i].entry_key) return false;
  }
  return true;
}

void ReportDamagedCluster(int slot, int64_t offset) {
  EmitText(MessageAlways, "ERROR.  book cluster of slot %d at offset %lld is damaged, left as it is\n", slot,
           static_cast<long long>(offset));
}

// Reads the cluster of slot at offset into cluster_buffer under a lock of its bytes, lets
// change alter it, and writes it back; another engine sharing the file waits meanwhile. Only a
// cluster read whole, twice alike and with entries of its slot alone is written. False (and
// reported) when the cluster is damaged.
template <typename Change>
bool ChangeClusterLocked(int slot, int64_t offset, Change change) {
  const BookClusterPlace unlocked = LoadBookClusterAt(main_book, offset, cluster_buffer);
  if (unlocked.offset == 0 || !EntriesOfSlot(cluster_buffer, unlocked.count, slot)) {
    ReportDamagedCluster(slot, offset);
    return false;
  }
  const int64_t length = ClusterBytes(unlocked.count);
  // A file opened only for reading takes no write lock: it cannot be written either.
  if (!LockFileRange(main_book, offset, length)) return true;
  const BookClusterPlace place = LoadBookClusterAt(main_book, offset, cluster_buffer);
  const bool sound =
      place.offset != 0 && place.count == unlocked.count && EntriesOfSlot(cluster_buffer, place.count, slot);
  if (sound && change(place.count)) RewriteBookCluster(main_book, offset, place.count, cluster_buffer);
  UnlockFileRange(main_book, offset, length);
  if (!sound) ReportDamagedCluster(slot, offset);
  return sound;
}

// The value the search found worth learning: the best when the game came back from its worst
// point, else the worst; d becomes the deepest search that found it.
int ChooseLearnedScore(int count, int depth, int* d) {
  int best = learn_samples[0].value, worst = learn_samples[0].value, worst_at = 0;
  for (int i = 1; i < count; ++i) {
    best = std::max(best, learn_samples[i].value);
    if (learn_samples[i].value < worst) {
      worst = learn_samples[i].value;
      worst_at = i;
    }
  }
  bool recovered = false;
  for (int i = worst_at; i < count; ++i) recovered = recovered || learn_samples[i].value == best;
  const int v = recovered ? best : worst;
  *d = depth;
  for (int i = 0; i < count; ++i)
    if (learn_samples[i].value == v) *d = std::max(*d, learn_samples[i].depth);
  return v;
}

// Spreads learn over the game's book moves: nothing before the first real choice, all of it
// from the last one on.
void WriteLearnedValues(float learn) {
  int choices = 0;
  for (int m = 0; m < book_history.count; ++m) choices += book_history.entries[m].choices > 1;
  // No book move had a choice: there is nothing to spread.
  if (choices == 0) return;
  int seen = 0;
  for (int m = 0; m < book_history.count; ++m) {
    const BookHistoryEntry& entry = book_history.entries[m];
    seen += entry.choices > 1;
    if (entry.cluster_offset == 0) return;
    const float weight = learn * static_cast<float>(seen) / static_cast<float>(choices);
    bool found = false;
    const bool read = ChangeClusterLocked(BookSlotOf(entry.entry_key), entry.cluster_offset, [&](int count) {
      BookEntry* move = FindBookEntry(cluster_buffer, count, entry.entry_key);
      found = move != nullptr;
      if (!found) return false;
      const float old = std::isfinite(move->learn_value) ? move->learn_value : 0.0f;
      move->learn_value = std::fabs(old) < kNoOldValue ? weight : (old + weight) * 0.5f;
      return true;
    });
    if (!read || !found) return;
  }
}

}  // namespace

void RecordBookMove() {
  if (book_history.count >= kBookHistoryLimit) return;
  book_history.entries[book_history.count++] = {last_book_cluster, last_book_key, last_book_choices};
}

int ComputeLearnValue(int score, int depth, int rating_difference, bool score_negative) {
  const int d = std::clamp(depth, 0, kDeepestLearnDepth);
  const int r = std::clamp(rating_difference / kRatingStep, -kRatingSteps, kRatingSteps);
  const float f = kLearnFactors[score_negative ? 1 : 0][r + kRatingSteps];
  const int s = std::clamp(score, -kLearnScoreLimit, kLearnScoreLimit);
  return static_cast<int>(std::lround(static_cast<float>(d) * f * static_cast<float>(s)));
}

void LearnBook(const LearnGame& game, int value, int depth, bool value_is_final, int mode) {
  if (!main_book) return;
  const int bit = mode == LearnResult ? kResultLearning : kBookLearning;
  if (!(learn_switches & bit)) return;
  const int n = game.engine_moves_since_book;
  if (mode == LearnSampleMove) {
    if (n >= 1 && n <= kLearnSampleCount) {
      learn_samples[n - 1] = {value, depth};
      return;
    }
    if (n != kLearnSampleCount + 1) return;
  } else if (n == 0) {
    return;
  }
  EmitText(MessageGeneral, "LearnBook() executed\n");
  learn_switches &= ~bit;
  const int count = std::min(n, kLearnSampleCount);
  if (count < 2) return;
  int d;
  const int v = ChooseLearnedScore(count, depth, &d);
  int lv = value;
  if (!value_is_final) {
    lv = ComputeLearnValue(v, d, engine_rating - opponent_rating, v < 0);
    if (!game.engine_plays_white) lv = -lv;
  }
  WriteLearnedValues(static_cast<float>(lv) / 100.0f);
}

void ClearLearnedValues() {
  if (!main_book) return;
  static uint8_t index[kBookIndexBytes];
  if (std::fseek(main_book, 0, SEEK_SET) != 0 || std::fread(index, 1, sizeof index, main_book) != sizeof index)
    return;
  for (int slot = 0; slot < kBookIndexSlots; ++slot) {
    const int32_t offset = static_cast<int32_t>(DecodeLittleEndian32(index + slot * kBookWordBytes));
    if (offset <= 0) continue;
    ChangeClusterLocked(slot, offset, [](int count) {
      for (int i = 0; i < count; ++i) cluster_buffer[i].learn_value = 0.0f;
      return true;
    });
  }
}

void RunLearnCommand(int word_count, const char* const* words) {
  if (word_count != 2) return;
  const char* word = words[1];
  if (word[0] && std::strncmp("clear", word, std::strlen(word)) == 0) {
    ClearLearnedValues();
    return;
  }
  if (!ReadIntegerArgumentOrZero(word, INT32_MIN, INT32_MAX, "usage:  learn clear|<n>\n", &learn_switches)) return;
  EmitText(MessageGeneral, learn_switches & kBookLearning ? "book learning enabled\n" : "book learning disabled\n");
  EmitText(MessageGeneral,
           learn_switches & kResultLearning ? "result learning enabled\n" : "result learning disabled\n");
}
