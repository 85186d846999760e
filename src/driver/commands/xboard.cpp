// The protocol words of a graphical interface (also usable at the console): modes, features,
// pings, sides, take-backs, hints and thinking output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/draws.h"
#include "driver/game_reset.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/protocol.h"
#include "driver/startup.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "platform/descriptors.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/hash.h"
#include "search/records.h"
#include "search/search.h"

namespace {

// The kept move and line belong to the position before the change. With both cleared,
// ExpectedMoveText has to turn to the hash table instead of repeating an old answer.
void ForgetExpectedLine() {
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
}

// The named side is to move and the engine waits for its move.
CommandResult TakeSideToMove(SearchBlock* block, Color side) {
  if (SearchIsBusy()) return CommandNotNow;
  // A side in check cannot pass: the other side could take its king.
  if (game.side_to_move != side && IsInCheck(block, game.side_to_move)) {
    PrintDirect("ERROR.  %s is in check and cannot pass the move, ignored.\n",
                game.side_to_move == white ? "White" : "Black");
    return CommandDone;
  }
  ForgetExpectedLine();
  // RecordPassMove also flips the side to move. Two changes in a row cancel: with White to move,
  // "black" records a pass, and a following "white" finds that pass as the last half-move and
  // takes it back. Naming the side already to move records nothing.
  if (game.side_to_move != side) RecordPassMove();
  driver.force_mode = 0;
  return CommandDone;
}

// "force <move>" at the console: the last half-move is replaced by another of the same side.
CommandResult ReplaceLastMove(SearchBlock* block, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  force <move>\n");
    return CommandDone;
  }
  char typed[kWordRoom];
  std::snprintf(typed, sizeof typed, "%s", words[1]);
  ForgetExpectedLine();
  const int kept_number = game_progress.current_move_number;
  const Color kept_side = game.side_to_move;
  // The number of the half-move to be replaced. With White to move at 10 it is Black's move of
  // number 9; with Black to move at 10 it is White's move of number 10.
  const int last_number = kept_side == white ? kept_number - 1 : kept_number;
  // The side is flipped before the reset, so that the board is rebuilt with the side that made the
  // last move to move again. RunUndoCommand keeps the same order.
  game.side_to_move ^= 1;
  ResetToMoveNumber(block, last_number);
  const Color mover = game.side_to_move;
  MoveWord move = ParseMoveText(block, typed, 0, mover, 0, 0);
  if (move) {
    // The text is made before the move is applied, because move notation depends on the position
    // the move is played from.
    const char* text = FormatMoveText(block, move, 0, mover);
    if (input.command_source != kStandardInputDescriptor) PrintDirect("%s\n", text);
    if (game_history_stream) {
      // Each history record is nine characters and a newline, ten bytes in all, with White's
      // half-move before Black's. Black's move of number 9 lies at 10 * (2 * 8 + 1) = 170, so the
      // new text overwrites exactly the old record.
      std::fseek(game_history_stream, 10L * (2L * (last_number - 1) + (mover == white ? 0 : 1)), SEEK_SET);
      std::fprintf(game_history_stream, "%9s\n", text);
      std::fflush(game_history_stream);
    }
    ApplyGameMove(block, move, mover);
    prior_pv.pathl = 0;
    prior_pv.path_iteration = 0;
    // One half-move was taken back and one played, so the number and side are simply those from
    // before the command.
    game_progress.current_move_number = kept_number;
    game.side_to_move = kept_side;
    return CommandDone;
  }
  if (input.command_source == kStandardInputDescriptor) PrintDirect("illegal move.\n");
  // The game history still holds the move that was to be replaced: replaying it puts the
  // game back as it was.
  game_progress.current_move_number = kept_number;
  game.side_to_move = kept_side;
  ResetToMoveNumber(block, kept_number);
  return CommandDone;
}

// It serves as both the lower and the upper bound when the argument is read, so 7 is the only
// value accepted.
constexpr int kImplementedWild = 7;

// The feature lines "protover" sends, in order; "%s" is the version text.
constexpr const char* kFeatureLines[] = {
    "feature ping=1 setboard=1 san=1 time=1 draw=1\n",
    "feature sigint=0 sigterm=0 reuse=1 analyze=1\n",
    "feature myname=\"Morvik-%s\" name=1\n",
    "feature playother=1 colors=0\n",
    "feature variants=\"normal,nocastle\"\n",
    "feature done=1\n",
};

