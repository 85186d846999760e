#include "driver/command_table.h"

#include <cstring>

#include "driver/analysis.h"
#include "driver/annotate_command.h"
#include "driver/book_commands.h"
#include "driver/draws.h"
#include "driver/game_file_commands.h"
#include "driver/game_reset.h"
#include "driver/interpreter.h"
#include "driver/thread_commands.h"
#include "driver/xboard.h"

// Abbreviations resolve to the first row that matches, so the order of the rows is part of the
// command language and must not change.
const CommandRow command_table[] = {
    {".", MatchPrefix, RunStatusDotCommand, nullptr},
    {"accepted", MatchPrefix, RunAcceptedCommand, nullptr},
    {"adaptive", MatchPrefix, RunAdaptiveTableCommand, nullptr},
    {"alarm", MatchPrefix, RunAlarmCommand, nullptr},
    {"analyze", MatchPrefix, RunAnalyzeCommand, nullptr},
    {"annotate", MatchPrefix, RunAnnotateCommand, nullptr},
    {"annotateh", MatchPrefix, RunAnnotatehCommand, nullptr},
    {"annotatet", MatchPrefix, RunAnnotatetCommand, nullptr},
    {"ansi", MatchPrefix, RunAnsiTableCommand, nullptr},
    {"batch", MatchPrefix, RunBatchCommand, nullptr},
    {"beep", MatchPrefix, RunXboardOnlyCommand, nullptr},
    {"bench", MatchPrefix, RunBenchTableCommand, nullptr},
    {"bk", MatchPrefix, RunBookReplyCommand, nullptr},
    {"white", MatchFullWord, RunWhiteCommand, nullptr},
    {"black", MatchFullWord, RunBlackCommand, nullptr},
    {"bogus", MatchPrefix, RunXboardOnlyCommand, nullptr},
    {"bookw", MatchFullWord, RunBookwTableCommand, nullptr},
    {"book", MatchFullWord, RunBookTableCommand, nullptr},
    {"create", MatchSecondWord, RunCreateTableCommand, nullptr},
    {"channel", MatchPrefix, nullptr, nullptr},
    {"cache", MatchPrefix, RunCacheTableCommand, nullptr},
    {"clock", MatchPrefix, RunClockTableCommand, nullptr},
    {"computer", MatchPrefix, nullptr, nullptr},
    {"display", MatchPrefix, RunDisplayTableCommand, nullptr},
    {"debug", MatchPrefix, RunDebugTableCommand, nullptr},
    {"depth", MatchFullWord, RunSdTableCommand, nullptr},
    {"draw", MatchPrefix, RunDrawCommand, nullptr},
    {"easy", MatchPrefix, RunEasyCommand, nullptr},
    {"echo", MatchPrefix, nullptr, nullptr},
    {"title", MatchPrefix, nullptr, nullptr},
    {"edit", MatchPrefix, RunEditCommand, "ed"},
    {"egtb", MatchPrefix, RunEgtbTableCommand, nullptr},
    {"end", MatchPrefix, RunEndCommand, nullptr},
    {"quit", MatchPrefix, RunEndCommand, nullptr},
    {"eot", MatchPrefix, nullptr, nullptr},
    {"evtest", MatchPrefix, RunEvtestCommand, nullptr},
    {"exit", MatchPrefix, RunExitCommand, nullptr},
    {"flag", MatchFullWord, RunFlagTableCommand, nullptr},
    {"flip", MatchPrefix, RunFlipCommand, nullptr},
    {"flop", MatchPrefix, RunFlopCommand, nullptr},
    {"force", MatchPrefix, RunForceCommand, nullptr},
    {"go", MatchPrefix, RunGoCommand, nullptr},
    {"move", MatchPrefix, RunGoCommand, nullptr},
    {"history", MatchPrefix, RunHistoryCommand, nullptr},
    {"hard", MatchPrefix, RunHardCommand, nullptr},
    {"hash", MatchPrefix, RunHashTableCommand, nullptr},
    {"hashp", MatchPrefix, RunHashpTableCommand, nullptr},
    {"help", MatchPrefix, RunHelpCommand, nullptr},
    {"hint", MatchFullWord, RunHintCommand, nullptr},
    {"ics", MatchPrefix, nullptr, nullptr},
    {"input", MatchPrefix, RunInputCommand, nullptr},
    {"info", MatchPrefix, RunInfoCommand, nullptr},
    {"kibitz", MatchPrefix, nullptr, nullptr},
    {"learn", MatchPrefix, RunLearnTableCommand, nullptr},
    {"level", MatchPrefix, RunLevelTableCommand, nullptr},
    {"linelength", MatchPrefix, RunLinelengthTableCommand, nullptr},
    {"list", MatchPrefix, nullptr, nullptr},
    {"load", MatchPrefix, RunLoadCommand, nullptr},
    {"log", MatchPrefix, RunLogCommand, nullptr},
    {"smpgroup", MatchPrefix, RunSmpgroupTableCommand, nullptr},
    {"smpmin", MatchPrefix, RunSmpminTableCommand, nullptr},
    {"smpmt", MatchPrefix, RunMtTableCommand, nullptr},
    {"mt", MatchPrefix, RunMtTableCommand, nullptr},
    {"smpnice", MatchPrefix, RunSmpniceTableCommand, nullptr},
    {"smproot", MatchPrefix, RunSmprootTableCommand, nullptr},
    {"mn", MatchPrefix, RunMnTableCommand, nullptr},
    {"mode", MatchPrefix, RunModeTableCommand, nullptr},
    {"name", MatchPrefix, nullptr, nullptr},
    {"new", MatchPrefix, RunNewCommand, nullptr},
    {"noise", MatchPrefix, RunNoiseTableCommand, nullptr},
    {"operator", MatchPrefix, RunOperatorTableCommand, nullptr},
    {"otime", MatchPrefix, RunOtimeTableCommand, nullptr},
    {"output", MatchPrefix, RunOutputTableCommand, nullptr},
    {"personality", MatchPrefix, RunPersonalityTableCommand, nullptr},
    {"logpath", MatchPrefix, RunPathCommand, nullptr},
    {"bookpath", MatchPrefix, RunPathCommand, nullptr},
    {"tbpath", MatchPrefix, RunPathCommand, nullptr},
    {"perf", MatchPrefix, RunPerfCommand, nullptr},
    {"perft", MatchPrefix, RunPerftTableCommand, nullptr},
    {"pgn", MatchPrefix, RunPgnCommand, nullptr},
    {"ping", MatchFullWord, RunPingCommand, nullptr},
    {"playother", MatchFullWord, RunPlayotherCommand, nullptr},
    {"ponder", MatchPrefix, RunPonderCommand, nullptr},
    {"post", MatchFullWord, RunPostCommand, nullptr},
    {"nopost", MatchFullWord, RunNopostCommand, nullptr},
    {"protover", MatchFullWord, RunProtoverCommand, nullptr},
    {"random", MatchPrefix, RunXboardOnlyCommand, nullptr},
    {"rating", MatchPrefix, nullptr, nullptr},
    {"remove", MatchFullWord, RunRemoveCommand, nullptr},
    {"reset", MatchPrefix, RunResetCommand, nullptr},
    {"read", MatchPrefix, RunReadCommand, nullptr},
    {"reada", MatchPrefix, RunReadCommand, nullptr},
    {"rejected", MatchPrefix, RunRejectedCommand, nullptr},
    {"resign", MatchPrefix, RunResignCommand, nullptr},
    {"result", MatchPrefix, RunResultCommand, nullptr},
    {"savegame", MatchPrefix, RunSavegameCommand, nullptr},
    {"savepos", MatchPrefix, RunSaveposCommand, nullptr},
    {"scale", MatchFullWord, RunScaleTableCommand, nullptr},
    {"search", MatchPrefix, RunSearchTableCommand, nullptr},
    {"settc", MatchPrefix, RunSettcTableCommand, nullptr},
    {"setboard", MatchPrefix, RunSetboardCommand, nullptr},
    {"setboard", MatchBareFen, RunBareFenLine, nullptr},
    {"score", MatchPrefix, RunScoreTableCommand, nullptr},
    {"sd", MatchPrefix, RunSdTableCommand, nullptr},
    {"show", MatchPrefix, RunShowTableCommand, nullptr},
    {"skill", MatchPrefix, RunSkillTableCommand, nullptr},
    {"sn", MatchPrefix, RunSnTableCommand, nullptr},
    {"speech", MatchPrefix, RunSpeechCommand, nullptr},
    {"st", MatchFullWord, RunStTableCommand, nullptr},
    {"surplus", MatchPrefix, RunSurplusTableCommand, nullptr},
    {"swindle", MatchPrefix, RunSwindleTableCommand, nullptr},
    {"tags", MatchPrefix, RunTagsCommand, nullptr},
    {"test", MatchPrefix, RunTestCommand, nullptr},
    {"time", MatchPrefix, RunTimeTableCommand, nullptr},
    {"timebook", MatchPrefix, RunTimebookTableCommand, nullptr},
    {"timeleft", MatchPrefix, RunTimeleftTableCommand, nullptr},
    {"trace", MatchPrefix, RunTraceTableCommand, nullptr},
    {"tt", MatchPrefix, RunTtTableCommand, nullptr},
    {"undo", MatchFullWord, RunUndoCommand, nullptr},
    {"usage", MatchPrefix, RunUsageTableCommand, nullptr},
    {"variant", MatchPrefix, RunVariantCommand, nullptr},
    {"whisper", MatchPrefix, nullptr, nullptr},
    {"wild", MatchPrefix, RunWildCommand, nullptr},
    {"white", MatchPrefix, RunWhiteCommand, nullptr},
    {"xboard", MatchPrefix, RunXboardCommand, nullptr},
    {"winboard", MatchPrefix, RunXboardCommand, nullptr},
    {"?", MatchPrefix, RunQuestionCommand, nullptr},
};

const int command_table_size = static_cast<int>(sizeof(command_table) / sizeof(command_table[0]));

namespace {

bool RowMatches(const CommandRow& row, int word_count, const char (*words)[kWordRoom]) {
  const char* typed = words[0];
  switch (row.rule) {
    case MatchPrefix:
      if (row.excluded_word && std::strcmp(typed, row.excluded_word) == 0) return false;
      return MatchCommandWord(row.word, typed) != 0;
    case MatchFullWord:
      return std::strcmp(typed, row.word) == 0;
    case MatchSecondWord:
      return word_count > 1 && std::strcmp(words[1], row.word) == 0;
    case MatchBareFen: {
      int slashes = 0;
      for (const char* c = typed; *c; ++c) slashes += *c == '/';
      return slashes > 3;
    }
  }
  return false;
}

}  // namespace

const CommandRow* FindCommandRow(int word_count, const char (*words)[kWordRoom]) {
  if (word_count < 1 || words[0][0] == 0) return nullptr;
  for (int i = 0; i < command_table_size; ++i)
    if (RowMatches(command_table[i], word_count, words)) return &command_table[i];
  return nullptr;
}
