/*
 * Runs two interactive modes on the root block: analysis of the current position and editing of
 * the board. Analysis alternates between a search and one input line, which is tried as "exit",
 * "back", a general command and at last a move; then the search starts again on whatever position
 * resulted. Editing changes only the board array line by line, and on leaving it the castling
 * rights and the rest of the state are derived and the position checked. Both modes read into the
 * shared input record, and search_input_state tells analysis whether the search has already taken
 * a line.
 */
#include "driver/analysis.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/draws.h"
#include "driver/game_reset.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/main_loop.h"
#include "driver/protocol.h"
#include "driver/speech.h"
#include "notation/arguments.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "platform/descriptors.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/time.h"

namespace {

const char* SideName(Color side) { return side == white ? "White" : "Black"; }

void PromptForAnalysis() {
  if (search_modes.xboard_mode) return;
  PrintDirect("analyze.%s(%d): ", SideName(game.side_to_move), game_progress.current_move_number);
}

// Searches the root for the side to move, flagged as pondering. The previous variation is emptied
// first, so the search does not start from a line that belonged to another position, and ply 1
// gets the root's state because the search begins there.
void SearchForAnalysis(SearchBlock* root) {
  search_modes.searching_ponder = 1;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  driver.search_input_state = InputNone;
  root->plies.ply_state[1] = root->plies.ply_state[0];
  BoundInputPollInterval();
  RunIterations(game.side_to_move, kSearchForMove, false);
  search_modes.searching_ponder = 0;
  if (game_progress.book_move_chosen) game_progress.engine_moves_since_book = 0;
}

// "back [n]": n half-moves taken back (one without a number, none for a word that is no
// number); more than the game holds go back to its start.
void TakeBackForAnalysis(SearchBlock* root, int count) {
  int n = 1;
  if (count >= 2 && !ReadIntegerArgumentOrZero(input.words[1], INT32_MIN, INT32_MAX, "usage:  back [<n>]\n", &n))
    return;
  // Half-moves already played: at move 10 with Black to move, 2 * 9 + 1 = 19. A negative n passes
  // this cap, but the loop below then does nothing.
  const int played = 2 * (game_progress.current_move_number - 1) + (game.side_to_move == black ? 1 : 0);
  if (n > played) n = played;
  for (int i = 0; i < n; ++i) {
    game.side_to_move ^= 1;
    // The number drops only when the turn goes back to Black. Three half-moves back from Black's
    // move 10 give White 10, Black 9, White 9.
    if (game.side_to_move == black) game_progress.current_move_number--;
  }
  if (game_progress.current_move_number == 0) {
    game_progress.current_move_number = 1;
    game.side_to_move = white;
  }
  ResetToMoveNumber(root, game_progress.current_move_number);
  game.display_position = root->position;
}

void PlayAnalysisMove(SearchBlock* root, MoveWord move) {
  const Color side = game.side_to_move;
  char text[kMoveTextLimit + 1];
  // The text is made while the root still holds the position before the move; ApplyGameMove below
  // changes it.
  std::snprintf(text, sizeof text, "%s", FormatMoveText(root, move, 0, side));
  if (game_history_stream) {
    // Each half-move has its own place in the history file, so a move played after "back"
    // overwrites the one taken back.
    std::fseek(game_history_stream, GameHistoryOffset(game_progress.current_move_number, side), SEEK_SET);
    std::fprintf(game_history_stream, "%9s\n", text);
    std::fflush(game_history_stream);
  }
  EmitText(MessageGeneral, "%s(%d): ", SideName(side), game_progress.current_move_number);
  EmitText(MessageGeneral, "%s\n", text);
  SpeakText(text);
  ApplyGameMove(root, move, side);
  game.display_position = root->position;
  game_progress.last_mate_value = 0;
  if (console_log_stream) DrawBoard(console_log_stream, root->position);
  game.side_to_move ^= 1;
  if (game.side_to_move == white) game_progress.current_move_number++;
}

// The next line to handle in command_line with its words; 0 at the end of input.
int NextAnalysisLine() {
  // The search has already put a line into command_line; reading another here would lose it. This
  // line may hold no words, which the caller checks for.
  if (driver.search_input_state != InputNone) {
    input.word_count = SplitLine(input.command_line, input.words, " \t;");
    return 1;
  }
  for (;;) {
    if (TakeInputLine(1, input.command_line) != 1) return 0;
    input.word_count = SplitLine(input.command_line, input.words, " \t;");
    EmitText(MessageGeneral, "%s\n", input.command_line);
    // An empty line changes nothing; the time messages of an interface are no moves.
    if (input.word_count == 0 || std::strstr(input.words[0], "timeleft")) {
      PromptForAnalysis();
      continue;
    }
    return 1;
  }
}

// Castling rights of a freshly edited board: from where the kings and rooks stand, unless the
// four outer ranks are full but not in the initial arrangement.
void DeriveCastlingRights(SearchBlock* root) {
  const PieceCode* board = root->position.board;
  // White's back rank from file a to file h; Black's has the same men with negative codes.
  static const PieceCode kBackRank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
  bool full = true, initial = true;
  for (int file = 0; file < 8; ++file) {
    for (int rank : {0, 1, 6, 7})
      if (board[8 * rank + file] == 0) full = false;
    if (board[file] != kBackRank[file] || board[56 + file] != -kBackRank[file]) initial = false;
  }
  PlyState& state = root->plies.ply_state[0];
  state.castle_status[white] = state.castle_status[black] = 0;
  // A full but shuffled set-up, such as b1 and c1 exchanged with no outer square empty, gets no
  // rights even with king and rooks at home. With any outer square empty, the squares of king and
  // rooks alone decide.
  if (full && !initial) return;
  // Bit 0 stands for the h-file rook and bit 1 for the a-file rook: both at home give 3, only the
  // one on a1 gives 2.
  if (board[E1] == king) state.castle_status[white] = static_cast<int8_t>((board[H1] == rook ? 1 : 0) | (board[A1] == rook ? 2 : 0));
  if (board[E8] == -king)
    state.castle_status[black] = static_cast<int8_t>((board[H8] == -rook ? 1 : 0) | (board[A8] == -rook ? 2 : 0));
}

// Turns the edited board into a playable game position. The side to move is not part of the edit,
// so legality is judged for the side that had the move before. An illegal board is replaced by the
// start position, and the resets at the end are then skipped.
void FinishBoardEdit(SearchBlock* root) {
  root->plies.ply_state[0].enpassant_target = 0;
  DeriveCastlingRights(root);
  // The edit wrote only the board array, so the position is rebuilt before its legality is
  // checked.
  RebuildPosition(root);
  char faults[kFenMessageRoom] = "";
  if (CheckSetupLegality(root->position, game.side_to_move, faults, sizeof faults)) {
    EmitText(MessageAlways, "%s", faults);
    LoadStartPosition(root);
    EmitText(MessageAlways, "Illegal position, using normal initial chess position\n");
    TellUserOfIllegalPosition();
    return;
  }
  if (console_log_stream) DrawBoard(console_log_stream, root->position);
  game_progress.current_move_number = 1;
  root->repetition.repetition_count[black] = root->repetition.repetition_count[white] = 0;
  root->plies.ply_state[0].rule50_count = 0;
  game_progress.engine_moves_since_book = 0;
}

// The square of the two characters at text: -1 unless they name one of a1..h8.
int EditSquare(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  // Squares run from a1 = 0 to h8 = 63: e4 gives 4 + 8 * 3 = 28.
  return (text[0] - 'a') + 8 * (text[1] - '1');
}

void PlaceEditedMan(SearchBlock* root, const char* word, int kind, const char* square_text, Color colour) {
  const int square = EditSquare(square_text);
  if (square < 0) {
    PrintDirect("unrecognized square %s\n", word);
    return;
  }
  // Black men are stored as negative codes; kind 0 empties the square whichever colour is set.
  root->position.board[square] = static_cast<PieceCode>(colour == white ? kind : -kind);
}

}  // namespace

