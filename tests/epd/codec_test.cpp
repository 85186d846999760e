/*
 * Checks the text form of EPD records: what the parser accepts, what it refuses and with which
 * message, and the one canonical spelling the encoder gives back. Most cases go through
 * Normalised, which parses a line, encodes the record and frees it, so a wrong result may come
 * from either half. The later tests work on records directly, on a line of the shared data and on
 * whole files rewritten by EPDCanonicalizeFile.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "epd/file_processors.h"
#include "support/epd_kit.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using test_support::TakeText;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The canonical line of the text, or "null" when it does not parse.
std::string Normalised(const std::string& text) {
  EPDRecord* record = EPDParseText(text.c_str());
  if (!record) return "null";
  // The text is taken into a string of its own before the record is freed, so the result does not
  // depend on the record.
  std::string line = TakeText(EPDEncode(record));
  EPDFreeRecord(record);
  return line;
}

TEST(EPDTextCodec, ReadsAndWritesCanonicalLines) {
  const std::string s = kStart;
  struct Case {
    std::string text, expected;
  };
  // Field letters may come in either case, so "B Kq E3" is written "b Kq e3", but castling letters
  // must keep the order KQkq, so "kQ" is refused. The last case shows the whole canonical form:
  // runs of blanks shrink to one, operations are sorted by opcode (acd, bm, id) and bm operands
  // are sorted too, where "Nf3" precedes "e4" because capitals sort before small letters.
  const Case cases[] = {
      {"", "null"},
      {" \t\r\n", "null"},
      {s + " 0 1", "null"},  // FEN clocks read as an operation without its ';'
      {s, s},
      {s + " \r\n", s},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR B Kq E3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b Kq e3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kQ -", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK -", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -e3", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3x", "null"},
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "null"},
      {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "null"},
      {"8/rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "null"},
      {"rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "null"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw KQkq -", "null"},
      {s + " noop;", s + " noop;"},
      {s + " bm e4", "null"},
      {s + " ;", "null"},
      {s + " c0 \"a b; c\";", s + " c0 \"a b; c\";"},
      {s + " c0 a\"b;", s + " c0 a\"b;"},
      {s + " c0 \"\";", s + " c0 \"\";"},
      {s + " c0 \"a\"\"b\";", s + " c0 \"a\" \"b\";"},
      {s + " c0 \"open;", "null"},
      {s + " bm e4;id x;", s + " bm e4; id x;"},
      {"  " + s + "   id   x ;  bm  e4 Nf3 ;  acd 3;", s + " acd 3; bm Nf3 e4; id x;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.text), c.expected) << c.text;
}

TEST(EPDTextCodec, ALineThatIsNoRecordSaysWhatIsWrong) {
  const std::string p = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {"", "no record on the line"},
      {" \t\r\n", "no record on the line"},
      {"rnbqkbnr/pppppppp/8/8 w KQkq -", "the piece placement is not valid"},
      {p + "\n", "the side to move is missing"},
      {p, "the side to move is missing"},
      {p + " x KQkq -", "the side to move is not valid"},
      {p + " wb KQkq -", "the side to move is not valid"},
      {p + " w", "the castling field is missing"},
      {p + " w qkQK -", "the castling field is not valid"},
      {p + " w KQkq", "the en passant field is missing"},
      {p + " w KQkq e9", "the en passant field is not valid"},
      {p + " w KQkq - 0 1", "an operation is not ended by ';'"},
      {p + " w KQkq - ;", "an operation does not begin with an opcode"},
      {p + " w KQkq - c0 \"open;", "a string operand is not closed"},
      {p + " w KQkq - id x; bm e4", "an operation is not ended by ';'"},
  };
  // The fault starts as null for each case, so a message left by the case before cannot satisfy
  // the comparison.
  for (const auto& c : cases) {
    const char* fault = nullptr;
    EXPECT_EQ(EPDParseTextTellingFault(c.text.c_str(), &fault), nullptr) << c.text;
    EXPECT_STREQ(fault, c.fault) << c.text;
  }
  // Starting from a text that is no fault shows that a successful parse itself sets the pointer to
  // null.
  const char* fault = "unset";
  EPDRecord* record = EPDParseTextTellingFault((p + " w KQkq - id x;\r\n").c_str(), &fault);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(fault, nullptr);
  EPDFreeRecord(record);
}

// The operations are attached as id, bm and come out as bm, id. Encoding sorts the record's own
// list, not a copy: afterwards first_operation is bm, so a pointer to the first operation held
// across EPDEncode may no longer be the first.
TEST(EPDTextCodec, EncodingPutsTheGivenRecordInOrder) {
  EPDRecord* record = EPDParseText(kStart);
  ASSERT_NE(record, nullptr);
  EPDAttachOperation(record, EPDNewNamedOperation("id"));
  EPDAttachOperation(record, EPDNewNamedOperation("bm"));
  EXPECT_EQ(TakeText(EPDEncode(record)), std::string(kStart) + " bm; id;");
  EXPECT_STREQ(record->first_operation->opcode, "bm");
  EPDFreeRecord(record);
}

TEST(EPDTextCodec, EmptyOperationOfBratkoKopecLineOneIsRefused) {
  REQUIRE_SHARED_DATA();
  std::ifstream file(std::string(MORVIK_DATA_DIR) + "/epd/bratko-kopec.epd", std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  // Makes sure the line still holds the lone semicolon that the refusal is about, so other data
  // cannot pass for the wrong reason.
  ASSERT_NE(line.find(" ; "), std::string::npos);
  EXPECT_EQ(Normalised(line), "null");
}

// The long line is already canonical (c0 sorts before id), so the output must equal the input byte
// for byte. The short second record shows that reading goes on at the right place after the long
// one.
TEST(EPDTextCodec, AHundredThousandCharacterOperandComesThroughWhole) {
  const std::string operand(100000, 'x');
  const std::string line = std::string(kStart) + " c0 \"" + operand + "\"; id y;";
  const std::string input = test_support::TempPath("long.epd");
  const std::string output = test_support::TempPath("long.out");
  test_support::WriteText(input, line + "\n" + kStart + " id z;\n");
  ASSERT_EQ(EPDCanonicalizeFile(input.c_str(), output.c_str()), 1);
  EXPECT_EQ(test_support::ReadText(output), line + "\n" + kStart + " id z;\n") << "one record, not pieces of one";
  std::remove(input.c_str());
  std::remove(output.c_str());
}

// Letters that stand for nothing give -1, and indexes count from zero, so file H is 7.
TEST(EPDTextCodec, LetterLookupsAreCaseBlind) {
  EXPECT_EQ(EPDPieceLetterIndex('q'), kQueenKind);
  EXPECT_EQ(EPDPieceLetterIndex('x'), -1);
  EXPECT_EQ(EPDColorLetterIndex('B'), kKitBlack);
  EXPECT_EQ(EPDFileLetterIndex('H'), 7);
  EXPECT_EQ(EPDRankLetterIndex('9'), -1);
  EXPECT_TRUE(EPDSameLetter('e', 'E'));
}

}  // namespace
