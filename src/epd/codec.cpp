/*
 * Turns an EPD line into a record and a record back into its line. ParseFields moves one cursor
 * through the text: each field parser gets it by reference at a non-blank character and leaves it
 * just after its field, while ParseFields skips the blanks between. The first fault ends the parse
 * and EPDParseTextTellingFault frees the half-filled record, so the parsers need not undo what
 * they wrote into it. Parsing and encoding both leave the record in canonical order.
 */
#include "epd/codec.h"

#include <cstring>

#include "epd/growing_text.h"
#include "epd/services.h"
#include "epd/tables.h"

namespace {

constexpr int kRanks = 8, kFiles = 8;
constexpr const char* kCastlingLetters = "KQkq";  // bits 1, 2, 4, 8 in this order

// The range runs from tab to carriage return, newline included, which is how a trailing line end
// is skipped as blank space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsOpcodeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
const char* SkipSpace(const char* c) {
  while (IsSpace(*c)) ++c;
  return c;
}

template <size_t N>
int LetterIndex(const char (&table)[N], char c) {
  for (size_t i = 0; i < N; ++i)
    if (EPDSameLetter(table[i], c)) return static_cast<int>(i);
  return -1;
}

// Placement field; the cursor stops at the character after it. False on any error of form.
bool ParsePlacement(const char*& c, EPDRecord* record) {
  // The text starts at the eighth rank, which is index 7, while squares are numbered from a1 = 0:
  // rank index 3 and file index 4 give 3 * 8 + 4 = 28, the square e4.
  int rank = kRanks - 1, file = 0;
  for (; *c && !IsSpace(*c); ++c) {
    if (*c == '/') {
      if (file != kFiles || rank == 0) return false;
      --rank;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      const int run = *c - '0';
      // Tested before anything is written: a 7 after two pieces would reach 9 files and is
      // refused.
      if (file + run > kFiles) return false;
      for (int i = 0; i < run; ++i) EPDSetPackedSquare(record->board, rank * kFiles + file++, kEmptySquare);
    } else if (EPDIsPieceLetter(*c)) {
      if (file >= kFiles) return false;
      const int colour = (*c >= 'A' && *c <= 'Z') ? kKitWhite : kKitBlack;
      EPDSetPackedSquare(record->board, rank * kFiles + file++,
                         kit_color_piece_to_code[colour][EPDPieceLetterIndex(*c)]);
    } else {
      return false;
    }
  }
  return rank == 0 && file == kFiles;
}

bool ParseCastling(const char*& c, EPDRecord* record) {
  if (*c == '-') {
    ++c;
  } else {
    int next = 0;  // the letters must come in table order, each at most once
    for (; *c && !IsSpace(*c); ++c) {
      // The search starts after the last letter found, which enforces the order. "Kq" finds K at 0
      // and q at 3 and sets 1 | 8 = 9; in "qK" no letters are left in which to find the K.
      const char* found = std::strchr(kCastlingLetters + next, *c);
      if (!found) return false;
      next = static_cast<int>(found - kCastlingLetters) + 1;
      record->castling = static_cast<int16_t>(record->castling | (1 << (next - 1)));
    }
    if (next == 0) return false;
  }
  return !*c || IsSpace(*c);
}

bool ParseEnPassant(const char*& c, EPDRecord* record) {
  if (*c == '-') {
    ++c;
  } else if (EPDIsFileLetter(c[0]) && EPDIsRankLetter(c[1])) {
    // "e3" gives 2 * 8 + 4 = 20. A "-" writes nothing and leaves the value that EPDNewRecord set.
    record->ep = static_cast<int16_t>(EPDRankLetterIndex(c[1]) * kFiles + EPDFileLetterIndex(c[0]));
    c += 2;
  } else {
    return false;
  }
  return !*c || IsSpace(*c);
}

// One operation from its opcode to its ';', appended to the record when whole; null, or what
// is wrong with it.
const char* ParseOperation(const char*& c, EPDRecord* record) {
  if (!IsOpcodeChar(*c)) return "an operation does not begin with an opcode";
  const char* start = c;
  while (IsOpcodeChar(*c)) ++c;
  // Until its ';' is reached the operation belongs to this function, which frees it on the faults
  // below; once attached it is the record's.
  EPDOperation* operation = EPDNewOperation();
  operation->opcode = EPDCopyRange(start, static_cast<size_t>(c - start));
  c = SkipSpace(c);
  while (*c != ';') {
    if (!*c) {
      EPDFreeOperation(operation);
      return "an operation is not ended by ';'";
    }
    // The opening quote decides where the operand ends: a quoted one runs to the next '"' and may
    // hold blanks and ';', a bare one stops at either. The quotes are left out of the text and
    // live on in the kind.
    const bool quoted = *c == '"';
    if (quoted) ++c;
    start = c;
    if (quoted) {
      while (*c && *c != '"') ++c;
    } else {
      while (*c && *c != ';' && !IsSpace(*c)) ++c;
    }
    if (!*c) {
      EPDFreeOperation(operation);
      return quoted ? "a string operand is not closed" : "an operation is not ended by ';'";
    }
    EPDOperand* operand = EPDNewOperand();
    operand->kind = quoted ? kStringOperand : kSymbolOperand;
    operand->text = EPDCopyRange(start, static_cast<size_t>(c - start));
    EPDAttachOperand(operation, operand);
    if (quoted) ++c;  // the closing quote
    c = SkipSpace(c);
  }
  ++c;  // the ';'
  EPDAttachOperation(record, operation);
  return nullptr;
}

// Null when the text is a whole record, else what is wrong with it.
const char* ParseFields(const char* c, EPDRecord* record) {
  c = SkipSpace(c);
  if (!*c) return "no record on the line";
  if (!ParsePlacement(c, record)) return "the piece placement is not valid";
  c = SkipSpace(c);
  if (!*c) return "the side to move is missing";
  if (!EPDIsColorLetter(*c)) return "the side to move is not valid";
  record->colour = static_cast<int16_t>(EPDColorLetterIndex(*c++));
  // The side is one letter only: "wb" fails here.
  if (*c && !IsSpace(*c)) return "the side to move is not valid";
  c = SkipSpace(c);
  if (!*c) return "the castling field is missing";
  if (!ParseCastling(c, record)) return "the castling field is not valid";
  c = SkipSpace(c);
  if (!*c) return "the en passant field is missing";
  if (!ParseEnPassant(c, record)) return "the en passant field is not valid";
  for (c = SkipSpace(c); *c; c = SkipSpace(c))
    if (const char* fault = ParseOperation(c, record)) return fault;
  return nullptr;
}

char PieceLetterOf(int16_t code) {
  const char letter = kit_piece_letters[kit_code_to_piece[code]];
  // Lower case is made by arithmetic, so the piece table has to hold capitals.
  return kit_code_to_color[code] == kKitWhite ? letter : static_cast<char>(letter - 'A' + 'a');
}

void AppendFourFields(EPDGrowingText* out, const EPDRecord* record) {
  // The longest result is 81 characters: 64 pieces, 7 slashes, 3 blanks, the side, 4 castling
  // letters and 2 for the en passant square.
  char fields[96];
  int length = 0;
  for (int rank = kRanks - 1; rank >= 0; --rank) {
    int empties = 0;
    for (int file = 0; file < kFiles; ++file) {
      const int16_t code = EPDPackedSquare(record->board, rank * kFiles + file);
      if (code == kEmptySquare) {
        // Empty squares are only counted until a piece or the end of the rank writes their number;
        // a lone white pawn on the e-file gives "4P3".
        ++empties;
        continue;
      }
      if (empties) fields[length++] = static_cast<char>('0' + empties);
      empties = 0;
      fields[length++] = PieceLetterOf(code);
    }
    if (empties) fields[length++] = static_cast<char>('0' + empties);
    if (rank > 0) fields[length++] = '/';
  }
  fields[length++] = ' ';
  fields[length++] = record->colour == kKitBlack ? kit_color_letters[kKitBlack] : kit_color_letters[kKitWhite];
  fields[length++] = ' ';
  if (record->castling == 0) fields[length++] = '-';
  for (int bit = 0; bit < 4; ++bit)
    if (record->castling & (1 << bit)) fields[length++] = kCastlingLetters[bit];
  fields[length++] = ' ';
  // A value off the board means no square; 20 becomes file 20 % 8 = 4 and rank 20 / 8 = 2, which
  // is "e3".
  if (record->ep < 0 || record->ep > 63) {
    fields[length++] = '-';
  } else {
    fields[length++] = kit_file_letters[record->ep % kFiles];
    fields[length++] = kit_rank_letters[record->ep / kFiles];
  }
  EPDAppendText(out, fields, static_cast<size_t>(length));
}

}  // namespace

