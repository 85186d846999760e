// The sorted runs of book building: records of single moves, sorted by key in a buffer and
// written raw (in the machine's byte order) into run files of a private directory, then read
// back in key order by a merge.
#pragma once
#include <cstdint>
#include <cstdio>

// One move of one game: its book key, its annotation marks OR its game's result bit, and
// bit 7 set when White made it with bits 0-6 the weight of its "play" comment.
struct __attribute__((packed)) SortRecord {
  uint64_t entry_key;
  uint8_t status;
  uint8_t mover_weight;
};
static_assert(sizeof(SortRecord) == 10, "run files hold 10-byte records");

constexpr uint8_t kMoverWhite = 0x80;
constexpr uint8_t kWeightBits = 0x7F;
// Records the merge reads from each run at a time.
constexpr int kMergeBufferRecords = 1000;
// Runs the merge takes.
constexpr int kSortRunLimit = 103;

bool CompareSortKeys(const SortRecord& a, const SortRecord& b);

// The private directory of one build's runs, beside the book being built (on its disk).
struct SortRunDirectory {
  char name[512] = "";
  int runs = 0;
};
// Creates the directory beside output; false when it cannot be made.
bool CreateSortRunDirectory(SortRunDirectory* directory, const char* output);
// Removes the runs written and the directory.
void RemoveSortRunDirectory(SortRunDirectory* directory);

// Sorts count records and writes them as the next run in one write. False, reported, when
// the run cannot be created or written whole, or would be one run too many.
bool WriteSortRun(SortRunDirectory* directory, SortRecord* records, int64_t count);

enum MergeStatus { MergeRecord, MergeEnd, MergeFailed, MergeFatal };

// The runs being merged, each read through its own buffer.
struct SortRun {
  FILE* file = nullptr;
  SortRecord* records = nullptr;
  int count = 0, next = 0;
};
struct SortRunMerge {
  SortRun runs[kSortRunLimit];
  int run_count = 0;
};

// Opens every run with its buffer: MergeRecord when ready, MergeFatal (reported) when a run
// cannot be opened or a buffer not allocated, MergeFailed (reported) when one cannot be read.
MergeStatus OpenSortRunMerge(SortRunMerge* merge, const SortRunDirectory& directory);
// The next record in key order (equal keys: the lower run first); MergeEnd after the last,
// MergeFailed (reported) when a run cannot be read.
MergeStatus FetchMergedRecord(SortRunMerge* merge, SortRecord* record);
void CloseSortRunMerge(SortRunMerge* merge);
