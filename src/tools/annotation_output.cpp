/*
 * Writes text in one of the three output forms. WriteOutputText hands a whole string to
 * WriteOutputRun, which copies the bytes for PGN; for HTML and LaTeX it takes one character at a
 * time from NextCharacter, escapes it if it is ASCII, and otherwise writes a numeric reference or
 * UTF-8. WriteTagValue does PGN's quoting itself and passes the other forms on to WriteOutputText.
 */
#include "tools/annotation_output.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kLastAscii = 0x7F;

struct FormatTraits {
  const char* suffix;
  const char* line_end;
};

// Indexed by the AnnotationFormat value, so the rows must stay in the order of the enum.
constexpr FormatTraits kFormats[] = {
    {".can", ""},
    {".html", "<br>"},
    {".tex", "\\\\"},
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character at text and the bytes it takes: a well-formed UTF-8 sequence, else one byte
// read as Latin-1.
int NextCharacter(const unsigned char* text, uint32_t* code) {
  const unsigned char lead = text[0];
  int length = 1;
  // low is the smallest code that needs the chosen length. Leads C0 and C1 are left out because
  // they could only spell ASCII in two bytes, and leads from F5 up because they lie beyond 10FFFF.
  uint32_t low = 0, value = lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, low = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, low = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, low = 0x10000, value = lead & 0x07;
  }
  bool formed = length > 1;
  // Stops at the first byte that is no continuation. The terminator is such a byte, so a sequence
  // cut off by the end of the string is not read past it. C3 A9 gives (3 << 6) | 29 hex, which is
  // E9.
  for (int i = 1; formed && i < length; ++i) {
    formed = IsContinuation(text[i]);
    value = (value << 6) | (text[i] & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // Plain ASCII leaves here too, since a length of 1 never counts as formed. E0 80 80 decodes to
  // 0, below its low of 800 hex, so it is refused and E0 is taken alone as Latin-1.
  if (!formed || value < low || value > 0x10FFFF || surrogate) {
    *code = lead;
    return 1;
  }
  *code = value;
  return length;
}

// The code must be above 7F, as the caller ensures; ASCII would come out as two bytes. E9 becomes
// C3 (C0 | 3) and A9 (80 | 29).
void WriteUtf8(FILE* stream, uint32_t code) {
  if (code < 0x800) {
    std::fputc(static_cast<int>(0xC0 | (code >> 6)), stream);
  } else if (code < 0x10000) {
    std::fputc(static_cast<int>(0xE0 | (code >> 12)), stream);
    std::fputc(static_cast<int>(0x80 | ((code >> 6) & 0x3F)), stream);
  } else {
    std::fputc(static_cast<int>(0xF0 | (code >> 18)), stream);
    std::fputc(static_cast<int>(0x80 | ((code >> 12) & 0x3F)), stream);
    std::fputc(static_cast<int>(0x80 | ((code >> 6) & 0x3F)), stream);
  }
  std::fputc(static_cast<int>(0x80 | (code & 0x3F)), stream);
}

// A null result means the character is written unchanged.
const char* HtmlEscape(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
  }
}

// The empty braces end a command name, so that a letter or space after it is not swallowed.
const char* LatexEscape(char c) {
  switch (c) {
    case '\\': return "\\textbackslash{}";
    case '{': return "\\{";
    case '}': return "\\}";
    case '$': return "\\$";
    case '&': return "\\&";
    case '#': return "\\#";
    case '_': return "\\_";
    case '%': return "\\%";
    case '~': return "\\textasciitilde{}";
    case '^': return "\\textasciicircum{}";
    case '|': return "\\textbar{}";  // the chess package makes '|' switch its move mode
    default: return nullptr;
  }
}

// The characters from begin up to end. No UTF-8 sequence reaches past end: the byte there is
// ASCII or the terminator.
void WriteOutputRun(FILE* stream, AnnotationFormat format, const unsigned char* begin, const unsigned char* end) {
  if (format == AnnotatePgn) {
    std::fwrite(begin, 1, static_cast<size_t>(end - begin), stream);
    return;
  }
  for (const unsigned char* c = begin; c < end;) {
    uint32_t code;
    const int length = NextCharacter(c, &code);
    if (code <= kLastAscii) {
      const char ascii = static_cast<char>(code);
      const char* escape = format == AnnotateHtml ? HtmlEscape(ascii) : LatexEscape(ascii);
      if (escape) std::fputs(escape, stream);
      else std::fputc(ascii, stream);
    } else if (format == AnnotateHtml) {
      std::fprintf(stream, "&#%u;", static_cast<unsigned>(code));
    } else {
      WriteUtf8(stream, code);
    }
    c += length;
  }
}

}  // namespace

const char* AnnotationSuffix(AnnotationFormat format) { return kFormats[format].suffix; }

const char* AnnotationLineEnd(AnnotationFormat format) { return kFormats[format].line_end; }

void WriteOutputText(FILE* stream, AnnotationFormat format, const char* text) {
  // Unsigned, so that bytes from 80 hex up compare as 128 to 255 in the range tests.
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
  WriteOutputRun(stream, format, begin, begin + std::strlen(text));
}

void WriteTagValue(FILE* stream, AnnotationFormat format, const char* value) {
  if (format != AnnotatePgn) {
    WriteOutputText(stream, format, value);
    return;
  }
  // Going byte by byte is enough: neither escaped character can occur inside a UTF-8 sequence,
  // whose bytes are all above 7F.
  for (const char* c = value; *c; ++c) {
    if (*c == '\\' || *c == '"') std::fputc('\\', stream);
    std::fputc(*c, stream);
  }
}
