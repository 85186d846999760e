/*
 * Launches outside programs with posix_spawn and lets them run beside the caller. Each launch
 * first reaps the listed children that have ended, so that they do not pile up as zombies, then
 * records the new one in a fixed list.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kTrackedChildren = 64;
pid_t running_children[kTrackedChildren];
int running_child_count = 0;

// waitpid gives 0 only for a child still running; ended children and errors drop out as the list
// is packed in place.
void CollectEndedChildren() {
  int kept = 0;
  for (int i = 0; i < running_child_count; ++i)
    if (waitpid(running_children[i], nullptr, WNOHANG) == 0) running_children[kept++] = running_children[i];
  running_child_count = kept;
}

}  // namespace

int ProgramIsRunnable(const char* path) { return access(path, X_OK) == 0; }

int StartProgramWithoutWaiting(const char* path, const char* argument) {
  CollectEndedChildren();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char* const arguments[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number, 0 on success.
  const int failed = posix_spawn(&child, path, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  // A child beyond the list is left to the end of the process.
  if (running_child_count < kTrackedChildren) running_children[running_child_count++] = child;
  return 0;
}