// Each way out of the loop, "exit" or the end of input, leads to the lines after it, which end the
// mode and put back the swindle setting saved here. A new way out has to pass through them too.
void RunAnalysisMode() {
  SearchBlock* root = RootBlock();
  search_modes.analysis_mode = 1;
  const int kept_swindle = search_limits.swindle_enabled;
  search_limits.swindle_enabled = 0;
  game.ponder_move = 0;
  if (!search_modes.xboard_mode) verbosity_mask |= MessageTime | MessageChanges | MessageVariation;
  PrintDirect("Analyze Mode: type \"exit\" to terminate.\n");
  // False only for the pass after a line without words, so that such a line waits for more input
  // instead of starting the search over.
  bool search = true;
  for (;;) {
    if (search) SearchForAnalysis(root);
    search = true;
    // The mode reads the lines now, so it answers the pings the main loop would have.
    SendPendingPongs();
    PromptForAnalysis();
    if (!NextAnalysisLine()) break;
    // Marks the line as used. After a line without words no search runs to clear this state, and
    // NextAnalysisLine would hand out the same line again.
    driver.search_input_state = InputNone;
    const char* first = input.words[0];
    if (input.word_count == 0) {
      search = false;
      continue;
    }
    if (std::strcmp(first, "exit") == 0) break;
    if (MatchCommandWord("back", first)) {
      TakeBackForAnalysis(root, input.word_count);
      continue;
    }
    char line[kCommandLineRoom];
    // Kept because ExecuteCommand works on the shared input; if it does not know the command, the
    // line is split afresh from this copy and read as a move.
    std::snprintf(line, sizeof line, "%s", input.command_line);
    if (ExecuteCommand(root) != CommandNotRecognised) {
      game.display_position = root->position;
      continue;
    }
    SplitLine(line, input.words, " \t;");
    char word[kWordRoom];
    std::snprintf(word, sizeof word, "%s", input.words[0]);
    // Under an interface, a word that does not even look like a move is answered as an unknown
    // command, and not passed on to the move reader.
    if (search_modes.xboard_mode && !LooksLikeMove(word)) {
      PrintDirect("Error (unknown command): %s\n", word);
      game.display_position = root->position;
      continue;
    }
    // An interface is told in the move reader's own words, as outside analysis.
    MoveWord move = ParseMoveText(root, word, 0, game.side_to_move, search_modes.xboard_mode ? 0 : 1, 0);
    if (!move) {
      if (!search_modes.xboard_mode) PrintDirect("illegal move: %s\n", line);
      game.display_position = root->position;
      continue;
    }
    PlayAnalysisMove(root, move);
  }
  search_modes.analysis_mode = 0;
  PrintDirect("analyze complete.\n");
  search_modes.searching_ponder = 0;
  search_limits.swindle_enabled = kept_swindle;
}

