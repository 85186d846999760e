/*
 * Writes an annotation page to an open stream as literal HTML. The parts fit together only in one
 * order: the head leaves BODY open, boards may follow, and the end closes BODY and HTML. Nothing
 * is remembered between calls, so the order is up to the caller.
 */
#include "tools/html_writer.h"

#include "search/records.h"
#include "tools/annotation_output.h"
#include "tools/diagram_squares.h"

void WriteHtmlHead(const char* title, FILE* stream) {
  std::fprintf(stream, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n");
  std::fprintf(stream, "          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n");
  std::fprintf(stream, "<HTML>\n");
  std::fprintf(stream, "<HEAD><TITLE>");
  WriteOutputText(stream, AnnotateHtml, title);
  std::fprintf(stream, "</TITLE>\n");
  std::fprintf(stream, "</HEAD>\n");
  std::fprintf(stream, "<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n");
}

void WriteHtmlBoard(const SearchBlock* block, Color side, FILE* stream) {
  std::fprintf(stream, "<br>\n");
  std::fprintf(stream, "<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n");
  // Rows go out from rank 7 down to 0, because a table fills from the top; White's side is at the
  // bottom whichever side is to move.
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(stream, "<TR>\n");
    for (int file = 0; file < 8; ++file) {
      const Square square = SquareAt(rank, file);
      const PieceCode code = block->position.board[square];
      const char shade = IsLightSquare(square) ? 'w' : 'b';
      if (code == 0) {
        std::fprintf(stream, "<TD><IMG ALT=\" \" SRC=\"bitmaps/%csq.gif\"></TD>\n", shade);
        continue;
      }
      // ALT "K" for White's king, "*K" for Black's; image "wk" and "bk".
      const PieceCode man = static_cast<PieceCode>(code > 0 ? code : -code);
      // A black king on a light square gives ALT "*K" and bitmaps/wbk.gif: square shade first,
      // then the man's colour and letter.
      std::fprintf(stream, "<TD><IMG ALT=\"%s%c\" SRC=\"bitmaps/%c%c%c.gif\"></TD>\n", code > 0 ? "" : "*",
                   PieceLetter(man), shade, code > 0 ? 'w' : 'b', PieceLetter(static_cast<PieceCode>(-man)));
    }
    std::fprintf(stream, "</TR>\n\n");
  }
  std::fprintf(stream, "</TABLE>\n");
  std::fprintf(stream, side == white ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n");
  std::fprintf(stream, "<BR>\n");
}

void WriteHtmlEnd(FILE* stream) {
  std::fprintf(stream, "</BODY>\n");
  std::fprintf(stream, "</HTML>\n");
}
