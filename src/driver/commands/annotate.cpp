// The annotation of a game file in its three output forms.
#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "search/iterate.h"
#include "tools/annotate.h"

namespace {

// The words keep '=' and '/' (the table's split for the rows): the options and the file name
// hold them.
CommandResult AnnotateInForm(SearchBlock* block, AnnotationFormat format, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  RunAnnotation(block, format, word_count, words);
  return RunLineLeftBySearch(block);
}

}  // namespace

CommandResult RunAnnotateCommand(SearchBlock* block, int word_count, const char* const* words) {
  return AnnotateInForm(block, AnnotatePgn, word_count, words);
}

CommandResult RunAnnotatehCommand(SearchBlock* block, int word_count, const char* const* words) {
  return AnnotateInForm(block, AnnotateHtml, word_count, words);
}

CommandResult RunAnnotatetCommand(SearchBlock* block, int word_count, const char* const* words) {
  return AnnotateInForm(block, AnnotateLatex, word_count, words);
}
