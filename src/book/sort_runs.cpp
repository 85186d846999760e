/*
 * Sorts move records into numbered run files, one buffer at a time, then merges the files back
 * into a single stream in key order. The order of calls is: create the directory, write the runs,
 * open the merge, fetch until the end, close the merge, remove the directory. The run count kept
 * in the directory record links these steps: it names the next file, tells the merge what to open
 * and the removal what to delete.
 */
#include "book/sort_runs.h"

#include <algorithm>
#include <new>

#include "notation/emit.h"
#include "platform/files.h"

namespace {

constexpr int kRunNameRoom = 600;

bool RunName(const SortRunDirectory& directory, int run, char* name) {
  // snprintf returns the length the whole name needs, so a name that would be cut short counts as
  // a failure and is not used.
  return std::snprintf(name, kRunNameRoom, "%s/sort.%d", directory.name, run) < kRunNameRoom;
}

}  // namespace

bool CompareSortKeys(const SortRecord& a, const SortRecord& b) { return a.entry_key < b.entry_key; }

bool CreateSortRunDirectory(SortRunDirectory* directory, const char* output) {
  directory->runs = 0;
  char base[sizeof directory->name];
  if (std::snprintf(base, sizeof base, "%s.runs", output) >= static_cast<int>(sizeof base)) return false;
  return CreateDirectoryBeside(base, directory->name, sizeof directory->name);
}

void RemoveSortRunDirectory(SortRunDirectory* directory) {
  if (!directory->name[0]) return;
  char name[kRunNameRoom];
  for (int run = 1; run <= directory->runs; ++run)
    if (RunName(*directory, run, name)) std::remove(name);
  RemoveDirectory(directory->name);
  directory->name[0] = 0;
  directory->runs = 0;
}

bool WriteSortRun(SortRunDirectory* directory, SortRecord* records, int64_t count) {
  if (directory->runs == kSortRunLimit) {
    EmitText(MessageAlways, "ERROR.  more than %d sort runs, book not built.\n", kSortRunLimit);
    return false;
  }
  std::sort(records, records + count, CompareSortKeys);
  char name[kRunNameRoom];
  FILE* file = RunName(*directory, directory->runs + 1, name) ? std::fopen(name, "wb+") : nullptr;
  if (!file) {
    PrintDirect("ERROR.  unable to open sort output file\n");
    return false;
  }
  // Counted as soon as the file exists and before the write, so that RemoveSortRunDirectory also
  // deletes a run left half written.
  ++directory->runs;
  const bool written = std::fwrite(records, sizeof(SortRecord), static_cast<size_t>(count), file) ==
                       static_cast<size_t>(count);
  // fclose writes out what is still buffered, so a full disk may show only here. It stands first
  // in the test so that the file is closed even after a failed fwrite.
  if (std::fclose(file) != 0 || !written) {
    EmitText(MessageAlways, "ERROR!  write failed, disk probably full.\n");
    return false;
  }
  return true;
}

namespace {

MergeStatus RefillRun(SortRun* run, int number) {
  run->next = 0;
  run->count = static_cast<int>(std::fread(run->records, sizeof(SortRecord), kMergeBufferRecords, run->file));
  // A short read is normal at the end of a run, and a count of 0 marks the run as used up; only
  // ferror tells a real fault from that.
  if (!std::ferror(run->file)) return MergeRecord;
  EmitText(MessageAlways, "ERROR.  unable to read sort.%d, book not built.\n", number);
  return MergeFailed;
}

}  // namespace

MergeStatus OpenSortRunMerge(SortRunMerge* merge, const SortRunDirectory& directory) {
  // Set before the first file is opened, so that CloseSortRunMerge reaches what was opened before
  // a failure.
  merge->run_count = directory.runs;
  char name[kRunNameRoom];
  for (int i = 0; i < merge->run_count; ++i) {
    SortRun& run = merge->runs[i];
    run.file = RunName(directory, i + 1, name) ? std::fopen(name, "rb") : nullptr;
    if (!run.file) {
      PrintDirect("unable to open sort.%d file, may be too many files open.\n", i + 1);
      return MergeFatal;
    }
    run.records = new (std::nothrow) SortRecord[kMergeBufferRecords];
    if (!run.records) {
      PrintDirect("out of memory.  aborting. \n");
      return MergeFatal;
    }
    if (RefillRun(&run, i + 1) == MergeFailed) return MergeFailed;
  }
  return MergeRecord;
}

MergeStatus FetchMergedRecord(SortRunMerge* merge, SortRecord* record) {
  SortRun* lowest = nullptr;
  int number = 0;
  for (int i = 0; i < merge->run_count; ++i) {
    SortRun& run = merge->runs[i];
    // The strict comparison keeps the earlier run when keys are equal.
    if (run.next < run.count && (!lowest || run.records[run.next].entry_key < lowest->records[lowest->next].entry_key)) {
      lowest = &run;
      number = i + 1;
    }
  }
  if (!lowest) return MergeEnd;
  *record = lowest->records[lowest->next++];
  // Refilling as soon as a buffer is drained keeps the rule the scan relies on: next < count as
  // long as the run has records left.
  return lowest->next == lowest->count ? RefillRun(lowest, number) : MergeRecord;
}

void CloseSortRunMerge(SortRunMerge* merge) {
  for (int i = 0; i < merge->run_count; ++i) {
    SortRun& run = merge->runs[i];
    if (run.file) std::fclose(run.file);
    delete[] run.records;
    run = SortRun{};
  }
  merge->run_count = 0;
}
