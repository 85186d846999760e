// The one message routine: class mask, console and log copy; the console highlight;
// the class words of the "display" command.
#pragma once
#include <cstdint>
#include <cstdio>

// Message classes (bits of a mask); the "display" words switch them.
constexpr uint32_t MessageTime = 0x001;
constexpr uint32_t MessageChanges = 0x002;
constexpr uint32_t MessageVariation = 0x004;
constexpr uint32_t MessageStats = 0x008;
constexpr uint32_t MessageExtStats = 0x010;
constexpr uint32_t MessageMoves = 0x020;
constexpr uint32_t MessageMoveNumbers = 0x040;
constexpr uint32_t MessageGeneral = 0x080;
constexpr uint32_t MessageNodes = 0x100;
constexpr uint32_t MessagePly1 = 0x200;
// Shares a bit with every mask the commands can produce: always shown.
constexpr uint32_t MessageAlways = 0xFFF;
constexpr uint32_t kInitialVerbosityMask = 0xCFF;

extern uint32_t verbosity_mask;
extern FILE* console_log_stream;
// Console highlight around draw claims; 1 at start.
extern int ansi_highlight;

// Writes to standard output when mask shares a bit with verbosity_mask; always flushes
// standard output; copies the text to the open log, whatever the class, and flushes it.
void EmitText(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Written straight to standard output and flushed; never logged.
void PrintDirect(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Both return "" for use as a "%s" argument of a message. HighlightOn starts the highlight
// at once. HighlightOff ends it at once when a message was printed since HighlightOn, else
// right after the next message (EmitText or PrintDirect): "%sclaim%s" with both as arguments
// highlights the text whichever order the arguments are evaluated in. Only while
// ansi_highlight is on and standard output is a terminal.
const char* HighlightOn();
const char* HighlightOff();

// One word of the "display" command: the class bit it sets or clears and its message.
struct MessageClassWord {
  const char* word;
  uint32_t bit;
  int set;  // 1 sets the bit, 0 clears it
  const char* message;
};
constexpr int kMessageClassWordCount = 20;
extern const MessageClassWord message_class_words[kMessageClassWordCount];
// The "display *" line of each named class, in bit order (bit 0x001 .. 0x200).
constexpr int kNamedMessageClassCount = 10;
extern const char* const message_class_listing[kNamedMessageClassCount];
// The class word that typed selects: the first that it equals or begins; nullptr for none.
const MessageClassWord* FindMessageClassWord(const char* typed);
