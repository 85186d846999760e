// The directories of the run, from the environment and the path commands; the log
// directory is kept with the log pair (log_dir).
#pragma once

constexpr int kPathRoom = 128;

struct PathSettings {
  char book_dir[kPathRoom] = ".";
  char tb_dir[kPathRoom] = "./TB";
  char rc_dir[kPathRoom] = ".";
};

extern PathSettings paths;
