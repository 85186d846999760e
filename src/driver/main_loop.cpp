/*
 * Plays the game: each pass of RunMainLoop takes one opponent's move or an order to move, and
 * normally answers it with the engine's move. RunInnerPasses ponders, reads lines and runs
 * commands until one of these arrives; PlayOpponentMove and PlayEngineMove then update history,
 * board, claims and clocks. The value of the position travels between them in move_value, which a
 * ponder search, a new search or a draw claim may set. History slots are written before the move
 * number steps on, since their place in the file depends on it.
 */
#include "driver/main_loop.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "book/book.h"
#include "driver/book_learning.h"
#include "driver/draws.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/ponder.h"
#include "driver/speech.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "driver/protocol.h"
#include "eval/personality.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "platform/descriptors.h"
#include "platform/platform.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/records.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/time.h"

namespace {

constexpr int kMatedValue = -(MateValue - 1);  // -32767: the side to move is mated
constexpr int kMatesValue = MateValue - 2;     // 32766: the move played mates

// The latest value for the engine's move. MakeDrawClaims overwrites it with a draw value, so
// whatever needs the search's own value has to read it before the claims are made.
int move_value = 0;
// Start of the current pass in centiseconds; the opponent's time is counted from here to
// line_received_at.
uint32_t loop_started_at = 0;

// Claims held back while deferring: each a claim sentence or an xboard result line.
struct HeldClaim {
  int is_result;
  char text[96];
};
int deferring_claims = 0;
// Four places are enough for one call of MakeDrawClaims: a fifty-move or repetition claim and a
// material claim, each with its result line.
HeldClaim held_claims[4];
int held_claim_count = 0;

void HoldClaim(int is_result, const char* text) {
  if (held_claim_count >= 4) return;
  HeldClaim& held = held_claims[held_claim_count++];
  held.is_result = is_result;
  std::snprintf(held.text, sizeof held.text, "%s", text);
}

const char* SideName(Color side) { return side == white ? "White" : "Black"; }

// A line under the prompt of side, written straight into the log.
void WriteLineIntoLog(Color side, const char* line) {
  if (!console_log_stream) return;
  std::fprintf(console_log_stream, "%s(%d): %s\n", SideName(side), game_progress.current_move_number, line);
  std::fflush(console_log_stream);
}

// Each slot is ten bytes, nine for the move and one for the newline, so a move played after a
// take-back overwrites the old one in place.
void WriteGameHistorySlot(SearchBlock* root, MoveWord move, Color side) {
  if (!game_history_stream) return;
  const char* text = FormatMoveText(root, move, 0, side);
  std::fseek(game_history_stream, GameHistoryOffset(game_progress.current_move_number, side), SEEK_SET);
  std::fprintf(game_history_stream, "%9s\n", text);
  std::fflush(game_history_stream);
}

void EmitClaim(const char* claim) {
  if (deferring_claims) return HoldClaim(0, claim);
  EmitText(MessageGeneral, "%s%s%s\n", HighlightOn(), claim, HighlightOff());
}

void EmitXboardResult(const char* result) {
  if (!search_modes.xboard_mode) return;
  if (deferring_claims) return HoldClaim(1, result);
  EmitText(MessageAlways, "%s\n", result);
}

int CountRepetitions(const SearchBlock* root, Color side) {
  int count = 0;
  for (int i = 0; i < root->repetition.repetition_count[side]; ++i)
    count += root->repetition.repetition_keys[side][i] == root->position.hash_key;
  return count;
}

}  // namespace

// Switching on empties the queue; switching off keeps it for EmitDeferredClaims.
void DeferDrawClaims(int on) {
  if (on) held_claim_count = 0;
  deferring_claims = on;
}

// Deferring must be off by now, or the two emitters would put the lines back into the queue.
void EmitDeferredClaims() {
  const int count = held_claim_count;
  held_claim_count = 0;
  for (int i = 0; i < count; ++i) {
    if (held_claims[i].is_result) EmitXboardResult(held_claims[i].text);
    else EmitClaim(held_claims[i].text);
  }
}

namespace {

// A claim is made once and not repeated on the moves after it.
bool FirstClaimOf(DrawClaimKind kind) {
  if (game.draw_claims_made & kind) return false;
  game.draw_claims_made |= kind;
  return true;
}

}  // namespace