// 1 when name is one of the features the lines above offer.
bool OfferedFeature(const char* name) {
  const size_t length = std::strlen(name);
  // An empty name would match at every position, and the search would then step past the end of
  // the line.
  if (length == 0) return false;
  // A match counts only as a whole word: a space before it and '=' after it. For "name", the hit
  // inside "myname" fails because 'y' precedes it, and the search goes on to " name=1". A hit at
  // the start of a line is passed over, as it has no character before it.
  for (const char* line : kFeatureLines)
    for (const char* at = std::strstr(line, name); at; at = std::strstr(at + 1, name))
      if (at > line && at[-1] == ' ' && at[length] == '=') return true;
  return false;
}

// The text of the move the engine expects of the side to move, or nullptr when it knows none:
// while pondering the move it ponders on; when idle the move it kept from its last line, else
// the table's move for the position. The engine's own search and analysis know none.
const char* ExpectedMoveText(SearchBlock* block) {
  if (search_modes.analysis_mode && SearchIsBusy()) return nullptr;
  // Pondering is tested before the general busy test, so that a ponder search can still give its
  // hint. An empty text and the word "none" both mean that there is no move to show.
  if (search_modes.searching_ponder)
    return game_progress.hint_text[0] && std::strcmp(game_progress.hint_text, "none") != 0 ? game_progress.hint_text : nullptr;
  if (SearchIsBusy()) return nullptr;
  const Color side = game.side_to_move;
  // The kept move may date from another position, so it is used only if it can be played by the
  // side now to move.
  MoveWord expected = VerifyPvMove(block, 0, side, game.ponder_move) ? game.ponder_move : 0;
  if (!expected) {
    int alpha = -InfiniteScore;
    // The probe is made for the table move it leaves at ply 0; its return value is not used. A
    // hash entry can belong to a different position, so this move is verified as well before it is
    // shown.
    ProbeTranspositionTable(block, 0, 0, side, alpha, InfiniteScore);
    if (VerifyPvMove(block, 0, side, block->plies.table_move[0])) expected = block->plies.table_move[0];
  }
  return expected ? FormatMoveText(block, expected, 0, side) : nullptr;
}

}  // namespace

// The reply is fixed and carries no figures from a search. At the console the word counts as
// unknown.
CommandResult RunStatusDotCommand(SearchBlock*, int, const char* const*) {
  if (!search_modes.xboard_mode) return CommandNotRecognised;
  PrintDirect("stat01: 0 0 0 0 0\n");
  return CommandDone;
}

CommandResult RunAcceptedCommand(SearchBlock*, int, const char* const*) { return CommandDone; }

// An interface that knows nothing of a feature may say so; only a refused offer matters.
CommandResult RunRejectedCommand(SearchBlock*, int, const char* const* words) {
  if (OfferedFeature(words[1]))
    EmitText(MessageAlways, "ERROR.  feature %s rejected by xboard\n", words[1]);
  return CommandDone;
}

// Shared by words that need no action: in xboard mode they are swallowed silently, elsewhere they
// are reported as unknown.
CommandResult RunXboardOnlyCommand(SearchBlock*, int, const char* const*) {
  return search_modes.xboard_mode ? CommandDone : CommandNotRecognised;
}

CommandResult RunBookReplyCommand(SearchBlock*, int, const char* const*) {
  PrintDirect("\t%s\n\n", game.book_reply_text);
  return search_modes.xboard_mode ? CommandDone : CommandNotRecognised;
}

CommandResult RunWhiteCommand(SearchBlock* block, int, const char* const*) { return TakeSideToMove(block, white); }
CommandResult RunBlackCommand(SearchBlock* block, int, const char* const*) { return TakeSideToMove(block, black); }

// Refused during a search, whereas RunHardCommand sets its flag at any time.
CommandResult RunEasyCommand(SearchBlock*, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  search_modes.ponder_enabled = 0;
  EmitText(MessageGeneral, "pondering disabled.\n");
  return CommandDone;
}

