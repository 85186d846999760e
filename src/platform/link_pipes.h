// The two named pipes of a referee link, opened without creating anything, and the broken-pipe
// signal, ignored while such a link runs.
#pragma once
#include <csignal>

struct LinkPipeEnds {
  int input;       // read end; blocking once opened
  int output;      // write end
  int own_writer;  // a writer of our own on the input, -1 once released
};

// Opens the input for reading and the output for writing; the output open waits until the
// referee has opened it for reading. Works whichever end the referee opens first. A writer of
// our own keeps the input from reading as ended before the referee has opened its end; release
// it once the first line has arrived. false, with nothing left open, when a name does not open
// (a missing name is never created).
bool OpenLinkPipes(const char* input_name, const char* output_name, LinkPipeEnds* ends);
void ReleaseOwnWriter(LinkPipeEnds* ends);

// What SIGPIPE did before; a write to a pipe nobody reads then fails instead of ending the process.
struct BrokenPipeSetting {
  struct sigaction kept;
};
void IgnoreBrokenPipes(BrokenPipeSetting* saved);
void RestoreBrokenPipes(const BrokenPipeSetting* saved);

// The process id, in full.
long CurrentProcessId();
