/*
 * Prints what stands before and after the moves of one annotated game. WriteGameHeader gives LaTeX
 * a layout of its own and writes the other two forms as tag lines followed by notes in braces.
 * WriteGameEnd writes the result in all three forms and, for LaTeX, closes the environment that
 * the header opened. The two are therefore a pair around the moves, the header first. Text from
 * the game goes through the escaping writers, while fixed markup is printed directly.
 */
#include "tools/annotation_frame.h"

#include <cstring>

#include "driver/startup.h"
#include "notation/format.h"
#include "tools/latex_writer.h"

namespace {

// The brackets and quotes are tag syntax, so only the value is escaped; name is printed as it
// stands and must hold nothing that needs escaping.
void WriteTagLine(FILE* stream, AnnotationFormat format, const char* name, const char* value) {
  std::fprintf(stream, "[%s \"", name);
  WriteTagValue(stream, format, value);
  std::fprintf(stream, "\"]%s\n", AnnotationLineEnd(format));
}

// Which moves are annotated, as the header's comment (in braces) or the LaTeX end's line.
void WriteSideNote(FILE* stream, AnnotationFormat format, const AnnotationNote& note, bool braces) {
  std::fprintf(stream, "%s", braces ? "{" : "");
  // The two-letter words are compared before the search for 'b', because they contain it too: "bw"
  // would otherwise be reported as black only. A word without 'b' falls through to white.
  const char* word = note.colour_word;
  if (note.player[0]) {
    std::fprintf(stream, "annotating for player ");
    WriteOutputText(stream, format, note.player);
  } else if (std::strcmp(word, "wb") == 0 || std::strcmp(word, "bw") == 0) {
    std::fprintf(stream, "annotating both black and white moves.");
  } else if (std::strchr(word, 'b')) {
    std::fprintf(stream, "annotating only black moves.");
  } else {
    std::fprintf(stream, "annotating only white moves.");
  }
  std::fprintf(stream, "%s%s\n", braces ? "}" : "", AnnotationLineEnd(format));
}

// Returns with the mainline environment still open, so the moves land inside it; the result and
// the program version fill its two brace arguments.
void WriteLatexHeader(FILE* stream, const GameTags& tags, const char* result) {
  const char* line_end = AnnotationLineEnd(AnnotateLatex);
  auto text = [stream](const char* value) { WriteOutputText(stream, AnnotateLatex, value); };
  std::fprintf(stream, "\\textbf{\\sc ");
  text(tags.white);
  std::fprintf(stream, " ");
  text(tags.white_elo);
  std::fprintf(stream, " -- ");
  text(tags.black);
  std::fprintf(stream, " ");
  text(tags.black_elo);
  std::fprintf(stream, "}%s\n{\\em ", line_end);
  text(tags.site);
  std::fprintf(stream, ", ");
  text(tags.date);
  std::fprintf(stream, "}%s\n{\\small ", line_end);
  text(tags.event);
  std::fprintf(stream, ", Round: ");
  text(tags.round);
  std::fprintf(stream, "}%s\n\\begin{mainline}{", line_end);
  text(result);
  std::fprintf(stream, "}{Morvik v%s}\n", kVersionText);
}

}  // namespace

void WriteGameHeader(FILE* stream, AnnotationFormat format, const AnnotationNote& note, const GameTags& tags,
                     const char* result, const char* fen) {
  // This layout has no place for fen or the note; the note is printed by WriteGameEnd instead.
  if (format == AnnotateLatex) return WriteLatexHeader(stream, tags, result);
  const char* line_end = AnnotationLineEnd(format);
  WriteTagLine(stream, format, "Event", tags.event);
  WriteTagLine(stream, format, "Site", tags.site);
  WriteTagLine(stream, format, "Date", tags.date);
  WriteTagLine(stream, format, "Round", tags.round);
  WriteTagLine(stream, format, "White", tags.white);
  WriteTagLine(stream, format, "WhiteElo", tags.white_elo);
  WriteTagLine(stream, format, "Black", tags.black);
  WriteTagLine(stream, format, "BlackElo", tags.black_elo);
  WriteTagLine(stream, format, "Result", result);
  // PGN pairs the two tags: a FEN tag needs SetUp "1" for readers to start from that position.
  if (fen) {
    WriteTagLine(stream, format, "SetUp", "1");
    WriteTagLine(stream, format, "FEN", fen);
  }
  std::fprintf(stream, "[Annotator \"Morvik v%s\"]%s\n", kVersionText, line_end);
  WriteSideNote(stream, format, note, true);
  std::fprintf(stream, "{using a scoring margin of %s pawns.}%s\n", FormatScoreSigned(note.margin, white), line_end);
  // The second line end leaves an empty line between the header and the moves, which PGN uses to
  // separate the two sections.
  std::fprintf(stream, "{search time limit is %s}%s\n%s\n", FormatTimeCompact(static_cast<uint32_t>(note.time_limit)),
               line_end, line_end);
}

void WriteGameEnd(FILE* stream, AnnotationFormat format, const AnnotationNote& note, const char* result,
                  const SearchBlock* block, Color side) {
  const char* line_end = AnnotationLineEnd(format);
  std::fprintf(stream, "\n       ");
  WriteOutputText(stream, format, result);
  std::fprintf(stream, " %s\n", line_end);
  if (format == AnnotateHtml) std::fprintf(stream, "%s\n", line_end);
  // PGN and HTML have nothing open at this point; the rest closes the LaTeX mainline and adds the
  // closing notes.
  if (format != AnnotateLatex) return;
  // Drawn from the block as it is now, so the caller must not change its position after the last
  // move.
  WriteLatexDiagram(block, side, stream);
  std::fprintf(stream, "\\end{mainline}\n");
  std::fprintf(stream, "\\begin{flushright}{\\small ");
  // No braces here: LaTeX would take them as grouping and print no comment marks.
  WriteSideNote(stream, format, note, false);
  std::fprintf(stream, "using a scoring margin of %s pawns.%s\n", FormatScoreSigned(note.margin, white), line_end);
  std::fprintf(stream, "search time limit is %s%s\n", FormatTimeCompact(static_cast<uint32_t>(note.time_limit)),
               line_end);
  std::fprintf(stream, " } \\end{flushright}");
}