bool EPDSameLetter(char a, char b) {
  if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
  return a == b;
}

bool EPDIsPieceLetter(char c) { return EPDPieceLetterIndex(c) >= 0; }
int EPDPieceLetterIndex(char c) { return LetterIndex(kit_piece_letters, c); }
bool EPDIsColorLetter(char c) { return EPDColorLetterIndex(c) >= 0; }
int EPDColorLetterIndex(char c) { return LetterIndex(kit_color_letters, c); }
bool EPDIsFileLetter(char c) { return EPDFileLetterIndex(c) >= 0; }
int EPDFileLetterIndex(char c) { return LetterIndex(kit_file_letters, c); }
bool EPDIsRankLetter(char c) { return EPDRankLetterIndex(c) >= 0; }
int EPDRankLetterIndex(char c) { return LetterIndex(kit_rank_letters, c); }

EPDRecord* EPDParseText(const char* text) {
  const char* fault;
  return EPDParseTextTellingFault(text, &fault);
}

// On success the caller owns the record. The fault text is a string literal and must not be freed.
EPDRecord* EPDParseTextTellingFault(const char* text, const char** fault) {
  EPDRecord* record = EPDNewRecord();
  *fault = ParseFields(text, record);
  if (*fault) {
    EPDFreeRecord(record);
    return nullptr;
  }
  EPDPutInCanonicalOrder(record);
  return record;
}