// ply selects the fifty-move counter: 0 after a move made on the board, kScratchPly + 1 after one
// only tried. The position must already be the one after mover's move. Fifty moves and repetition
// exclude each other here, while the material claim is tested in either case.
void MakeDrawClaims(SearchBlock* root, int ply, Color mover, const char* suffix) {
  char claim[96];
  const int rule50 = root->plies.ply_state[ply].rule50_count;
  // An irreversible move ends what the fifty-move and repetition claims rested on.
  if (rule50 == 0) game.draw_claims_made &= ~(ClaimFiftyMoves | ClaimRepetition);
  // The counter runs in half-moves, so 100 of them are fifty moves by each side.
  if (rule50 > 99) {
    if (FirstClaimOf(ClaimFiftyMoves)) {
      std::snprintf(claim, sizeof claim, "I claim a draw by the 50 move rule%s.", suffix);
      EmitClaim(claim);
      EmitXboardResult("1/2-1/2 {Drawn by 50-move rule}");
    }
    // Set outside the first-claim test, so the value stays a draw on later moves although the
    // claim is not repeated.
    move_value = side_draw_value[mover];
  } else if (CountRepetitions(root, mover ^ 1) == 2) {
    if (FirstClaimOf(ClaimRepetition)) {
      std::snprintf(claim, sizeof claim, "I claim a draw by 3-fold repetition%s.", suffix);
      EmitClaim(claim);
      EmitXboardResult("1/2-1/2 {Drawn by 3-fold repetition}");
    }
    move_value = side_draw_value[mover];
  }
  // The order of the two tests matters: FirstClaimOf marks the claim as made, so it may run only
  // when the material does allow it.
  if (InsufficientMaterialClaim(root, mover) && FirstClaimOf(ClaimMaterial)) {
    std::snprintf(claim, sizeof claim, "I claim a draw due to insufficient material%s.", suffix);
    EmitClaim(claim);
    EmitXboardResult("1/2-1/2 {Insufficient material}");
  }
}

