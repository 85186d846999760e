// The console and its companions: help pages, the engine's facts, the log, speech, the alarm
// and batch mode.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver/commands/handlers.h"
#include "driver/draws.h"
#include "driver/engine_info.h"
#include "driver/help_file.h"
#include "driver/log_control.h"
#include "driver/speech.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "search/iterate.h"

namespace {

// The ASCII BEL code. RunAlarmCommand stores it in alarm_char, where 0 stands for a silent alarm.
constexpr char kBellCharacter = 7;
constexpr const char* kLogUsage = "usage:  log on|off|n [filename]\n";

// The count is tested before words[index] is read, so a word that was not typed simply fails to
// match. The comparison is exact: "ON" is not "on".
bool WordIs(int word_count, const char* const* words, int index, const char* word) {
  return word_count > index && std::strcmp(words[index], word) == 0;
}

}  // namespace

CommandResult RunHelpCommand(SearchBlock*, int word_count, const char* const* words) {
  ShowHelp(word_count > 1 ? words[1] : nullptr);
  return CommandDone;
}

CommandResult RunInfoCommand(SearchBlock*, int, const char* const*) {
  ShowEngineInfo();
  return CommandDone;
}

// The words keep '/' and ';' (the table's split for the row): the file name may hold them.
CommandResult RunLogCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("%s", kLogUsage);
    return CommandDone;
  }
  const char* option = words[1];
  if (std::strcmp(option, "on") == 0) SwitchLogOn();
  else if (std::strcmp(option, "off") == 0) SwitchLogOff();
  else if (option[0] >= '0' && option[0] <= '9') PresetLogNumber(option);
  else {
    // A word that starts with a digit has gone to PresetLogNumber, so a signed number ends up
    // here: "log 5" presets a log number, while "log -5" reads -5 as the line count for
    // ShowLogTail.
    int32_t lines = 0;
    if (ReadIntegerArgumentOrZero(option, INT32_MIN, INT32_MAX, kLogUsage, &lines))
      ShowLogTail(lines, word_count > 2 ? words[2] : nullptr);
  }
  return CommandDone;
}

CommandResult RunBatchCommand(SearchBlock*, int word_count, const char* const* words) {
  // The second test alone decides the value: once the word is known to be "on" or "off", not being
  // "on" means off. A missing or different word leaves the setting alone and gets the usage line.
  if (WordIs(word_count, words, 1, "on") || WordIs(word_count, words, 1, "off"))
    driver.batch_enabled = WordIs(word_count, words, 1, "on");
  else PrintDirect("usage:  batch on|off\n");
  return CommandDone;
}

CommandResult RunSpeechCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  speech on|off\n");
    return CommandDone;
  }
  if (WordIs(word_count, words, 1, "on")) {
    // The flag is raised only after the program has been found; otherwise it keeps its earlier
    // value.
    if (SpeechProgramFound()) driver.speech_enabled = 1;
    else EmitText(MessageAlways, "ERROR.  speech program ./Speak not found\n");
  } else if (WordIs(word_count, words, 1, "off")) {
    driver.speech_enabled = 0;
  }
  // Reports the flag rather than the typed word, so an "on" that failed, or an unknown word, shows
  // the state really in force.
  EmitText(MessageAlways, driver.speech_enabled ? "Audio output enabled\n" : "Audio output disabled\n");
  return CommandDone;
}

CommandResult RunAlarmCommand(SearchBlock*, int word_count, const char* const* words) {
  if (WordIs(word_count, words, 1, "on")) alarm_char = kBellCharacter;
  else if (WordIs(word_count, words, 1, "off")) alarm_char = 0;
  else PrintDirect("usage:  alarm on|off\n");
  return CommandDone;
}
