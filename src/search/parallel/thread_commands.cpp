// The commands of the parallel search: thread count, group size, split depth, and what the
// workers do between searches.
#include <climits>

#include "driver/state.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "search/parallel/parallel.h"

namespace {

constexpr int kFullPercent = 100;

// Each command takes one decimal argument within its range; without it, or outside the range,
// the usage line is all it does.
bool ReadArgument(int word_count, const char* const* words, int low, int high, const char* usage, int* value) {
  return ReadIntegerArgument(word_count > 1 ? words[1] : nullptr, low, high, usage, value);
}

}  // namespace

int RunThreadsCommand(int word_count, const char* const* words) {
  int n;
  // A count above the thread table is cut to it below, with its own message.
  if (!ReadArgument(word_count, words, 0, INT_MAX, "usage:  smpmt=<threads>\n", &n)) return CommandDone;
  if (SearchIsBusy()) return CommandStopSearch;
  if (n > kMaxThreads) {
    EmitText(MessageAlways, "ERROR - Morvik was compiled with CPUS=%d.", kMaxThreads);
    EmitText(MessageAlways, "  mt can not exceed this value.\n");
    n = kMaxThreads;
  }
  thread_limit = n;
  if (n == 0) EmitText(MessageGeneral, "parallel threads disabled.\n");
  else EmitText(MessageGeneral, "max threads set to %d\n", n);
  MarkWorkersToQuit(n < 1 ? 1 : n);
  return CommandDone;
}

int RunGroupCommand(int word_count, const char* const* words) {
  int n;
  if (!ReadArgument(word_count, words, 1, kMaxThreads, "usage:  smpgroup <threads>\n", &n)) return CommandDone;
  smpgroup_limit = n;
  EmitText(MessageGeneral, "maximum thread group size set to %d\n", n);
  return CommandDone;
}

int RunMinimumDepthCommand(int word_count, const char* const* words) {
  int n;
  if (!ReadArgument(word_count, words, 0, kFullPercent, "usage:  smpmin <percent>\n", &n)) return CommandDone;
  smpmin_percent = n;
  EmitText(MessageGeneral, "minimum thread depth set to %d%%\n", n);
  return CommandDone;
}

int RunNiceCommand(int word_count, const char* const* words) {
  int n;
  if (!ReadArgument(word_count, words, 0, 1, "usage:  smpnice 0|1\n", &n)) return CommandDone;
  smpnice_enabled = n;
  EmitText(MessageGeneral, n ? "SMP terminate extra processes when idle\n" : "SMP keep extra processes when idle\n");
  return CommandDone;
}

int RunRootSplitCommand(int word_count, const char* const* words) {
  int n;
  if (!ReadArgument(word_count, words, 0, 1, "usage:  smproot 0|1\n", &n)) return CommandDone;
  smproot_enabled = n;
  EmitText(MessageGeneral, n ? "SMP search split at ply >= 1\n" : "SMP search split at ply > 1\n");
  return CommandDone;
}
