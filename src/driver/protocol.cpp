// Helpers of the protocol conduct: the greeting's processor count, the shape of a move, and
// the pongs owed to an interface.
#include "driver/protocol.h"

#include <cstring>

#include "driver/state.h"
#include "notation/emit.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"

namespace {

bool IsCastlingText(const char* text) {
  static const char* const kForms[] = {"O-O", "O-O-O", "0-0", "0-0-0", "o-o", "o-o-o"};
  for (const char* form : kForms) {
    size_t n = std::strlen(form);
    // The character after the form must end the text or be a suffix. "O-O-O" therefore fails
    // against "O-O", since '-' follows, and matches on the next form.
    if (std::strncmp(text, form, n) == 0 && (text[n] == 0 || std::strchr("+#!?", text[n]))) return true;
  }
  return false;
}

}  // namespace

void SendPendingPongs() {
  if (!driver.pending_pongs[0]) return;
  EmitText(MessageAlways, "%s", driver.pending_pongs);
  // Emptied after sending, so that the same pongs do not go out twice.
  driver.pending_pongs[0] = 0;
}

int ProcessorCountForGreeting() { return thread_limit < 1 ? 1 : thread_limit; }

// Judges shape only, not legality. "e7e8=Q+" passes; "bench" consists wholly of permitted letters
// and is turned down only because it has no rank digit.
int LooksLikeMove(const char* text) {
  if (IsCastlingText(text)) return 1;
  size_t length = std::strlen(text);
  // The lower bound also keeps the empty string from strchr below, which would find the
  // terminating zero and accept it.
  if (length < 2 || length > 10) return 0;
  if (!std::strchr("abcdefghKQRBNP", text[0])) return 0;
  bool has_rank = false;
  for (const char* c = text; *c; ++c) {
    if (*c >= '1' && *c <= '8') has_rank = true;
    if (!std::strchr("abcdefghKQRBNPqrbnkx12345678=+#-:!?", *c)) return 0;
  }
  return has_rank ? 1 : 0;
}

void TellUserOfIllegalPosition() {
  if (search_modes.xboard_mode) EmitText(MessageAlways, "tellusererror Illegal position\n");
}