// Reads edit lines until "end", "." or the end of input, each of which leads to FinishBoardEdit.
// The colour starts as white and holds for the men placed until a line changes it.
void RunBoardEditMode() {
  SearchBlock* root = RootBlock();
  Color colour = white;
  for (;;) {
    if (input.command_source == kStandardInputDescriptor && !search_modes.xboard_mode)
      PrintDirect("edit(%s): ", colour == white ? "white" : "black");
    if (TakeInputLine(1, input.command_line) != 1) break;
    const int count = SplitLine(input.command_line, input.words, " \t;");
    if (count == 0) continue;
    const char* w = input.words[0];
    if (search_modes.xboard_mode) EmitText(MessageGeneral, "edit.command:%s\n", w);
    const size_t length = std::strlen(w);
    // Whole words are compared before the lengths are looked at, because "end" is as long as a
    // piece letter with its square.
    if (std::strcmp(w, "white") == 0) {
      colour = white;
    } else if (std::strcmp(w, "black") == 0) {
      colour = black;
    } else if (std::strcmp(w, "#") == 0) {
      std::memset(root->position.board, 0, sizeof root->position.board);
    } else if (std::strcmp(w, "c") == 0) {
      colour ^= 1;
    } else if (std::strcmp(w, "end") == 0 || std::strcmp(w, ".") == 0) {
      break;
    } else if (std::strcmp(w, "d") == 0) {
      const Position copy = root->position;
      DrawBoard(stdout, copy);
      std::fflush(stdout);
    } else if (length == 3) {
      // Each kind has two neighbouring letters, so half the index is the kind: 'n' at 5 gives 2,
      // and 'x' at 0 gives 0, an empty square. The case of the letter does not choose the colour.
      static const char kLetters[] = "xXPpNnBbRrQqKk";
      const char* found = std::strchr(kLetters, w[0]);
      if (found) PlaceEditedMan(root, w, static_cast<int>(found - kLetters) / 2, w + 1, colour);
    } else if (length == 2) {
      // A bare square such as "e4" places a pawn, so the word itself serves as the square text.
      PlaceEditedMan(root, w, pawn, w, colour);
    } else {
      PrintDirect("unrecognized piece %s\n", w);
    }
  }
  FinishBoardEdit(root);
}
