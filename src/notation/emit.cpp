#include "notation/emit.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "platform/terminal.h"

uint32_t verbosity_mask = kInitialVerbosityMask;
FILE* console_log_stream = nullptr;
int ansi_highlight = 1;

namespace {

constexpr const char* kHighlightStart = "\033[30;107m";  // black on bright white
constexpr const char* kHighlightEnd = "\033[0m";

// The highlight is on at the console; messages printed since it began; its end is due
// right after the next message. HighlightOff ends the highlight at once when a message has
// been printed since HighlightOn, and otherwise after the next message: so both a message
// that takes both texts as arguments (evaluated in either order) and a highlight spread
// over several messages end where the caller meant.
std::atomic<int> highlight_active{0};
std::atomic<int> highlight_messages{0};
std::atomic<int> highlight_end_pending{0};

void EndHighlight() {
  fputs(kHighlightEnd, stdout);
  highlight_active.store(0);
  highlight_end_pending.store(0);
}

// Called after each message's console text.
void NoteMessageForHighlight() {
  if (highlight_end_pending.load(std::memory_order_relaxed))
    EndHighlight();
  else if (highlight_active.load(std::memory_order_relaxed))
    highlight_messages.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void EmitText(uint32_t mask, const char* format, ...) {
  va_list args;
  if (mask & verbosity_mask) {
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  NoteMessageForHighlight();
  fflush(stdout);
  if (console_log_stream) {
    va_start(args, format);
    vfprintf(console_log_stream, format, args);
    va_end(args);
    fflush(console_log_stream);
  }
}

void PrintDirect(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  NoteMessageForHighlight();
  fflush(stdout);
}

// Only a terminal understands the escape sequences, so a redirected output (and the log)
// never sees them.
const char* HighlightOn() {
  if (ansi_highlight && StandardOutputIsTerminal()) {
    fputs(kHighlightStart, stdout);
    fflush(stdout);
    highlight_messages.store(0);
    highlight_active.store(1);
  }
  return "";
}

const char* HighlightOff() {
  if (ansi_highlight && StandardOutputIsTerminal()) {
    if (highlight_active.load() && highlight_messages.load() > 0) {
      EndHighlight();
      fflush(stdout);
    } else {
      highlight_end_pending.store(1);
    }
  }
  return "";
}

// Matched in this order: the first word that the typed word equals or begins is taken.
const MessageClassWord message_class_words[kMessageClassWordCount] = {
    {"time", MessageTime, 1, "display time for moves played in game.\n"},
    {"notime", MessageTime, 0, "don't display time for moves played in game.\n"},
    {"changes", MessageChanges, 1, "display PV each time it changes.\n"},
    {"nochanges", MessageChanges, 0, "don't display PV each time it changes.\n"},
    {"variation", MessageVariation, 1, "display PV at end of each iteration.\n"},
    {"novariation", MessageVariation, 0, "don't display PV at end of each iteration.\n"},
    {"stats", MessageStats, 1, "display statistics at end of each search.\n"},
    {"nostats", MessageStats, 0, "don't display statistics at end of each search.\n"},
    {"extstats", MessageExtStats, 1, "display extended statistics at end of each search.\n"},
    {"noextstats", MessageExtStats, 0, "don't display extended statistics at end of each search.\n"},
    {"movenum", MessageMoveNumbers, 1, "display move numbers in variations.\n"},
    {"nomovenum", MessageMoveNumbers, 0, "don't display move numbers in variations.\n"},
    {"moves", MessageMoves, 1, "display ply-1 moves as they are searched.\n"},
    {"nomoves", MessageMoves, 0, "don't display ply-1 moves as they are searched.\n"},
    {"general", MessageGeneral, 1, "display informational messages.\n"},
    {"nogeneral", MessageGeneral, 0, "don't display informational messages.\n"},
    {"nodes", MessageNodes, 1, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", MessageNodes, 0, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", MessagePly1, 1, "display ply-1 moves/evaluations.\n"},
    {"noply1", MessagePly1, 0, "don't display ply-1 moves/evaluations.\n"},
};

const char* const message_class_listing[kNamedMessageClassCount] = {
    "display time for moves\n",
    "display variation when it changes.\n",
    "display variation at end of iteration.\n",
    "display basic search stats.\n",
    "display extended search stats.\n",
    "display ply-1 moves as they are searched.\n",
    "display move numbers in variations.\n",
    "display general messages.\n",
    "display ply-1 node counts every iteration.\n",
    "display ply-1 moves and evaluations.\n",
};

const MessageClassWord* FindMessageClassWord(const char* typed) {
  const size_t length = strlen(typed);
  for (const MessageClassWord& w : message_class_words)
    if (strncmp(w.word, typed, length) == 0) return &w;
  return nullptr;
}
