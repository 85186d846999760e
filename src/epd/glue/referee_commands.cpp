// "epdcomm": the engine as the slave of the Duplex referee, and the handler of its commands.
#include <cstdio>

#include "epd/game.h"
#include "epd/glue/bridge.h"
#include "epd/glue/command_layer.h"
#include "epd/glue/handlers.h"
#include "epd/glue/referee_handler.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/referee_link.h"
#include "epd/san.h"
#include "epd/services.h"
#include "epd/tables.h"
#include "platform/files.h"
#include "platform/link_pipes.h"

namespace {

constexpr int kFileNameRoom = 64;

// The move of the record's sm in both the engine and the kit, played in both; false (nothing
// changed) when sm is missing or either side does not read it as the same legal move.
bool PlayRefereeMove(const EPDRecord* record) {
  const EPDOperation* sm = EPDFindOperationByCode(record, kOpSm);
  const char* text = sm && sm->first_operand ? sm->first_operand->text : nullptr;
  if (!text) return false;
  const MoveWord engine_move = EngineMoveOfText(text);
  if (!engine_move) return false;
  EPDBuildMoveList();
  const EPDMove* kit_move = EPDMatchSAN(text);
  if (!kit_move || !EngineMoveIsKitMove(engine_move, kit_move)) return false;
  char san[kSANBufferBytes];
  EPDSpellSAN(kit_move, san);
  PlayEngineGameMove(engine_move, san);
  EPDRecordPlayedMove(current_epd_game, kit_move);
  EPDExecuteUpdate(kit_move);
  EPDForgetHistory();
  return true;
}

// The engine's answer to respond: its move played in both, the reply record; null when the
// engine's move is none or not the kit's.
EPDRecord* PlayEngineReply() {
  EPDBuildMoveList();
  EPDRecord* reply = EPDPositionToRecord();
  EPDPutSymbolOperation(reply, kOpRefreq, EPDReplyWord());
  if (EPDMoveCount() == 0) return reply;
  const MoveWord engine_move = FindEngineMove();
  const EPDMove* kit_move = engine_move ? KitMoveOfEngineMove(engine_move) : nullptr;
  if (!kit_move) {
    EPDFreeRecord(reply);
    return nullptr;
  }
  char san[kSANBufferBytes];
  EPDSpellSAN(kit_move, san);
  PlayEngineGameMove(engine_move, san);
  EPDPutSymbolOperation(reply, kOpSm, san);
  EPDRecordPlayedMove(current_epd_game, kit_move);
  EPDExecuteUpdate(kit_move);
  EPDForgetHistory();
  return reply;
}

bool AppendGameToResults() {
  FILE* results = OpenFileWithoutWaiting(RefereeResultsName(), "a");
  if (!results) return false;
  char* text = EPDFormatGame(current_epd_game);
  bool written = std::fputs(text, results) >= 0;
  written = std::fclose(results) == 0 && written;
  EPDFreeIfSet(text);
  return written;
}

void StartRefereeGame() {
  EPDResetPosition();
  StartEngineRefereeGame();
  EndRefereeGame();
  ExchangeGameHistoryStream(OpenFileWithoutWaiting(RefereeHistoryName(), "w+"));
  current_epd_game = EPDNewGame();
}

const char* ProcessFileName(char* room, const char* format) {
  std::snprintf(room, kFileNameRoom, format, CurrentProcessId());
  return room;
}

}  // namespace

const char* RefereeResultsName() {
  static char name[kFileNameRoom];
  return ProcessFileName(name, "c%05ld.pgn");
}

const char* RefereeHistoryName() {
  static char name[kFileNameRoom];
  return ProcessFileName(name, "h%05ld.pml");
}

void EndRefereeGame() {
  if (FILE* history = ExchangeGameHistoryStream(nullptr)) {
    std::fclose(history);
    std::remove(RefereeHistoryName());
  }
  EPDDropGame(current_epd_game);
  current_epd_game = nullptr;
}

EPDRecord* EPDCommHandler(const EPDRecord* received, int16_t* flag) {
  *flag = 1;
  const int command = EPDRefcomIndex(received);
  // Every command but these needs the game that reset opens.
  if (!current_epd_game && command != kRefcomReset && command != kRefcomDisconnect && command != kRefcomFault) {
    *flag = 0;
    return nullptr;
  }
  EPDRecord* reply = nullptr;
  switch (command) {
    case kRefcomConclude:
      if (!AppendGameToResults()) *flag = 0;
      EndRefereeGame();
      break;
    case kRefcomDisconnect:
      EndRefereeGame();
      break;
    case kRefcomExecute:
      if (!PlayRefereeMove(received)) *flag = 0;
      break;
    case kRefcomFault:
      GluePrintLine("EPDCommHandler: refcom fault");
      *flag = 0;
      break;
    case kRefcomInform:
      EPDCopyTagPairs(current_epd_game, received);
      EPDTerminationFromResult(current_epd_game);
      break;
    case kRefcomRespond:
      if (EPDFindOperationByCode(received, kOpSm) && !PlayRefereeMove(received)) {
        *flag = 0;
        break;
      }
      reply = PlayEngineReply();
      if (!reply) *flag = 0;
      break;
    case kRefcomReset:
      StartRefereeGame();
      break;
    default:
      *flag = 0;
      break;
  }
  if (!*flag) EPDRelease(reply);
  return reply;
}

int HandleEpdcomm() {
  if (!GlueParameterCountIs(1)) return 0;
  FILE* kept_history = ExchangeGameHistoryStream(nullptr);
  EPDGame* kept_game = current_epd_game;
  current_epd_game = nullptr;
  GluePrintLine("Duplex slave mode begin");
  std::fflush(stdout);
  // Nothing is read from standard input while the referee drives the engine.
  const bool polled = SetSearchInputPolling(false);
  const int ok = EPDRunRefereeLink(EPDCommHandler, GetGlueToken(1));
  SetSearchInputPolling(polled);
  GluePrintLine("Duplex slave mode end");
  EndRefereeGame();
  current_epd_game = kept_game;
  ExchangeGameHistoryStream(kept_history);
  return ok;
}
