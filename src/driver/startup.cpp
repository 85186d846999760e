/*
 * Brings the process from its arguments to a board ready for play, and sets up later games.
 * RunStartup runs the argument and rc lines in two passes with PrepareEngine between them: it
 * opens the book in a directory that pass 1 may have named, and the other lines then run on an
 * initialised board. Option lines reach ExecuteCommand through the shared input.command_line.
 * After them ResetForNewGame(1) records the settings that ResetForNewGame(0) puts back for a new
 * game.
 */
#include "driver/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/book_files.h"
#include "book/learn.h"
#include "driver/book_learning.h"
#include "driver/draws.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/protocol.h"
#include "driver/opponent.h"
#include "driver/interpreter.h"
#include "driver/ponder.h"
#include "driver/state.h"
#include "epd/glue/command_layer.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/logfiles.h"
#include "search/report.h"
#include "platform/descriptors.h"
#include "platform/files.h"
#include "search/parallel/parallel.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/killers.h"
#include "search/records.h"
#include "search/search_hooks.h"
#include "search/time.h"

DriverFlags driver;
GameState game;
PathSettings paths;

namespace {

int CpuCountForBanner() { return ProcessorCountForGreeting(); }

// The settings a new game puts back: per-opponent changes last for one game.
struct SavedGameSettings {
  int width_limit;
  int kibitz_level;
  int tell_channel;
  int resign_threshold;
  int resign_repeat;
  int draw_offer_repeat;
  int learn_switches;
  int draw_acceptance_enabled;
};
SavedGameSettings saved_settings{};

void SaveGameSettings() {
  // The values are matched to the fields by position, and all of them are int, so a swapped pair
  // would still compile and be restored into the wrong setting.
  saved_settings = {width_limit,
                    kibitz_level,
                    tell_channel,
                    resign_draw.resign_threshold,
                    resign_draw.resign_repeat,
                    resign_draw.draw_offer_repeat,
                    learn_switches,
                    resign_draw.draw_acceptance_enabled};
}

void RestoreGameSettings() {
  width_limit = saved_settings.width_limit;
  learn_switches = saved_settings.learn_switches;
  kibitz_level = saved_settings.kibitz_level;
  tell_channel = saved_settings.tell_channel;
  resign_draw.resign_threshold = saved_settings.resign_threshold;
  resign_draw.resign_repeat = saved_settings.resign_repeat;
  resign_draw.draw_offer_repeat = saved_settings.draw_offer_repeat;
  resign_draw.draw_acceptance_enabled = saved_settings.draw_acceptance_enabled;
}

// Room is taken from the array itself, so a value that is too long is cut to fit with its NUL. An
// unset variable leaves the directory as it was.
template <int Room>
void ReadEnvironmentPath(const char* name, char (&directory)[Room]) {
  const char* value = std::getenv(name);
  if (value) std::snprintf(directory, Room, "%s", value);
}

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Runs one line of the command line or the rc file; kind names the source in the error.
void RunStartupLine(SearchBlock* root, const char* line, const char* kind) {
  char kept[kCommandLineRoom];
  // The message below quotes the line as it was given, so it is kept apart from the shared buffer
  // that the command works on.
  std::snprintf(kept, sizeof kept, "%s", line);
  std::snprintf(input.command_line, sizeof input.command_line, "%s", kept);
  if (ExecuteCommand(root) == CommandNotRecognised)
    PrintDirect("ERROR \"%s\" is unknown %s option\n", kept, kind);
}

void RunArgumentPass(SearchBlock* root, int pass, int argument_count, char** arguments) {
  for (int i = 1; i < argument_count; ++i) {
    const char* argument = arguments[i];
    bool has_path = Contains(argument, "path");
    // An argument with "log" but no "path" runs in both passes: "log off" meets the second test of
    // pass 1 and also the !has_path of pass 2. One with "path" runs in pass 1 alone, and a bare
    // "c" in neither.
    bool runs = pass == 1 ? has_path || Contains(argument, "log") : !has_path && std::strcmp(argument, "c") != 0;
    if (!runs) continue;
    RunStartupLine(root, argument, "command-line");
    game.display_position = root->position;
  }
}

// Pass 1 runs the lines that name a directory, pass 2 all the others; "exit" ends a pass.
// An rc file that cannot be read as lines (a directory, say) is refused, and told in pass 1.
void RunRcPass(SearchBlock* root, int pass) {
  char name[kPathRoom + 16];
  std::snprintf(name, sizeof name, "%s/morvik.rc", paths.rc_dir);
  int descriptor = OpenReadDescriptor(name);
  if (descriptor < 0) return;
  // Pass 2 checks the file again without a message, since pass 1 has already told of a refusal.
  if (pass == 1 ? RefuseCommandFile(descriptor, name) != 0 : !DescriptorHoldsLines(descriptor)) {
    CloseDescriptor(descriptor);
    return;
  }
  SwitchCommandSource(descriptor);
  char line[kCommandLineRoom];
  while (TakeInputLine(1, line, sizeof line) == 1) {
    // Each pass reads the file from its start and takes its own share: a line with "path" runs in
    // pass 1, any other in pass 2, "log" lines included.
    if (Contains(line, "path") == (pass == 1)) RunStartupLine(root, line, "rc-file");
    // A command that puts the source back to standard input ends the pass here; reading on would
    // take console lines for rc lines.
    if (input.command_source == kStandardInputDescriptor) break;
  }
}

}  // namespace

