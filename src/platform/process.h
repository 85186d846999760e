// Starting outside programs.
#pragma once

// 1 when path names a file this process may run.
int ProgramIsRunnable(const char* path);
// Starts path with argument as its one argument, without a shell, and does not wait for it;
// its standard input is empty, so it cannot take the engine's input. Programs started earlier
// that have ended are collected. Returns 0, or -1 when the program cannot be started.
int StartProgramWithoutWaiting(const char* path, const char* argument);