namespace {

// Compares the low 21 bits; a difference in the higher bits does not make two moves different.
bool SameMove(MoveWord a, MoveWord b) { return (a & 0x1FFFFF) == (b & 0x1FFFFF); }

// The opponent's move of side_to_move: game history, board, claims, clocks.
void PlayOpponentMove(SearchBlock* root, MoveWord move) {
  Color side = game.side_to_move;
  WriteGameHistorySlot(root, move, side);
  ApplyGameMove(root, move, side);
  game.moved_since_new_game = 1;
  game_progress.last_game_move = move;
  MakeDrawClaims(root, 0, side, "");
  game.side_to_move = side ^ 1;
  if (game.side_to_move == white) game_progress.current_move_number++;
  uint32_t opponent_time_used = line_received_at - loop_started_at;
  if (!driver.force_mode) EmitText(MessageTime, "              time used: %s\n", FormatTimeColumn(opponent_time_used));
  ChargeClock(static_cast<int>(opponent_time_used), 1);
  AuditOrExit(root, "Main(1)", move);
}

// Called when the search left an empty line. Only kMatedValue means checkmate; with any other
// value the side without a move is taken as stalemated.
void AnnounceNoMove(Color side) {
  game.game_ended = 1;
  if (move_value == kMatedValue) {
    EmitText(MessageAlways, side == white ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    std::snprintf(game.game_result, sizeof game.game_result, "%s", side == white ? "0-1" : "1-0");
    SpeakText(" Checkmate");
  } else if (search_modes.xboard_mode) {
    EmitText(MessageAlways, "1/2-1/2 {stalemate}\n");
  } else {
    EmitText(MessageGeneral, "%sstalemate\n", HighlightOn());
    SpeakText(" Stalemate");
    HighlightOff();
  }
}

void AnnounceMate(const SearchBlock* root, Color side) {
  // The upper bound leaves out 32766, a mate by the move itself, which PlayEngineMove reports as a
  // result. A value of 32764 gives (32768 - 32764) / 2, mate in 2.
  if (move_value >= MateThreshold + 1 && move_value <= MateValue - 3) {
    const int n = (MateValue - move_value) / 2;
    EmitText(MessageGeneral, "\nmate in %d moves.\n\n", n);
    PublishSearchInfo(ReportMate, side, 0, 0, n, root->stats.node_count, 0, "");
  } else if (move_value >= -(MateValue - 2) && move_value <= -(MateThreshold + 1)) {
    // -32765 gives 3 / 2, mated in 1. The count is published as a negative number to tell it from
    // a mate by the engine.
    const int n = (MateValue + move_value) / 2;
    EmitText(MessageGeneral, "\nmated in %d moves.\n\n", n);
    PublishSearchInfo(ReportMate, side, 0, 0, -n, root->stats.node_count, 0, "");
  }
}

// An xboard interface gets the bare "move" line, with the prompt form going to the log; a chess
// server gets the move after an asterisk; a console gets highlighting, alarm and speech as well.
void PrintEngineMove(Color side, const char* text) {
  if (search_modes.xboard_mode) {
    WriteLineIntoLog(side, text);
    PrintDirect("move %s\n", text);
  } else if (search_modes.ics_mode) {
    EmitText(MessageGeneral, "*%s\n", text);
  } else {
    EmitText(MessageGeneral, "\n");
    PrintDirect("%s", HighlightOn());
    if (alarm_char) PrintDirect("%c", alarm_char);
    SpeakText(text);
    EmitText(MessageGeneral, "%s(%d): %s ", SideName(side), game_progress.current_move_number, text);
    PrintDirect("%s", HighlightOff());
    EmitText(MessageGeneral, "\n");
  }
}

// Keeps the second move of the line as the move to ponder on when it is legal after the
// engine's move, and drops the two moves just played from the kept line.
void TakePonderMoveFromLine(SearchBlock* root, Color side) {
  // The line counts from 1: entry 1 is the engine's move and entry 2 the expected reply. The
  // engine's move must already be on the board, since the reply is checked against that position.
  const MoveWord expected = prior_pv.pathl > 1 ? prior_pv.line_moves[2] : 0;
  if (!VerifyPvMove(root, 0, side ^ 1, expected)) {
    prior_pv.pathl = 0;
    prior_pv.path_iteration = 0;
    game.ponder_move = 0;
    return;
  }
  game.ponder_move = expected;
  int length = prior_pv.pathl;
  // A line of five moves keeps its entries 3 to 5 as 1 to 3, and its length becomes 3.
  for (int i = 1; i <= length - 2; ++i) prior_pv.line_moves[i] = prior_pv.line_moves[i + 2];
  int shortened = length > 2 ? length - 2 : 0;
  // The result is kept in eight bits, so an iteration of 1 becomes 255 here; the limit to the
  // shortened length below brings it back into range.
  int iteration = static_cast<uint8_t>(prior_pv.path_iteration - 2);
  prior_pv.pathl = static_cast<uint8_t>(shortened);
  prior_pv.path_iteration = static_cast<uint8_t>(shortened == 0 ? 0 : (iteration < shortened ? iteration : shortened));
}

// The opponent's draw offer, answered after the engine's search from its value.
void AnswerDrawOffer() {
  if (!game.opponent_offered_draw) return;
  // Cleared at once, so that one offer gets one answer.
  game.opponent_offered_draw = 0;
  int threshold = draw_value;
  // Before move 40, or with acceptance switched off, only a clearly worse position is given up for
  // a draw: at move 30 a value of -250 declines and -310 passes this test.
  if (game_progress.current_move_number < 40 || !resign_draw.draw_acceptance_enabled) threshold = -300;
  // Without an increment the opponent must also have at least 1000 left on the clock, so an offer
  // made in time trouble is declined.
  const bool accept = move_value <= threshold && (time_control.move_increment != 0 || time_control.opponent_clock >= 1000);
  if (accept) {
    if (search_modes.xboard_mode) {
      EmitText(MessageAlways, "tellics draw\n");
    } else {
      EmitText(MessageGeneral, "Draw accepted.\n");
      if (alarm_char) PrintDirect("%c", alarm_char);
      SpeakText(" Drawaccept");
    }
    EmitText(MessageAlways, "1/2-1/2 {Draw agreed}\n");
    std::snprintf(game.game_result, sizeof game.game_result, "1/2-1/2");
  } else if (search_modes.xboard_mode) {
    EmitText(MessageAlways, "tellics decline\n");
    EmitText(MessageGeneral, "Decline\n");
  } else {
    EmitText(MessageAlways, "Draw declined.\n");
  }
}

// The search for the engine's move of side; false when a line that needs the engine idle
// stopped it, the line then waiting in command_line.
bool SearchEngineMove(SearchBlock* root, Color side, bool ponder_search_stands) {
  // Stays set when the search succeeds; PlayEngineMove clears it once the draw offer has been
  // answered.
  search_modes.searching_own_move = 1;
  // A ponder search that stands has already filled the line and move_value, so nothing is reset or
  // searched again.
  if (!ponder_search_stands) {
    std::snprintf(last_pv_text, sizeof last_pv_text, "n/a");
    prior_pv.pathl = 0;
    prior_pv.path_iteration = 0;
    game.display_position = root->position;
    root->plies.ply_state[1] = root->plies.ply_state[0];
    driver.search_input_state = InputNone;
    BoundInputPollInterval();
    move_value = RunIterations(side, kSearchForMove, false);
  }
  if (driver.search_input_state == InputLineWaiting) {
    search_modes.searching_own_move = 0;
    return false;
  }
  return true;
}

// The engine's move for side_to_move. A line that stopped the search ("force", "new", the end
// of input) runs instead of the move; the engine searches again unless it took the engine out
// of the game.
void PlayEngineMove(SearchBlock* root, int ponder_result, MoveWord opponent_move) {
  Color side = game.side_to_move;
  game.engine_plays_white = side;
  bool stands = ponder_result == PonderHit;
  // A ponder search that ended by itself is of use only if the opponent then played the move it
  // assumed.
  if (ponder_result == PonderFinished && opponent_move && SameMove(opponent_move, game.ponder_move)) {
    stands = true;
    if (!game_progress.book_move_chosen) game_progress.predicted_moves++;
    // The search ended before the opponent moved: it cost the engine's clock nothing.
    thinking_started_at = thinking_ended_at = line_received_at;
  }
  game.ponder_move = 0;
  // Each turn runs the line that stopped the search. The ponder result is given up after the first
  // one, because the command may have changed what it rested on.
  while (!SearchEngineMove(root, side, stands)) {
    stands = false;
    // Read before ExecuteCommand, so that a request for a new game still counts if the command
    // changes the flag.
    const bool leaves_game = driver.new_game_requested != 0;
    driver.search_input_state = InputNone;
    ExecuteCommand(root);
    if (leaves_game || driver.force_mode || driver.new_game_requested || game.side_to_move != side) return;
  }

  // The offer is answered, and the search value recorded below, before the draw claims can replace
  // move_value.
  AnswerDrawOffer();
  prior_pv = root->lines.variations[0];
  game_progress.recent_search_value = move_value;
  if (std::abs(move_value) > MateThreshold) game_progress.last_mate_value = move_value;
  search_modes.searching_own_move = 0;

  MoveWord move = 0;
  if (prior_pv.pathl == 0) {
    AnnounceNoMove(side);
  } else {
    AnnounceMate(root, side);
    move = prior_pv.line_moves[1];

    // The claims are judged on the position after the move, so they follow its line.
    DeferDrawClaims(1);
    // The move is tried on the board for the claims and then taken back, because the move text and
    // the history slot below still need the position before it.
    MakeScratchMove(root, 0, move, side);
    MakeDrawClaims(root, kScratchPly + 1, side, " after my move");
    RetractScratchMove(root, move, side);
    DeferDrawClaims(0);

    // If a claim was found above, this sees the draw value instead of the search's.
    WeighDrawOfferAndResignation(root, move_value);

    char text[16];
    std::snprintf(text, sizeof text, "%s", FormatMoveText(root, move, 0, side));
    PrintEngineMove(side, text);
    EmitDeferredClaims();
    if (move_value == kMatesValue) {
      EmitText(MessageAlways, side == white ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
      std::snprintf(game.game_result, sizeof game.game_result, "%s", side == white ? "1-0" : "0-1");
    }
    const uint32_t engine_time_used = thinking_ended_at - thinking_started_at;
    EmitText(MessageTime, "              time used: %s\n", FormatTimeColumn(engine_time_used));
    ChargeClock(static_cast<int>(engine_time_used), 0);

    WriteGameHistorySlot(root, move, side);
    // Stored after the claims for this move, so InsufficientMaterialClaim compared the value of
    // the engine's previous move there and will use this one after the opponent's reply.
    game.engine_move_value = move_value;
    ApplyGameMove(root, move, side);
    game.moved_since_new_game = 1;
    if (move_budget.target_time > 300 && console_log_stream) DrawBoard(console_log_stream, root->position);
    // Follows ApplyGameMove, since the expected reply is only legal on the new board.
    TakePonderMoveFromLine(root, side);
  }

  // A mated engine has no move, and the move stays with it: passed on, it would give the winner
  // a move beside a king in check, which a search or a typed move would take.
  const bool mated = move == 0 && move_value == kMatedValue;
  if (!mated) {
    game.side_to_move = side ^ 1;
    if (DetectMateOrStalemate(root, game.side_to_move) == 1) EmitText(MessageAlways, "1/2-1/2 {stalemate}\n");
  }
  // A book move counts as predicted and restarts the count of moves since the book. The reply is
  // formatted for the side that is now to move, the opponent.
  if (game_progress.book_move_chosen) {
    game_progress.engine_moves_since_book = 0;
    game_progress.predicted_moves++;
    if (game.ponder_move)
      std::snprintf(game.book_reply_text, sizeof game.book_reply_text, "%s",
                    FormatMoveText(root, game.ponder_move, 0, game.side_to_move));
  } else {
    game_progress.engine_moves_since_book++;
  }
  if (!mated && game.side_to_move == white) game_progress.current_move_number++;
  AuditOrExit(root, "Main(2)", move);
  if (kibitz_level) {
    // Without a finished iteration there is no depth or time to report, so only the text of the
    // line is sent.
    if (iterate.best_move_iteration)
      PublishSearchInfo(ReportMoveSummary, side, iterate.best_move_iteration,
                        move_budget.search_checked_at - move_budget.search_started_at, move_value, root->stats.node_count,
                        static_cast<int>(root->stats.tb_hit_count), last_pv_text);
    else
      PublishSearchInfo(ReportPlainText, side, 0, 0, 0, 0, 0, last_pv_text);
  }
  LearnAfterEngineMove(move_value);
  // This overwrites the command line and its words, so it comes after everything else in the move.
  if (tournament_mode) {
    std::snprintf(input.command_line, sizeof input.command_line, "clock");
    ExecuteCommand(root);
    EmitText(MessageGeneral, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

// Reads the next line into command_line after the prompt; at the end of standard input the
// program ends as "end" ends it.
void ReadLine() {
  if (!search_modes.xboard_mode && !search_modes.ics_mode)
    PrintDirect("%s(%d): ", SideName(game.side_to_move), game_progress.current_move_number);
  for (;;) {
    input.command_line[0] = 0;
    // Noted before the read, because reaching the end of a file switches the source to standard
    // input. Compared afterwards, the end of a file would look like the end of all input and close
    // the program.
    int source = input.command_source;
    bool ended = TakeInputLine(1, input.command_line) != 1;
    // The end of an "input" file hands reading back to standard input.
    if (ended && source != kStandardInputDescriptor) continue;
    WriteLineIntoLog(game.side_to_move, input.command_line);
    if (ended) {
      SearchBlock* root = RootBlock();
      std::snprintf(input.command_line, sizeof input.command_line, "end");
      ExecuteCommand(root);
    }
    return;
  }
}

// A line that is no command, read as the opponent's move; 0 when it is none (reported).
MoveWord ReadOpponentMove(SearchBlock* root) {
  // Splits again without "=" and "/", which ExecuteCommand treats as delimiters: "e8=Q" has to
  // reach the move parser in one word.
  SplitLine(input.command_line, input.words, " \t;");
  if (search_modes.xboard_mode && !LooksLikeMove(input.words[0])) {
    EmitText(MessageAlways, "Error (unknown command): %s\n", input.words[0]);
    return 0;
  }
  return ParseMoveText(root, input.words[0], 0, game.side_to_move, 0, 0);
}

// Inner passes until the opponent has moved or a command makes the engine move; then the
// engine's move unless force mode holds.
void RunInnerPasses(SearchBlock* root) {
  int ponder_result = PonderSkipped;
  for (;;) {
    SendPendingPongs();
    game.display_position = root->position;
    bool line_waiting = false;
    if (ponder_result == PonderFinished) {
      move_value = ponder_search_value;
    } else if (!(game_progress.current_move_number == 1 && game.side_to_move == white)) {
      ponder_result = ThinkOnOpponentTime(game.side_to_move);
      if (ponder_result == PonderHit) {
        // Taken over before PlayOpponentMove, whose claims may still turn it into a draw value.
        move_value = iterate.settled_value;
        const MoveWord move = game.ponder_move;
        PlayOpponentMove(root, move);
        if (driver.force_mode) return;
        PlayEngineMove(root, PonderHit, move);
        return;
      }
      if (ponder_result == PonderFinished) move_value = ponder_search_value;
      line_waiting = ponder_result == PonderInterrupted;
    }
    // An interrupted ponder has left its line in command_line, and reading another would overwrite
    // it.
    if (!line_waiting) ReadLine();
    line_received_at = GetCentiseconds();
    const CommandResult result = ExecuteCommand(root);
    // Commands are tried first; only a line that none of them recognises is read as a move.
    if (result == CommandNotRecognised) {
      const MoveWord move = ReadOpponentMove(root);
      if (!move) {
        // A rejected move does not spoil a finished ponder search; any other result is dropped,
        // and the next pass may ponder anew.
        if (ponder_result != PonderFinished) ponder_result = PonderSkipped;
        continue;
      }
      prior_pv.line_moves[1] = 0;
      PlayOpponentMove(root, move);
      if (driver.force_mode) return;
      PlayEngineMove(root, ponder_result, move);
      return;
    }
    driver.search_input_state = InputNone;
    // No opponent's move came with this order, so the engine searches afresh and no ponder result
    // is passed on.
    if (result == CommandMoveNow) {
      root->plies.ply_state[1] = root->plies.ply_state[0];
      AuditOrExit(root, "Main(1)", 0);
      if (driver.force_mode) return;
      PlayEngineMove(root, PonderSkipped, 0);
      return;
    }
    // A finished ponder search outlives ordinary commands, but not one that returns
    // CommandStopSearch.
    if (result == CommandStopSearch || ponder_result != PonderFinished) ponder_result = PonderSkipped;
  }
}

}  // namespace

// Play does not go on from a position that fails its audit; the program ends with status 1.
void AuditOrExit(SearchBlock* root, const char* label, MoveWord move) {
  if (!AuditPosition(root, label, move)) ExitProgram(1);
}

// White's first move is at 0 and Black's at 10; Black's third is at 10 * (2 * 2 + 1) = 50. The
// factor must match the slot width written by WriteGameHistorySlot.
long GameHistoryOffset(int move_number, Color side) {
  return 10L * (2L * (move_number - 1) + (side == white ? 0 : 1));
}

// Needs a board without pawns and a last engine value equal to the draw value. Both totals below 5
// are enough; a total of 5 or above 6 on either side rules the claim out. Totals of 6 and 3 pass
// only if the side with 6 has no bishop and the material evaluation favours it.
int InsufficientMaterialClaim(const SearchBlock* root, Color mover) {
  const Position& p = root->position;
  if (p.material_counts[white][pawn] || p.material_counts[black][pawn]) return 0;
  if (game.engine_move_value != side_draw_value[mover]) return 0;
  int w = p.material_counts[white][0];
  int b = p.material_counts[black][0];
  if (w < 5 && b < 5) return 1;
  if (w == 5 || w > 6 || b == 5 || b > 6) return 0;
  return (w == 6 && p.material_counts[white][bishop] == 0 && p.material_evaluation > 0) ||
         (b == 6 && p.material_counts[black][bishop] == 0 && p.material_evaluation < 0);
}

// Does not return; the program ends from within a command or a failed audit. A requested new game
// is set up between passes, and the opponent's time starts after that reset, so the reset is not
// charged to the clock.
void RunMainLoop(SearchBlock* root) {
  for (;;) {
    if (driver.new_game_requested) ResetForNewGame(0);
    loop_started_at = GetCentiseconds();
    driver.search_input_state = InputNone;
    game.display_position = root->position;
    if (search_modes.xboard_mode && !driver.done_feature_sent) {
      driver.done_feature_sent = 1;
      EmitText(MessageAlways, "feature done=1\n");
    }
    RunInnerPasses(root);
  }
}
