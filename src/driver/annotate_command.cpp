// Each handler applies the busy test, splits the line so that the file name keeps its
// slashes, and runs the annotation in its output form.
#include "driver/annotate_command.h"

#include "driver/game_file_commands.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "tools/annotate.h"

namespace {

CommandResult RunAnnotateInForm(SearchBlock* block, AnnotationFormat format) {
  if (SearchIsBusy()) return CommandNotNow;
  const int count = SplitForFileName(" \t;");
  if (count < 0) return CommandDone;
  RunAnnotation(block, format, count, WordPointers());
  return RunLineLeftBySearch(block);
}

}  // namespace

CommandResult RunAnnotateCommand(SearchBlock* block) { return RunAnnotateInForm(block, AnnotatePgn); }

CommandResult RunAnnotatehCommand(SearchBlock* block) { return RunAnnotateInForm(block, AnnotateHtml); }

CommandResult RunAnnotatetCommand(SearchBlock* block) { return RunAnnotateInForm(block, AnnotateLatex); }