char* EPDEncode(EPDRecord* record) {
  EPDPutInCanonicalOrder(record);
  // An upper estimate of the line: 96 covers the four fields, each opcode adds 2 for its blank and
  // ';', each operand 3 for its blank and two quotes. For " bm e4;" that is 4 + 5 = 9, of which 7
  // are used.
  size_t expected = 96;
  for (const EPDOperation* op = record->first_operation; op; op = op->next) {
    expected += std::strlen(op->opcode) + 2;
    for (const EPDOperand* operand = op->first_operand; operand; operand = operand->next)
      expected += (operand->text ? std::strlen(operand->text) : 0) + 3;
  }
  EPDGrowingText out = EPDStartText(expected);
  AppendFourFields(&out, record);
  for (const EPDOperation* op = record->first_operation; op; op = op->next) {
    EPDAppendChar(&out, ' ');
    EPDAppendString(&out, op->opcode);
    for (const EPDOperand* operand = op->first_operand; operand; operand = operand->next) {
      if (operand->kind != kStringOperand && operand->kind != kSymbolOperand) EPDReportSwitchFault("EPDEncode");
      EPDAppendChar(&out, ' ');
      if (operand->kind == kStringOperand) EPDAppendChar(&out, '"');
      // A string operand without text is still written, as an empty pair of quotes.
      if (operand->text) EPDAppendString(&out, operand->text);
      if (operand->kind == kStringOperand) EPDAppendChar(&out, '"');
    }
    EPDAppendChar(&out, ';');
  }
  return EPDFinishText(&out);
}