CommandResult RunHardCommand(SearchBlock*, int, const char* const*) {
  search_modes.ponder_enabled = 1;
  EmitText(MessageGeneral, "pondering enabled.\n");
  return CommandDone;
}

// The word has two meanings. In xboard mode it stops the engine from playing on; at the console it
// replaces the last move. While a search runs, neither is done: the result asks for a stop and
// force_mode is still unchanged.
CommandResult RunForceCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandStopSearch;
  if (search_modes.xboard_mode) {
    driver.force_mode = 1;
    return CommandStopSearch;
  }
  return ReplaceLastMove(block, word_count, words);
}

CommandResult RunGoCommand(SearchBlock*, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  const char* mover_tag = game.side_to_move == white ? game_tags.white : game_tags.black;
  // After "go" the engine plays the side to move, so that side's tag must begin with the engine's
  // name. If White is to move and the tags read "Guest" and "Morvik", they are exchanged. Six
  // characters are compared, so a version may follow the name.
  if (std::strncmp(mover_tag, "Morvik", 6) != 0) {
    char kept[kTagRoom];
    std::memcpy(kept, game_tags.white, sizeof kept);
    std::memcpy(game_tags.white, game_tags.black, sizeof kept);
    std::memcpy(game_tags.black, kept, sizeof kept);
  }
  driver.force_mode = 0;
  return CommandMoveNow;
}

// Nothing is printed when no move is known.
CommandResult RunHintCommand(SearchBlock* block, int, const char* const*) {
  const char* hint = ExpectedMoveText(block);
  if (hint) PrintDirect("Hint: %s\n", hint);
  return CommandDone;
}

CommandResult RunNewCommand(SearchBlock*, int, const char* const*) {
  // Set before the busy test, so the request is on record even when the command returns early to
  // stop the search and leaves the reset undone.
  driver.new_game_requested = 1;
  if (SearchIsBusy()) return CommandStopSearch;
  // Idle workers end; the next search starts them again.
  EndWorkersForNewGame();
  ResetForNewGame(0);
  return CommandStopSearch;
}

CommandResult RunPingCommand(SearchBlock*, int, const char* const* words) {
  char argument[kCommandLineRoom];
  ArgumentTextOfLine(words[0], argument, sizeof argument);
  char pong[kPendingPongRoom];
  // Without an argument the format has no "%s", and the surplus argument is ignored, as printf
  // formats allow.
  std::snprintf(pong, sizeof pong, argument[0] ? "pong %s\n" : "pong\n", argument);
  // Owed pongs wait for the engine's move; one that finds no room is sent behind those owed.
  const size_t owed = std::strlen(driver.pending_pongs);
  // The strict comparison keeps a byte for the terminator: "pong 7\n" has 7 characters and needs 8
  // bytes behind those owed. During a ponder search the pong is not queued but sent at once.
  if (!search_modes.searching_ponder && owed + std::strlen(pong) < sizeof driver.pending_pongs) {
    std::memcpy(driver.pending_pongs + owed, pong, std::strlen(pong) + 1);
  } else {
    // The owed pongs go first, so the replies leave in the order in which the pings came.
    SendPendingPongs();
    EmitText(MessageAlways, "%s", pong);
  }
  return CommandDone;
}

// Leaves force mode without starting a move; RunGoCommand does the same but returns
// CommandMoveNow.
CommandResult RunPlayotherCommand(SearchBlock*, int, const char* const*) {
  driver.force_mode = 0;
  return CommandDone;
}

CommandResult RunPonderCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 2) {
    PrintDirect("usage:  ponder off|on|<move>\n");
    return CommandDone;
  }
  const char* word = words[1];
  // Words are compared before any move is parsed, so "on" and "off" are never taken as move text.
  if (std::strcmp(word, "on") == 0) return RunHardCommand(block, word_count, words);
  if (std::strcmp(word, "off") == 0) {
    search_modes.ponder_enabled = 0;
    EmitText(MessageGeneral, "pondering disabled.\n");
    return CommandDone;
  }
  char typed[kWordRoom];
  std::snprintf(typed, sizeof typed, "%s", words[1]);
  // ParseMoveText gives 0 for text that is no playable move, as ReplaceLastMove also relies on, so
  // a bad move clears the ponder move. The old line is dropped because it need not begin with the
  // move just named.
  game.ponder_move = ParseMoveText(block, typed, 0, game.side_to_move, 0, 0);
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  return CommandDone;
}

