/*
 * Finds which command a line means by walking one ordered table and returning the first row whose
 * rule accepts the words. A row also carries its handler and the way that handler's words are to
 * be cut, which may differ from the cut used for the lookup. When the raw line is at hand the
 * lookup has two steps: rows keyed on the second word are first tried on their own cut of the
 * line, then the table is walked in order with that result in hand. Between calls only a scratch
 * word buffer is kept.
 */
#include "driver/command_table.h"

#include <cstring>

#include "driver/interpreter.h"

// Abbreviations resolve to the first row that matches, so the order of the rows is part of the
// command language and must not change.
const CommandRow command_table[] = {
    {".", MatchPrefix, RunStatusDotCommand},
    {"accepted", MatchPrefix, RunAcceptedCommand},
    {"adaptive", MatchPrefix, RunAdaptiveCommand},
    {"alarm", MatchPrefix, RunAlarmCommand},
    {"analyze", MatchPrefix, RunAnalyzeCommand},
    {"annotate", MatchPrefix, RunAnnotateCommand, nullptr, SplitKeepEqualsAndSlashes, true},
    {"annotateh", MatchPrefix, RunAnnotatehCommand, nullptr, SplitKeepEqualsAndSlashes, true},
    {"annotatet", MatchPrefix, RunAnnotatetCommand, nullptr, SplitKeepEqualsAndSlashes, true},
    {"ansi", MatchPrefix, RunAnsiCommand},
    {"batch", MatchPrefix, RunBatchCommand},
    {"beep", MatchPrefix, RunXboardOnlyCommand},
    {"bench", MatchPrefix, RunBenchCommand},
    {"bk", MatchPrefix, RunBookReplyCommand},
    {"white", MatchFullWord, RunWhiteCommand},
    {"black", MatchFullWord, RunBlackCommand},
    {"bogus", MatchPrefix, RunXboardOnlyCommand},
    {"bookw", MatchFullWord, RunBookWeightsCommand},
    {"book", MatchFullWord, RunBookCommand, nullptr, SplitFileName, true},
    {"create", MatchSecondWord, RunBookCreateCommand, nullptr, SplitFileName, true},
    {"channel", MatchPrefix, RunChannelCommand, nullptr, SplitKeepEqualsAndSlashes},
    {"cache", MatchPrefix, RunTablebaseCacheCommand},
    {"clock", MatchPrefix, RunClockCommand},
    {"computer", MatchPrefix, RunComputerCommand},
    {"display", MatchPrefix, RunDisplayCommand},
    {"debug", MatchPrefix, RunDebugCommand},
    {"depth", MatchFullWord, RunSearchDepthCommand},
    {"draw", MatchPrefix, RunDrawCommand},
    {"easy", MatchPrefix, RunEasyCommand},
    {"echo", MatchPrefix, RunServerNoteCommand},
    {"title", MatchPrefix, RunServerNoteCommand},
    {"edit", MatchPrefix, RunEditCommand, "ed"},
    {"egtb", MatchPrefix, RunTablebaseCommand},
    {"end", MatchPrefix, RunEndCommand},
    {"quit", MatchPrefix, RunEndCommand},
    {"eot", MatchPrefix, RunServerNoteCommand},
    {"evtest", MatchPrefix, RunEvtestCommand, nullptr, SplitFileName, true},
    {"exit", MatchPrefix, RunExitCommand},
    {"flag", MatchFullWord, RunFlagCommand},
    {"flip", MatchPrefix, RunFlipCommand},
    {"flop", MatchPrefix, RunFlopCommand},
    {"force", MatchPrefix, RunForceCommand},
    {"go", MatchPrefix, RunGoCommand},
    {"move", MatchPrefix, RunGoCommand},
    {"history", MatchPrefix, RunHistoryCommand},
    {"hard", MatchPrefix, RunHardCommand},
    {"hash", MatchPrefix, RunHashCommand},
    {"hashp", MatchPrefix, RunPawnHashCommand},
    {"help", MatchPrefix, RunHelpCommand},
    {"hint", MatchFullWord, RunHintCommand},
    {"ics", MatchPrefix, RunIcsCommand},
    {"input", MatchPrefix, RunInputCommand, nullptr, SplitFileName},
    {"info", MatchPrefix, RunInfoCommand},
    {"kibitz", MatchPrefix, RunKibitzCommand},
    {"learn", MatchPrefix, RunBookLearnCommand},
    {"level", MatchPrefix, RunLevelCommand},
    {"linelength", MatchPrefix, RunLineLengthCommand},
    {"list", MatchPrefix, RunListCommand, nullptr, SplitKeepSlashes, true},
    {"load", MatchPrefix, RunLoadCommand, nullptr, SplitFileName, true},
    {"log", MatchPrefix, RunLogCommand, nullptr, SplitFileName, true},
    {"smpgroup", MatchPrefix, RunGroupCommand},
    {"smpmin", MatchPrefix, RunMinimumDepthCommand},
    {"smpmt", MatchPrefix, RunThreadsCommand},
    {"mt", MatchPrefix, RunThreadsCommand},
    {"smpnice", MatchPrefix, RunNiceCommand},
    {"smproot", MatchPrefix, RunRootSplitCommand},
    {"mn", MatchPrefix, RunMoveNumberCommand},
    {"mode", MatchPrefix, RunModeCommand},
    {"name", MatchPrefix, RunNameCommand},
    {"new", MatchPrefix, RunNewCommand},
    {"noise", MatchPrefix, RunNoiseCommand},
    {"operator", MatchPrefix, RunOperatorCommand},
    {"otime", MatchPrefix, RunOpponentTimeCommand},
    {"output", MatchPrefix, RunOutputCommand},
    {"personality", MatchPrefix, RunPersonalityCommand},
    {"logpath", MatchPrefix, RunPathCommand, nullptr, SplitFileName},
    {"bookpath", MatchPrefix, RunPathCommand, nullptr, SplitFileName},
    {"tbpath", MatchPrefix, RunPathCommand, nullptr, SplitFileName},
    {"perf", MatchPrefix, RunPerfCommand},
    {"perft", MatchPrefix, RunPerftCommand},
    {"pgn", MatchPrefix, RunPgnCommand},
    {"ping", MatchFullWord, RunPingCommand},
    {"playother", MatchFullWord, RunPlayotherCommand},
    {"ponder", MatchPrefix, RunPonderCommand},
    {"post", MatchFullWord, RunPostCommand},
    {"nopost", MatchFullWord, RunNopostCommand},
    {"protover", MatchFullWord, RunProtoverCommand},
    {"random", MatchPrefix, RunXboardOnlyCommand},
    {"rating", MatchPrefix, RunRatingCommand},
    {"remove", MatchFullWord, RunRemoveCommand},
    {"reset", MatchPrefix, RunResetCommand},
    {"read", MatchPrefix, RunReadCommand, nullptr, SplitFileName, true},
    {"reada", MatchPrefix, RunReadCommand, nullptr, SplitFileName, true},
    {"rejected", MatchPrefix, RunRejectedCommand},
    {"resign", MatchPrefix, RunResignCommand},
    {"result", MatchPrefix, RunResultCommand, nullptr, SplitKeepSlashes},
    {"savegame", MatchPrefix, RunSavegameCommand, nullptr, SplitFileName, true},
    {"savepos", MatchPrefix, RunSaveposCommand, nullptr, SplitKeepSlashes},
    {"scale", MatchFullWord, RunScaleCommand},
    {"search", MatchPrefix, RunSearchMoveCommand},
    {"settc", MatchPrefix, RunSetTimeControlCommand},
    {"setboard", MatchPrefix, RunSetboardCommand, nullptr, SplitKeepSlashes},
    {"setboard", MatchBareFen, RunBareFenLine, nullptr, SplitKeepSlashes},
    {"score", MatchPrefix, RunScoreCommand},
    {"sd", MatchPrefix, RunSearchDepthCommand},
    {"show", MatchPrefix, RunBookShowCommand},
    {"skill", MatchPrefix, RunSkillCommand},
    {"sn", MatchPrefix, RunSearchNodesCommand},
    {"speech", MatchPrefix, RunSpeechCommand},
    {"st", MatchFullWord, RunSearchTimeCommand},
    {"surplus", MatchPrefix, RunSurplusCommand},
    {"swindle", MatchPrefix, RunSwindleCommand},
    {"tags", MatchPrefix, RunTagsCommand},
    {"test", MatchPrefix, RunTestCommand, nullptr, SplitKeepSlashes, true},
    {"time", MatchPrefix, RunTimeCommand},
    {"timebook", MatchPrefix, RunTimeBookCommand},
    {"timeleft", MatchPrefix, RunTimeLeftCommand},
    {"trace", MatchPrefix, RunTraceCommand},
    {"tt", MatchPrefix, RunTimeDrillCommand},
    {"undo", MatchFullWord, RunUndoCommand},
    {"usage", MatchPrefix, RunUsageCommand},
    {"variant", MatchPrefix, RunVariantCommand},
    {"whisper", MatchPrefix, RunWhisperCommand},
    {"wild", MatchPrefix, RunWildCommand},
    {"white", MatchPrefix, RunWhiteCommand},
    {"xboard", MatchPrefix, RunXboardCommand},
    {"winboard", MatchPrefix, RunXboardCommand},
    {"?", MatchPrefix, RunQuestionCommand},
};

