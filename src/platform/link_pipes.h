// The two named pipes of a referee link, opened without creating anything and without waiting
// for ever, the line reading from the referee, and the broken-pipe signal, ignored while such a
// link runs.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

// How long the referee has to open its ends of the link's pipes.
constexpr int kLinkArrivalMilliseconds = 5000;

struct LinkPipeEnds {
  int input;              // read end
  int output;             // write end, blocking
  bool input_is_pipe;     // a FIFO, whose writer may come later
  bool writer_seen;       // the referee's writer has been on the input
  int64_t arrival_limit;  // monotonic milliseconds by which the referee's writer must be there
  std::string pending;    // bytes read past the last whole line
};

// Opens the input for reading and the output for writing, whichever end the referee opens
// first; the output open waits at most kLinkArrivalMilliseconds for the referee's reader.
// false, with nothing left open, when a name does not open (a missing name is never created)
// or the referee does not come in time.
bool OpenLinkPipes(const char* input_name, const char* output_name, LinkPipeEnds* ends);
// The next whole line of the input without its newline. Waits while the referee keeps its
// writer open; false when it closes it (a line it did not finish is dropped), when it has not
// opened it within kLinkArrivalMilliseconds of the link's opening, at the end of a plain file,
// on a read error, and when the line grows beyond longest bytes.
bool ReadLinkLine(LinkPipeEnds* ends, std::string* line, size_t longest);
void CloseLinkPipes(LinkPipeEnds* ends);

// What SIGPIPE did before; a write to a pipe nobody reads then fails instead of ending the process.
struct BrokenPipeSetting {
  struct sigaction kept;
};
void IgnoreBrokenPipes(BrokenPipeSetting* saved);
void RestoreBrokenPipes(const BrokenPipeSetting* saved);

// The process id, in full.
long CurrentProcessId();
