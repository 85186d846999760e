// Each handler takes the interpreter's words, applies the busy test where the command has
// one, and calls the working.
#include "driver/game_file_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/draws.h"
#include "driver/engine_info.h"
#include "driver/game_record.h"
#include "driver/help_file.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/log_control.h"
#include "driver/speech.h"
#include "driver/titled_position.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "search/records.h"
#include "search/time.h"
#include "tools/eval_symmetry.h"
#include "tools/test_suite.h"

namespace {

constexpr char kBellCharacter = 7;
constexpr const char* kLogUsage = "usage:  log on|off|n [filename]\n";
constexpr const char* kTestUsage = "usage:  test <filename> [exitcnt]\n";

// Null stands for an argument that was not typed; the workings take it as their default, such as
// console input for "read" and standard output for "savegame".
const char* WordOrNull(int index) { return input.word_count > index ? input.words[index] : nullptr; }

bool WordIs(int index, const char* word) { return input.word_count > index && std::strcmp(input.words[index], word) == 0; }

// The ponder move and kept line do not belong to what follows a test run, so they are dropped
// rather than carried into the next search.
void ForgetKeptLine() {
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
}

}  // namespace

CommandResult RunHelpCommand(SearchBlock*) {
  ShowHelp(WordOrNull(1));
  return CommandDone;
}

CommandResult RunInfoCommand(SearchBlock*) {
  ShowEngineInfo();
  return CommandDone;
}

// The order of the tests settles what a number means: "log 12" starts with a digit and presets the
// log number, while "log -12" falls through to the integer reader and goes to the log tail, with
// the next word, if typed, as its file name.
CommandResult RunLogCommand(SearchBlock*) {
  const int count = SplitForFileName();
  // A negative count ends the command here, before a word is looked at, and prints no usage text.
  if (count < 0) return CommandDone;
  if (count < 2) {
    PrintDirect("%s", kLogUsage);
    return CommandDone;
  }
  const char* option = input.words[1];
  if (std::strcmp(option, "on") == 0) SwitchLogOn();
  else if (std::strcmp(option, "off") == 0) SwitchLogOff();
  else if (option[0] >= '0' && option[0] <= '9') PresetLogNumber(option);
  else {
    int32_t lines = 0;
    if (ReadIntegerArgumentOrZero(option, INT32_MIN, INT32_MAX, kLogUsage, &lines)) ShowLogTail(lines, WordOrNull(2));
  }
  return CommandDone;
}

CommandResult RunLoadCommand(SearchBlock* block) {
  // Refused before the line is split, since a load changes the game's position.
  if (SearchIsBusy()) return CommandNotNow;
  const int count = SplitForFileName();
  if (count < 0) return CommandDone;
  if (count < 3) {
    PrintDirect("usage:  input <filename> title\n");
    return CommandDone;
  }
  LoadTitledPosition(block, input.words[1], input.words[2]);
  return CommandDone;
}

CommandResult RunBatchCommand(SearchBlock*) {
  // Once the word is known to be one of the two, comparing it with "on" gives the flag: true for
  // "on", false for "off".
  if (WordIs(1, "on") || WordIs(1, "off")) driver.batch_enabled = WordIs(1, "on");
  else PrintDirect("usage:  batch on|off\n");
  return CommandDone;
}

// With an argument it always ends by reporting the state, so a word other than "on" or "off"
// changes nothing and only shows the setting. When the speech program is not found, "on" leaves
// the flag as it was.
CommandResult RunSpeechCommand(SearchBlock*) {
  if (input.word_count < 2) {
    PrintDirect("usage:  speech on|off\n");
    return CommandDone;
  }
  if (WordIs(1, "on")) {
    if (SpeechProgramFound()) driver.speech_enabled = 1;
    else EmitText(MessageAlways, "ERROR.  speech program ./Speak not found\n");
  } else if (WordIs(1, "off")) {
    driver.speech_enabled = 0;
  }
  EmitText(MessageAlways, driver.speech_enabled ? "Audio output enabled\n" : "Audio output disabled\n");
  return CommandDone;
}

CommandResult RunAlarmCommand(SearchBlock*) {
  if (WordIs(1, "on")) alarm_char = kBellCharacter;
  else if (WordIs(1, "off")) alarm_char = 0;
  else PrintDirect("usage:  alarm on|off\n");
  return CommandDone;
}

CommandResult RunHistoryCommand(SearchBlock*) {
  ListGameHistory();
  return CommandDone;
}

CommandResult RunReadCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  if (SplitForFileName() < 0) return CommandDone;
  // One handler serves both commands; the command word itself decides whether the current position
  // is kept.
  const bool append = std::strcmp(input.words[0], "reada") == 0;
  ReadGameRecord(block, WordOrNull(1), append);
  return CommandDone;
}

CommandResult RunSavegameCommand(SearchBlock*) {
  if (SplitForFileName() < 0) return CommandDone;
  SaveGameRecord(WordOrNull(1));
  return CommandDone;
}

CommandResult RunPgnCommand(SearchBlock*) {
  SetGameTag(input.word_count, WordPointers());
  return CommandDone;
}

CommandResult RunTagsCommand(SearchBlock*) {
  WriteGameTags(stdout);
  std::fflush(stdout);
  return CommandDone;
}

CommandResult RunTestCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  const int count = SplitForFileName("\t ;=");
  if (count < 0) return CommandDone;
  if (count < 2) {
    PrintDirect("%s", kTestUsage);
    return CommandDone;
  }
  char file_name[kWordRoom];
  // The suite gets its own copy of the name, which stays put if the shared input words are
  // overwritten while it runs.
  std::snprintf(file_name, sizeof file_name, "%s", input.words[1]);
  // Starting from the present limit means a missing second argument leaves it unchanged; an
  // unreadable one returns before the limit is written.
  int32_t exit_count = search_limits.exitcnt_limit;
  if (input.word_count > 2 && !ReadIntegerArgument(input.words[2], 0, INT32_MAX, kTestUsage, &exit_count))
    return CommandDone;
  search_limits.exitcnt_limit = exit_count;
  RunTestSuite(block, file_name);
  ForgetKeptLine();
  return RunLineLeftBySearch(block);
}

CommandResult RunEvtestCommand(SearchBlock* block) {
  if (SearchIsBusy()) return CommandNotNow;
  const int count = SplitForFileName();
  if (count < 0) return CommandDone;
  if (count < 2) {
    PrintDirect("usage:  evtest <filename>\n");
    return CommandDone;
  }
  char file_name[kWordRoom];
  std::snprintf(file_name, sizeof file_name, "%s", input.words[1]);
  RunEvalSymmetryTest(block, file_name);
  ForgetKeptLine();
  return CommandDone;
}
