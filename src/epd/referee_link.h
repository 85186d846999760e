// The referee link: the engine as the slave of a referee program that runs games between two
// engines, exchanging EPD records one a line over two named pipes. The referee's commands come
// in the operation refcom, the engine's answers carry refreq.
#pragma once
#include <cstdint>

#include "epd/game.h"
#include "epd/record.h"

// RefereeCommand: index into kit_refcom_names.
enum RefereeCommand : int {
  kRefcomConclude, kRefcomDisconnect, kRefcomExecute, kRefcomFault, kRefcomInform, kRefcomRespond, kRefcomReset
};
// RefereeRequest: index into kit_refreq_names.
enum RefereeRequest : int { kRefreqFault, kRefreqReply, kRefreqSignOn, kRefreqSignOff };

// Handles one received record; returns the reply to send, or null. *flag: 1 go on, 0 the link fails.
using EPDRefereeHandler = EPDRecord* (*)(const EPDRecord* received, int16_t* flag);

// Runs the link over "<base>.pc0" (written) and "<base>.pc1" (read) until the referee
// disconnects (1) or the link fails (0): a pipe that does not open, a referee that has not
// opened its ends within a few seconds or closes its writer (also within a line), a line that
// is no EPD or names no known refcom, a reply that cannot be written, a handler fault.
int EPDRunRefereeLink(EPDRefereeHandler handler, const char* base_name);

// The RefereeCommand of the record's first refcom operand; -1 when there is none.
int EPDRefcomIndex(const EPDRecord* record);
int EPDRefcomFromName(const char* word);
const char* EPDRefcomName(int index);
const char* EPDReplyWord();
// The operands of the record's ptp operation in name-value pairs; pairs that name a roster
// tag set it, others are skipped.
void EPDCopyTagPairs(EPDGame* game, const EPDRecord* record);
// The termination that the game's Result tag names; another value leaves it as it is.
void EPDTerminationFromResult(EPDGame* game);
