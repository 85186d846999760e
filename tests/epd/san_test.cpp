/*
 * Checks how moves are written as SAN and how written text is matched to a legal move. Both work
 * on the kit's current move list, so a test first prepares the kit and, for other positions, loads
 * them with LoadKit. A SANVariant holds one choice for each way in which the spelling can differ,
 * and EPDNextSANVariant steps through the combinations. The decoder is tested twice: against a
 * table of hand-written forms, and against a slow reference here that spells every variant of
 * every move until one equals the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/epd_kit.h"

namespace {

using test_support::ListMove;
using test_support::ListTexts;
using test_support::LoadKit;
using test_support::PrepareKit;
using test_support::Spelled;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// One text to decode in one position. The expected value is the standard spelling of the move
// found, whatever form the text had.
struct DecodeCase {
  const char* epd;
  const char* text;
  const char* expected;  // standard SAN of the move decoded, "" for none
};

// Marks may be missing but not false: Qxf7 finds the mating move Qxf7#, while Nf3+ finds nothing
// because that knight move gives no check. Where case alone separates two moves it decides, so bc4
// is the pawn's capture and Bc4 the bishop's.
TEST(SANDecoder, WrittenFormsOfOneMove) {
  const char* after_e4_d5 = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6";
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char* promotes = "8/4P3/k7/8/8/8/8/4K3 w - -";
  const char* mates = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
  const char* checks = "rnbqkbnr/ppppp1pp/5p2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
  const char* stalemates = "k7/8/1Q6/8/8/8/8/7K w - -";
  const char* pawn_or_bishop = "4k3/8/8/8/2p5/1P6/8/4KB2 w - -";
  const char* en_passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
  const DecodeCase cases[] = {
      {kStart, "Nf3", "Nf3"}, {kStart, "nf3", "Nf3"}, {kStart, "Ngf3", "Nf3"}, {kStart, "N1f3", "Nf3"},
      {kStart, "Ng1f3", "Nf3"}, {kStart, "Ng1-f3", "Nf3"}, {kStart, "N-f3", "Nf3"},
      {kStart, "e4", "e4"}, {kStart, "e2e4", "e4"}, {kStart, "e2-e4", "e4"}, {kStart, "E4", "e4"},
      {after_e4_d5, "exd5", "exd5"}, {after_e4_d5, "ed5", "exd5"}, {after_e4_d5, "e:d5", "exd5"},
      {after_e4_d5, "exd", "exd5"}, {after_e4_d5, "ed", "exd5"}, {after_e4_d5, "e4xd5", "exd5"},
      {castles, "O-O", "O-O"}, {castles, "0-0", "O-O"}, {castles, "OO", "O-O"}, {castles, "00", "O-O"},
      {castles, "o-o", "O-O"}, {castles, "Kg1", "O-O"}, {castles, "Ke1g1", "O-O"}, {castles, "Ke1-g1", "O-O"},
      {castles, "O-O-O", "O-O-O"}, {castles, "000", "O-O-O"},
      {promotes, "e8=Q", "e8=Q"}, {promotes, "e8Q", "e8=Q"}, {promotes, "e8/Q", "e8=Q"}, {promotes, "e8(Q)", "e8=Q"},
      {promotes, "e8=N", "e8=N"}, {promotes, "e7e8q", "e8=Q"},
      {mates, "Qxf7#", "Qxf7#"}, {mates, "Qxf7", "Qxf7#"}, {mates, "Qxf7+", "Qxf7#"}, {mates, "Qxf7++", "Qxf7#"},
      {checks, "Qh5+", "Qh5+"}, {checks, "Qh5ch", "Qh5+"}, {checks, "Qh5", "Qh5+"},
      {stalemates, "Qc7", "Qc7"}, {stalemates, "Qc7=", "Qc7"},
      {pawn_or_bishop, "bc4", "bxc4"}, {pawn_or_bishop, "Bc4", "Bxc4"}, {pawn_or_bishop, "bxc4", "bxc4"},
      {en_passant, "exd6", "exd6"}, {en_passant, "exd6ep", "exd6"}, {en_passant, "ed", "exd6"},
      // Texts that name no move; none may match.
      {kStart, "Nf3+", ""}, {kStart, "Ng1f3+", ""}, {kStart, "e9", ""}, {mates, "Qxf7+++", ""},
      {kStart, "Nf3aaaaaaaaaaaaa", ""}, {kStart, "Nf3            ", ""}, {kStart, "", ""}, {kStart, "Ke2", ""},
      {kStart, "O-O", ""}, {kStart, "a5", ""}, {kStart, "N", ""}, {kStart, "*", ""},
  };
  PrepareKit();
  for (const DecodeCase& c : cases) {
    ASSERT_TRUE(LoadKit(c.epd)) << c.epd;
    const EPDMove* move = EPDMatchSAN(c.text);
    // No match is turned into an empty text, so the rows that expect "" pass only when the decoder
    // returned null.
    EXPECT_EQ(move ? Spelled(move) : "", c.expected) << c.epd << " text " << c.text;
  }
  ASSERT_TRUE(LoadKit(stalemates));
  // The pointers are compared: the decoder returns the entry in the move list itself, not a copy
  // of it.
  EXPECT_EQ(EPDMatchSAN("Qc7"), ListMove("Qc7"));
}

// Black is mated here, so the list is empty and even a well-formed king move has nothing to match.
TEST(SANDecoder, EmptyListMatchesNothing) {
  PrepareKit();
  ASSERT_TRUE(LoadKit("k7/1Q6/1K6/8/8/8/8/8 b - -"));
  EXPECT_EQ(EPDMatchSAN("Ka7"), nullptr);
}

TEST(SANCoder, StandardTextIsPaddedWithNuls) {
  PrepareKit();
  char text[kSANBufferBytes];
  // The buffer starts full of 'z' and is compared over its whole length, so a coder that wrote
  // only one closing nul would fail.
  std::memset(text, 'z', sizeof text);
  EPDSpellSAN(ListMove("e4"), text);
  EXPECT_EQ(std::memcmp(text, "e4\0\0\0\0\0\0\0\0\0\0\0\0\0\0", kSANBufferBytes), 0);
}

TEST(SANCoder, VariantsWriteEachChoice) {
  struct Case {
    const char* epd;
    const char* san;
    // Zero is the standard spelling, and choices left out at the end are zero. In the first row, 3
    // in field 0 writes the capture as * and 1 in field 5 leaves off the target rank, which turns
    // exd5 into e*d. In the last row, 7 in field 2 leaves the check mark out.
    int16_t choices[kSANChoices];  // in field order
    const char* expected;
  };
  const Case cases[] = {
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6", "exd5", {3, 0, 0, 0, 0, 1}, "e*d"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6", "exd5", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       "e4-d5"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "Qxf7#", {0, 1, 0, 0, 0, 0, 3}, "qxf7++"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", {0, 0, 0, 2}, "OOO"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", {0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 1, 1}, "Ke1-g1"},
      {"8/4P3/k7/8/8/8/8/4K3 w - -", "e8=R", {0, 0, 0, 0, 2}, "e8/R"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nbd2", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, "Nb1d2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "R1a3", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}, "Ra1-a3"},
      {"k7/8/1Q6/8/8/8/8/7K w - -", "Qc7", {0, 0, 0, 0, 0, 0, 0, 0, 1}, "Qc7="},
      {"rnbqkbnr/ppppp1pp/5p2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", "Qh5+", {0, 0, 7}, "Qh5"},
  };
  PrepareKit();
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadKit(c.epd));
    const EPDMove* move = ListMove(c.san);
    ASSERT_NE(move, nullptr) << c.san;
    SANVariant variant{};
    // The table holds pointers to members, which lets a loop set the named fields of the variant
    // by index.
    for (int field = 0; field < kSANChoices; ++field) variant.*kSANVariantFields[field] = c.choices[field];
    char text[kSANBufferBytes];
    EPDSpellSANVariant(move, text, &variant);
    EXPECT_STREQ(text, c.expected) << c.san;
  }
}

// Capitals sort before small letters in byte order, so the knight moves come before the pawn
// moves. O-O comes before O-O-O because it is a prefix of it.
TEST(SANCoder, OrderingByTextPutsPiecesFirst) {
  PrepareKit();
  EPDOrderMovesBySAN();
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Na3", "Nc3", "Nf3", "Nh3", "a3", "a4", "b3", "b4", "c3", "c4",
                                                   "d3", "d4", "e3", "e4", "f3", "f4", "g3", "g4", "h3", "h4"}));
  ASSERT_TRUE(LoadKit("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  EPDOrderMovesBySAN();
  const std::vector<std::string> texts = ListTexts();
  EXPECT_LT(std::find(texts.begin(), texts.end(), "O-O"), std::find(texts.begin(), texts.end(), "O-O-O"));
}

TEST(SANCoder, OdometerWrapsFieldZeroFastest) {
  int16_t bounds[kSANChoices];
  // A bound is the number of values a field may take, so 1 holds it at zero. With only fields 0
  // and 11 set to 2 there are 2 x 2 = 4 combinations, in the order (0,0), (1,0), (0,1), (1,1) for
  // capture_mark and from_rank.
  for (int16_t& b : bounds) b = 1;
  bounds[0] = 2;
  bounds[11] = 2;
  SANVariant v{};
  EXPECT_EQ(EPDNextSANVariant(&v, bounds), 0);
  EXPECT_EQ(v.capture_mark, 1);
  EXPECT_EQ(EPDNextSANVariant(&v, bounds), 0);
  EXPECT_EQ(v.capture_mark, 0);
  EXPECT_EQ(v.from_rank, 1);
  EXPECT_EQ(EPDNextSANVariant(&v, bounds), 0);
  // The fourth step goes past the last combination: it returns 1 and leaves all fields at zero
  // again.
  EXPECT_EQ(EPDNextSANVariant(&v, bounds), 1);
  EXPECT_EQ(v.capture_mark + v.from_rank, 0);
}

// The decoder as the plain odometer: every variant in order, every move in list order.
const EPDMove* DecodeByOdometer(const char* text) {
  // An empty list or a text that would not fit the buffer is turned away first. The length check
  // also keeps the copy into lowered within its array.
  const int count = EPDMoveCount();
  if (count == 0 || std::strlen(text) >= kSANBufferBytes) return nullptr;
  int16_t bounds[kSANChoices];
  for (int16_t& b : bounds) b = 1;
  // Lower case is open for every list. The other fields stay at 1 until some move in the list can
  // use them, which keeps the number of combinations down.
  bounds[1] = 2;
  // The bounds are shared by the whole list, not kept per move: one capture anywhere opens all
  // five capture marks for the stepping below.
  for (const EPDMove* m = kit.position.list_start; m < kit.position.list_start + count; ++m) {
    const bool captures = m->captured != kEmptySquare || m->kind == kEnPassantMove;
    if (captures) bounds[0] = 5;
    if (m->flags & kMoveCheck) bounds[2] = 3;
    if (m->kind == kCastleKingSide || m->kind == kCastleQueenSide) bounds[3] = 5;
    if (m->kind >= kPromoteKnight) bounds[4] = 4;
    if (kit_code_to_piece[m->mover] == kPawnKind) bounds[5] = 2;
    if (m->flags & kMoveMate) bounds[6] = 4;
    if (m->kind == kEnPassantMove) bounds[7] = 2;
    if (m->flags & kMoveStalemate) bounds[8] = 2;
    if (!captures) bounds[9] = 2;
    if (!(m->flags & kNeedsFromFile)) bounds[10] = 3;
    if (!(m->flags & kNeedsFromRank)) bounds[11] = 3;
  }
  char lowered[kSANBufferBytes + 1] = {};
  for (size_t i = 0; text[i]; ++i) lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  SANVariant v{};
  // Variants are the outer loop and moves the inner one, so an earlier variant wins over an
  // earlier move. That is why bxc4 goes to the pawn, which matches in the standard spelling,
  // before lower case is tried and the bishop's Bxc4 could match too.
  do {
    for (const EPDMove* m = kit.position.list_start; m < kit.position.list_start + count; ++m) {
      char spelled[kSANBufferBytes];
      EPDSpellSANVariant(m, spelled, &v);
      // A lower-case variant is compared with the lowered text, so NF3 or nf3 can still match.
      // Other variants need the exact case.
      if (std::strcmp(spelled, v.lower_case ? lowered : text) == 0) return m;
    }
  } while (!EPDNextSANVariant(&v, bounds));
  return nullptr;
}

// Small lists that show every choice: captures, checks, mates, stalemates, castling,
// promotions, en passant and ambiguous origins.
TEST(SANDecoder, AgreesWithThePlainOdometer) {
  const char* positions[] = {
      "r3k3/1P6/8/3pP3/8/8/8/4K2R w Kq d6",
      "7k/5Q2/6K1/8/8/8/8/8 w - -",
      "4k3/8/8/8/8/5N2/2b5/1N2K3 w - -",
      "r3k2r/8/8/8/8/8/1p6/R3K3 b Qkq -",
      "4k3/8/8/8/2p5/1P6/8/4KB2 w - -",
  };
  // The seed is fixed, so the same texts are tried in every run and a failure can be repeated.
  std::mt19937 random(19);
  PrepareKit();
  for (const char* epd : positions) {
    ASSERT_TRUE(LoadKit(epd)) << epd;
    // These three name no move, so both decoders have to agree on null as well.
    std::vector<std::string> texts = {"Zz9", "a1a1", "O-O-O-O"};
    for (int i = 0; i < EPDMoveCount(); ++i) {
      for (int sample = 0; sample < 3; ++sample) {
        SANVariant v{};
        // The value may lie beyond what the field or the move can use. That does no harm, since
        // only the resulting text goes to the two decoders and they just have to agree on it.
        for (int field = 0; field < kSANChoices; ++field) v.*kSANVariantFields[field] = random() % 5;
        char text[kSANBufferBytes];
        EPDSpellSANVariant(kit.position.list_start + i, text, &v);
        texts.push_back(text);
        // The same text in capitals follows, which reaches the variants that ignore case. The
        // closing nul is not changed by toupper.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        texts.push_back(text);
      }
    }
    for (const std::string& text : texts)
      EXPECT_EQ(EPDMatchSAN(text.c_str()), DecodeByOdometer(text.c_str())) << epd << " text " << text;
  }
}

}  // namespace