CommandResult RunPostCommand(SearchBlock*, int, const char* const*) {
  search_modes.post_enabled = 1;
  return CommandDone;
}

CommandResult RunNopostCommand(SearchBlock*, int, const char* const*) {
  search_modes.post_enabled = 0;
  return CommandDone;
}

CommandResult RunProtoverCommand(SearchBlock*, int, const char* const* words) {
  int64_t version = 0;
  if (!ReadBoundedInteger(words[1], 1, 3, &version)) {
    EmitText(MessageAlways, "ERROR, bogus xboard protocol version received.\n");
    return CommandDone;
  }
  // Version 1 of the protocol has no feature command, so nothing is sent and done_feature_sent
  // stays as it was.
  if (version == 1) return CommandDone;
  // Each line is used as a format with the version text as its argument. Lines without "%s" ignore
  // it, but a literal percent sign in the table would have to be doubled.
  for (const char* line : kFeatureLines) EmitText(MessageAlways, line, kVersionText);
  driver.done_feature_sent = 1;
  return CommandDone;
}

CommandResult RunUndoCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  // With White to move at number 1 there is no half-move to take back.
  if (game.side_to_move == white && game_progress.current_move_number == 1) return CommandDone;
  game.side_to_move ^= 1;
  // The number drops only when Black's move is undone: White to move at 12 becomes Black to move
  // at 11, and a second undo gives White to move at 11. Side and number must both be set before
  // the reset rebuilds the board from them.
  if (game.side_to_move == black) game_progress.current_move_number--;
  ResetToMoveNumber(block, game_progress.current_move_number);
  return CommandDone;
}

CommandResult RunRemoveCommand(SearchBlock* block, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  // Takes back a whole move, one half-move of each side, so the side to move stays: White to move
  // at 12 becomes White to move at 11.
  game_progress.current_move_number--;
  ResetToMoveNumber(block, game_progress.current_move_number);
  return CommandDone;
}

// The engine plays normal chess whatever variant is named, and waits for "go" to move.
CommandResult RunVariantCommand(SearchBlock*, int, const char* const*) {
  if (SearchIsBusy()) return CommandNotNow;
  PrintDirect("command=[%s]\n", input.command_line);
  return CommandDone;
}

CommandResult RunWildCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  wild <value>\n");
    return CommandDone;
  }
  int64_t variant = 0;
  if (ReadBoundedInteger(words[1], kImplementedWild, kImplementedWild, &variant)) {
    // The position is set by running a setboard line through the interpreter. It has the black
    // king on e8 with pawns on f7, g7 and h7 against the white king on d1 with pawns on a2, b2 and
    // c2, White to move. The command line is overwritten here, so the words must not be used
    // afterwards.
    std::snprintf(input.command_line, sizeof input.command_line, "setboard 4k/5ppp/////PPP/3K/ w");
    ExecuteCommand(block);
    return CommandDone;
  }
  PrintDirect("sorry, only wild7 implemented at present\n");
  return CommandDone;
}

CommandResult RunXboardCommand(SearchBlock*, int, const char* const*) {
  // A repeated "xboard" does nothing, so the greeting is sent once.
  if (search_modes.xboard_mode) return CommandDone;
  // An interface may interrupt an engine with SIGINT, whose default action would end the process.
  std::signal(SIGINT, SIG_IGN);
  search_modes.xboard_mode = true;
  // The mask keeps bit 6 and bits 8 to 11 and clears the others; a bit that was already off stays
  // off.
  verbosity_mask &= 0xF40;
  // Terminal colour sequences would end up inside the protocol lines.
  ansi_highlight = 0;
  PrintDirect("\n");
  PrintDirect("tellicsnoalias set 1 Morvik v%s (%d cpus)\n", kVersionText, ProcessorCountForGreeting());
  PrintDirect("tellicsnoalias kibitz Hello from Morvik v%s! (%d cpus)\n", kVersionText, ProcessorCountForGreeting());
  return CommandDone;
}

CommandResult RunQuestionCommand(SearchBlock*, int, const char* const*) { return CommandDone; }