// Other files see the array without a bound, so they need this count to walk it. It is taken from
// the array itself, and a row added above is counted without a change here.
const int command_table_size = static_cast<int>(sizeof(command_table) / sizeof(command_table[0]));

namespace {

// Tests one row alone and knows nothing of the rows before it; precedence comes from the caller's
// walk. The words must already be cut in the way the row expects.
bool RowMatches(const CommandRow& row, int word_count, const char (*words)[kWordRoom]) {
  const char* typed = words[0];
  switch (row.rule) {
    case MatchPrefix:
      // Tested before the prefix match, which "ed" would pass for "edit". The walk then goes on,
      // and as no other row's word begins with "ed" it selects none of the prefix rows, while
      // "edi" still gives "edit".
      if (row.excluded_word && std::strcmp(typed, row.excluded_word) == 0) return false;
      return MatchCommandWord(row.word, typed) != 0;
    case MatchFullWord:
      return std::strcmp(typed, row.word) == 0;
    case MatchSecondWord:
      // The count guards the second word: after a line of one word, that slot is not part of the
      // line.
      return word_count > 1 && std::strcmp(words[1], row.word) == 0;
    case MatchBareFen: {
      int slashes = 0;
      for (const char* c = typed; *c; ++c) slashes += *c == '/';
      // A full placement has eight ranks and so seven '/', which passes; a word such as "a/b/c/d"
      // has three and does not.
      return slashes > 3;
    }
  }
  return false;
}

}  // namespace

