// The buffers of the command language and the one current source of its lines.
#pragma once
#include "driver/state.h"

struct SearchBlock;

constexpr int kPendingRoom = 4352;      // unread text and its terminator
constexpr int kCommandLineRoom = 4352;  // the line being handled
constexpr int kSplitRoom = 4088;        // the longest line the splitter takes, with its terminator
constexpr int kWordCount = 512;
constexpr int kWordRoom = 128;

struct InputState {
  int command_source = 0;  // descriptor: 0 standard input, else the rc file or an "input" file
  char pending_input[kPendingRoom] = "";
  int pending_length = 0;
  // Set after an over-long line was cut: the rest of it, up to its newline, is dropped.
  int skipping_overlong_line = 0;
  int end_of_input = 0;  // standard input has ended
  // A plain file as the source is read to where it ended when it became the source, so that
  // one that grows while it is read still ends; -1: no such end.
  int64_t source_bytes_left = -1;
  char command_line[kCommandLineRoom] = "";
  char words[kWordCount][kWordRoom] = {};
  int word_count = 0;
};

extern InputState input;

// One raw read from the current source into pending_input: 1 when text arrived, 0 at its end
// (a file source is then closed and standard input becomes the source again).
int FillInputBuffer();
// Moves the first complete line of pending_input into destination (room bytes).
// Blocking: 1, or -1 at the end of input. Polling: 1, or 0 when no complete line is there.
int TakeInputLine(int blocking, char* destination, int room = kCommandLineRoom);
// 0 when a search does not look at input: "batch on", or a console run fed from a file or a
// pipe (the lines typed ahead wait for the main loop; such a run does not ponder). Analysis,
// which only input can end, looks at it wherever it comes from and in batch mode too, and so
// does a ponder search that batch mode came on during (none starts in batch mode).
int InputCanBePolled();
// Non-zero when input is waiting, without blocking.
int InputWaiting();
void DiscardPendingInput();
// Makes descriptor the current source, closing a file source that was current.
void SwitchCommandSource(int descriptor);
