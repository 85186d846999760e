// The handlers of the command table, one file of driver/commands/ per family of commands.
// A handler takes the line's words (words[0] is the command word, as typed), does what the
// command asks through plain functions of the layer that owns the work, and answers what the
// interpreter's caller is to do next. A new command: its handler here and in the file of its
// family, its row in command_table.cpp.
#pragma once
#include "driver/state.h"

struct SearchBlock;

using CommandHandler = CommandResult (*)(SearchBlock* block, int word_count, const char* const* words);

// ---- time.cpp: clocks, time controls and search limits ----
CommandResult RunLevelCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunTimeCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunOpponentTimeCommand(SearchBlock* block, int word_count, const char* const* words);  // "otime"
CommandResult RunTimeLeftCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSetTimeControlCommand(SearchBlock* block, int word_count, const char* const* words);  // "settc"
CommandResult RunClockCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunOperatorCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSurplusCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunUsageCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunTimeBookCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSearchTimeCommand(SearchBlock* block, int word_count, const char* const* words);   // "st"
CommandResult RunSearchDepthCommand(SearchBlock* block, int word_count, const char* const* words);  // "sd", "depth"
CommandResult RunSearchNodesCommand(SearchBlock* block, int word_count, const char* const* words);  // "sn"
CommandResult RunSearchMoveCommand(SearchBlock* block, int word_count, const char* const* words);   // "search"
CommandResult RunNoiseCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunMoveNumberCommand(SearchBlock* block, int word_count, const char* const* words);  // "mn"
CommandResult RunTimeDrillCommand(SearchBlock* block, int word_count, const char* const* words);   // "tt"
CommandResult RunTraceCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSwindleCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunFlagCommand(SearchBlock* block, int word_count, const char* const* words);
// The "tt" drill with its answers from read_line (one line into buffer; 0 at the end).
using LineReader = int (*)(char* buffer, int room);
void RunTimeDrill(LineReader read_line);

// ---- hash.cpp: the transposition table and the pawn-structure cache ----
CommandResult RunHashCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPawnHashCommand(SearchBlock* block, int word_count, const char* const* words);  // "hashp"
CommandResult RunAdaptiveCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- threads.cpp: the parallel search ----
CommandResult RunThreadsCommand(SearchBlock* block, int word_count, const char* const* words);  // "mt", "smpmt"
CommandResult RunGroupCommand(SearchBlock* block, int word_count, const char* const* words);    // "smpgroup"
CommandResult RunMinimumDepthCommand(SearchBlock* block, int word_count, const char* const* words);  // "smpmin"
CommandResult RunNiceCommand(SearchBlock* block, int word_count, const char* const* words);       // "smpnice"
CommandResult RunRootSplitCommand(SearchBlock* block, int word_count, const char* const* words);  // "smproot"

// ---- evaluation.cpp: personality terms and the score breakdown ----
// Reads a personality file ("personality load", a special player's file); only "personality"
// settings, comments and "exit" are taken.
void LoadPersonalityFile(SearchBlock* block, const char* name);
CommandResult RunPersonalityCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSkillCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunScaleCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunScoreCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- display.cpp: what the console shows ----
CommandResult RunDisplayCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunAnsiCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunOutputCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunLineLengthCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunDebugCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- position.cpp: setting, saving and mirroring the position ----
CommandResult RunSetboardCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunBareFenLine(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSaveposCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunFlipCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunFlopCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- tools.cpp: benchmark, generator timing, move-path count, test suites ----
CommandResult RunBenchCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPerfCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPerftCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunTestCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunEvtestCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- game.cpp: draws, resignation, results, taking back, the end of the program ----
CommandResult RunDrawCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunResignCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunResultCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunResetCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunEndCommand(SearchBlock* block, int word_count, const char* const* words);  // "end", "quit"

// ---- modes.cpp: analysis, board edit, command sources ----
CommandResult RunAnalyzeCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunEditCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunInputCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunExitCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- xboard.cpp: the protocol words of a graphical interface ----
CommandResult RunStatusDotCommand(SearchBlock* block, int word_count, const char* const* words);  // "."
CommandResult RunAcceptedCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunRejectedCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunXboardOnlyCommand(SearchBlock* block, int word_count, const char* const* words);  // "beep" ...
CommandResult RunBookReplyCommand(SearchBlock* block, int word_count, const char* const* words);   // "bk"
CommandResult RunWhiteCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunBlackCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunEasyCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunHardCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunForceCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunGoCommand(SearchBlock* block, int word_count, const char* const* words);  // "go", "move"
CommandResult RunHintCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunNewCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPingCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPlayotherCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPonderCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPostCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunNopostCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunProtoverCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunUndoCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunRemoveCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunVariantCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunWildCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunXboardCommand(SearchBlock* block, int word_count, const char* const* words);    // "xboard", "winboard"
CommandResult RunQuestionCommand(SearchBlock* block, int word_count, const char* const* words);  // "?"

// ---- game_files.cpp: game files, tags, the move history, titled positions ----
CommandResult RunReadCommand(SearchBlock* block, int word_count, const char* const* words);  // "read", "reada"
CommandResult RunSavegameCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunPgnCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunTagsCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunHistoryCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunLoadCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- console.cpp: help, facts, the log, speech, the alarm, batch mode ----
CommandResult RunHelpCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunInfoCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunLogCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunBatchCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunSpeechCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunAlarmCommand(SearchBlock* block, int word_count, const char* const* words);

// ---- annotate.cpp: annotated game files ----
CommandResult RunAnnotateCommand(SearchBlock* block, int word_count, const char* const* words);  // PGN
CommandResult RunAnnotatehCommand(SearchBlock* block, int word_count, const char* const* words);  // HTML
CommandResult RunAnnotatetCommand(SearchBlock* block, int word_count, const char* const* words);  // LaTeX

// ---- book.cpp: the opening book ----
CommandResult RunBookCommand(SearchBlock* block, int word_count, const char* const* words);  // "book"
CommandResult RunBookWeightsCommand(SearchBlock* block, int word_count, const char* const* words);  // "bookw"
CommandResult RunBookCreateCommand(SearchBlock* block, int word_count, const char* const* words);  // "<name> create ..."
CommandResult RunBookLearnCommand(SearchBlock* block, int word_count, const char* const* words);  // "learn"
CommandResult RunModeCommand(SearchBlock* block, int word_count, const char* const* words);  // "mode"
CommandResult RunBookShowCommand(SearchBlock* block, int word_count, const char* const* words);  // "show"

// ---- tablebases.cpp: the endgame tables ----
CommandResult RunTablebaseCommand(SearchBlock* block, int word_count, const char* const* words);  // "egtb"
CommandResult RunTablebaseCacheCommand(SearchBlock* block, int word_count, const char* const* words);  // "cache"

// ---- paths.cpp: the directories of the run ----
CommandResult RunPathCommand(SearchBlock* block, int word_count, const char* const* words);  // "logpath", "bookpath", "tbpath"

// ---- ics.cpp: play on a chess server ----
CommandResult RunIcsCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunKibitzCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunWhisperCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunChannelCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunComputerCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunRatingCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunNameCommand(SearchBlock* block, int word_count, const char* const* words);
CommandResult RunListCommand(SearchBlock* block, int word_count, const char* const* words);
// "title", "echo" and "eot": server lines an interface may pass on; nothing to do.
CommandResult RunServerNoteCommand(SearchBlock* block, int word_count, const char* const* words);