void OpenLogPair() {
  if (OpenNextLogPair() == LogPairNoHistory) {
    PrintDirect("ERROR, unable to open game history file, exiting\n");
    ExitProgram(1);
  }
}

void PrepareEngine() {
  SearchBlock* root = RootBlock();
  InstallSearchInputHandler(HandleWaitingInput);
  InitializeBoardTables();
  LoadStartPosition(root);
  ClearKillersAndRepetitions();
  SetUpEPDGlue();
  root->moves.move_list_end[0] = 0;
  root->moves.move_list_end[1] = 0;
  OpenBookFiles(paths.book_dir);
  OpenLogPair();
  AllocateHashTables();
  EmptyHashTables();
  BuildKingSafetyTable();
}

void ResetForNewGame(int save_only) {
  driver.new_game_requested = 0;
  if (save_only) {
    SaveGameSettings();
    return;
  }
  SearchBlock* root = RootBlock();
  // Must come before the resets below, which wipe the finished game's value. Learning takes it
  // from White's point of view: +50 for an engine playing Black goes in as -50.
  LearnAtGameEnd(game.engine_plays_white ? game.engine_move_value : -game.engine_move_value);
  if (search_modes.ics_mode) PrintDirect("*whisper Hello from Morvik v%s !\n", kVersionText);
  if (search_modes.xboard_mode) PrintDirect("tellicsnoalias set 1 Morvik v%s (%d cpus)\n", kVersionText, CpuCountForBanner());
  game.game_ended = 0;
  game.draw_claims_made = 0;
  std::snprintf(game.game_result, sizeof game.game_result, "*");
  game_tags = GameTags{};
  game_progress.engine_moves_since_book = 0;
  book_history.count = 0;
  game.ponder_move = 0;
  game.engine_move_value = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  game.initial_fen[0] = 0;
  LoadStartPosition(root);
  EmptyHashTables();
  driver.force_mode = 0;
  trojan_threat = 0;
  game_progress.opponent_is_computer = 0;
  ForgetOpponentAtNewGame();
  side_draw_value[black] = side_draw_value[white] = 0;
  game.side_to_move = white;
  game_progress.current_move_number = 1;
  time_control.own_clock = time_control.opponent_clock = time_control.primary_time;
  time_control.moves_to_go = time_control.primary_moves;
  // A fresh pair is opened only when the flag was set since the last new game, so repeated new
  // games without a move share one pair. The flag has to be read before it is cleared.
  if (game.moved_since_new_game) OpenLogPair();
  game.moved_since_new_game = 0;
  RestoreGameSettings();
  resign_draw.resign_streak = 0;
  resign_draw.draw_streak = 0;
  game_progress.predicted_moves = 0;
  iterate.best_move_iteration = 0;
  root->stats.node_count = 0;
  root->stats.cutoff_count = 0;
  root->stats.first_move_cutoffs = 0;
  time_control.usage_percent = 0;
  last_pv_text[0] = 0;
}

SearchBlock* RunStartup(int argument_count, char** arguments) {
  ReadEnvironmentPath("MORVIK_BOOK_PATH", paths.book_dir);
  ReadEnvironmentPath("MORVIK_LOG_PATH", log_dir);
  ReadEnvironmentPath("MORVIK_TB_PATH", paths.tb_dir);
  ReadEnvironmentPath("MORVIK_RC_PATH", paths.rc_dir);

  // In the xboard protocol done=0 asks the interface to wait beyond its usual time-out for the
  // remaining features, so it goes out before the files and tables are prepared.
  if (std::getenv("MORVIK_XBOARD") || (argument_count > 1 && std::strcmp(arguments[1], "xboard") == 0)) {
    EmitText(MessageAlways, "feature done=0\n");
    driver.done_feature_sent = 0;
  }

  SearchBlock* root = RootBlock();
  root->split.in_use = 1;
  root->split.split_ply = 1;
  root->split.stop_requested = 0;
  root->split.worker_count = 0;
  root->split.owner_thread = 0;
  SwitchCommandSource(kStandardInputDescriptor);

  RunArgumentPass(root, 1, argument_count, arguments);
  RunRcPass(root, 1);
  PrepareEngine();
  RunArgumentPass(root, 2, argument_count, arguments);

  game.display_position = root->position;
  driver.startup_done = 1;
  game.moved_since_new_game = 0;
  RunRcPass(root, 2);
  SwitchCommandSource(kStandardInputDescriptor);

  EmitText(MessageGeneral, "\nMorvik v%s (%d cpus)\n\n", kVersionText, CpuCountForBanner());
  if (search_modes.ics_mode) PrintDirect("*whisper Hello from Morvik v%s! (%d cpus)\n", kVersionText, CpuCountForBanner());
  // Taken after both passes, so what the option lines set becomes the starting point of later
  // games. The personality file is loaded afterwards and is not part of this record.
  ResetForNewGame(1);

  LoadDefaultPersonalityFile(root);
  return root;
}

void LoadDefaultPersonalityFile(SearchBlock* root) {
  FILE* personality = OpenFileWithoutWaiting("morvik.cpf", "r");
  if (!personality) return;
  // The file was opened just to learn whether it is there; the command below is given its name,
  // not this stream.
  std::fclose(personality);
  EmitText(MessageAlways, "using default personality file \"morvik.cpf\"\n");
  std::snprintf(input.command_line, sizeof input.command_line, "personality load morvik.cpf");
  ExecuteCommand(root);
}
