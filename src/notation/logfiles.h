// Numbering, naming and opening of the console log and game history pair.
#pragma once
#include <cstdio>

constexpr int kLogNameRoom = 64;   // 63 characters and the terminator
constexpr int kLogDirRoom = 128;   // the directory setting
constexpr int kFirstProbeLimit = 299;
constexpr int kLastLogNumber = 999999;

// Directory of the log pair; "logpath" changes it.
extern char log_dir[kLogDirRoom];
extern FILE* game_history_stream;
// The number NextLogNumber hands out next; 0 = not chosen yet ("log n" may preset it).
extern int next_log_number;
extern char log_file_name[kLogNameRoom];
extern char game_file_name[kLogNameRoom];

// The number of the next log and game-history pair. The first call of a run probes for
// the lowest free number 1..299 (300 when all exist); later calls (and a number preset by
// "log n") count on from the stored number, stepping over numbers whose log already exists
// so that no earlier file is overwritten.
int NextLogNumber();

// Builds "%s/log.%03d" and "%s/game.%03d" from log_dir and number into the two name
// buffers. Returns 1, or 0 (names left empty) when the directory is too long for them.
int BuildLogNames(int number);

enum LogPairResult : int {
  LogPairOpened = 0,       // both files open
  LogPairNoLog = 1,        // game history open, the log could not be created
  LogPairNoHistory = -1,   // the game history could not be created (the caller ends the run)
};

// Closes an open pair, takes the next number and creates the pair anew: the log for
// writing, the game history for reading and writing (emptied).
LogPairResult OpenNextLogPair();
// Closes whichever of the two files is open.
void CloseLogPair();

// Every reader of a user-named file of commands or positions asks this of the file it opened:
// 1, after a message, when it is no file to read lines from (a directory) or is the open log
// or game history, whose reader would read its own output back for ever. The caller then
// closes it and changes nothing.
int RefuseCommandFile(int descriptor, const char* name);