// For "savegame a;b/c.pgn" the file-name cut keeps "a;b/c.pgn" whole, the cut that keeps slashes
// gives "a" and "b/c.pgn", and the default gives "a", "b" and "c.pgn". The strings are literals,
// so the caller frees nothing.
const char* SplitDelimiters(CommandSplit split) {
  switch (split) {
    case SplitKeepSlashes:
      return " \t;=";
    case SplitFileName:
      return " \t=";
    case SplitKeepEqualsAndSlashes:
      return " \t;";
    case SplitAtSlashes:
      break;
  }
  // Standing after the switch, the default set also serves a value outside the enum.
  return " \t;=/";
}

const CommandRow* FindCommandRow(int word_count, const char (*words)[kWordRoom], const char* line) {
  // The count is tested first, so the words are not read when there are none.
  if (word_count < 1 || words[0][0] == 0) return nullptr;
  // Scratch room for cutting the line again, leaving the caller's words untouched. It is
  // overwritten by later calls, but the returned row points into the table, not here.
  static char row_words[kWordCount][kWordRoom];
  const CommandRow* second_word_row = nullptr;
  if (line) {
    // The loop ends at the first second-word row that matches, so row_words still holds that row's
    // cut when the '/' test below reads it.
    for (int i = 0; i < command_table_size && !second_word_row; ++i) {
      const CommandRow& row = command_table[i];
      if (row.rule != MatchSecondWord) continue;
      const int count = SplitLine(line, row_words, SplitDelimiters(row.split));
      if (RowMatches(row, count, row_words)) second_word_row = &row;
    }
    // For "book/main create games.pgn" the default cut makes "book" the first word, which would
    // select the "book" row. This row's cut sees "book/main" before "create", so it is returned
    // ahead of the walk.
    if (second_word_row && std::strchr(row_words[0], '/')) return second_word_row;
  }
  // The first match wins: "h" gives "history" because "hard" and "hash" stand later. Likewise
  // "whi" gives "whisper", since the early "white" row wants the full word and the one that takes
  // a prefix comes after.
  for (int i = 0; i < command_table_size; ++i) {
    const CommandRow& row = command_table[i];
    // With the line given, the caller's words do not decide a second-word row. In "my;create x"
    // they may read "my" and "create", but the row's own cut has "my;create" and "x", so it does
    // not match.
    if (line && row.rule == MatchSecondWord) {
      // Without a '/' the row keeps its place in the order: "bench create" stops at "bench", which
      // stands before it, while "list create" reaches this row first.
      if (&row == second_word_row) return &row;
    } else if (RowMatches(row, word_count, words)) {
      return &row;
    }
  }
  return nullptr;
}
