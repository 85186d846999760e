// The book move choice on small books written by the tests: what "show book" shows, which
// books are accepted, start-book weights, the random draw, and a stop asked for by input.
#include "book/choose.h"

#include <gtest/gtest.h>
#include <fcntl.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "book/build.h"
#include "book/book_format.h"
#include "book/book_session.h"
#include "driver/input.h"
#include "driver/ponder.h"
#include "driver/state.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "search/search_hooks.h"
#include "search/time.h"
#include "support/captured_stdout.h"

namespace {

using book_test::Entry;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const std::string kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
const std::string kAfterD4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -";
const std::string kAfterC4 = "rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq -";
constexpr uint32_t kWhiteWon = 0x80u << 24;

// The start position's book: e4 played 60 times, d4 30, c4 once, all won by White somewhere.
std::string SmallBook(uint32_t version = book_test::kVersion22_8) {
  return book_test::BookFileBytes(book_test::ClustersOf({{book_test::MoveKeyOfFens(kStart, kAfterE4), kWhiteWon | 60, 0},
                                                         {book_test::MoveKeyOfFens(kStart, kAfterD4), kWhiteWon | 30, 0},
                                                         {book_test::MoveKeyOfFens(kStart, kAfterC4), kWhiteWon | 1, 0}}),
                                  version);
}

MoveWord MoveOf(const char* text) {
  char copy[16];
  std::snprintf(copy, sizeof copy, "%s", text);
  return ParseMoveText(RootBlock(), copy, 0, white, 1, 0);
}

class BookChoice : public book_test::BookSession {
 protected:
  // With the small main book and a start book built from games, the tables of one consult.
  std::string ConsultWithStartBook(const std::string& games) {
    UseMainBook(SmallBook());
    const std::string pgn = Path("start.pgn"), start = Path("start.bin");
    test_support::WriteText(pgn, games);
    EXPECT_EQ(book_test::BuildQuietly(pgn, start).outcome, BookBuilt);
    UseStartBook(start);
    show_candidates = 1;
    std::string printed;
    Consult(&printed);
    show_candidates = 0;
    return printed;
  }
  // How often count consults of the start position play e4 and d4.
  static std::pair<int, int> DrawsOfE4AndD4(int count) {
    int e4 = 0, d4 = 0;
    for (int i = 0; i < count; ++i) {
      const MoveWord move = Consult();
      e4 += move == MoveOf("e4");
      d4 += move == MoveOf("d4");
    }
    return {e4, d4};
  }
};

TEST_F(BookChoice, ShowBookPrintsCountsAndPercentagesAndMarksTheRareMove) {
  UseMainBook(SmallBook());
  show_candidates = 1;
  std::string printed;
  const MoveWord move = Consult(&printed);
  EXPECT_TRUE(move == MoveOf("e4") || move == MoveOf("d4")) << printed;
  for (const char* row : {"    e4         60   65", "    d4         30   32", "    c4?         1    1"})
    EXPECT_NE(printed.find(row), std::string::npos) << row << "\n" << printed;
  EXPECT_NE(printed.find("               book moves {e4, d4}\n"), std::string::npos) << printed;
  EXPECT_EQ(last_book_choices, 3);
  EXPECT_GT(last_book_cluster, 0);
}

TEST_F(BookChoice, VersionWordsFrom20_17AreAccepted) {
  struct {
    uint32_t version;
    bool accepted;
  } cases[] = {{0x00140011, true}, {0x00150000, true}, {0x00160008, true}, {0x00140010, false}, {0x0013FFFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    test_support::WriteText(Path("book.bin"), SmallBook(c.version));
    const std::string printed = test_support::OutputOf([&] { OpenBookFiles(directory_.c_str()); });
    EXPECT_EQ(main_book != nullptr, c.accepted);
    EXPECT_EQ(printed.find("ERROR!  book.bin not made by version 20.17 or later") != std::string::npos, !c.accepted)
        << printed;
    CloseMainAndStartBook();
  }
  // Too short to hold the index and the version word: refused as well.
  test_support::WriteText(Path("book.bin"), std::string(131075, '\0'));
  test_support::OutputOf([&] { OpenBookFiles(directory_.c_str()); });
  EXPECT_EQ(main_book, nullptr);
}

TEST_F(BookChoice, StartBookWeightsShareTheDrawByPercent) {
  const std::string printed =
      ConsultWithStartBook("[Site \"a\"]\n\n1. e4 {play 60} *\n\n[Site \"b\"]\n\n1. d4 {play 30} *\n");
  EXPECT_NE(printed.find("    6000.0  60"), std::string::npos) << printed;
  EXPECT_NE(printed.find("    3000.0  30"), std::string::npos) << printed;
  const auto [e4, d4] = DrawsOfE4AndD4(300);
  EXPECT_EQ(e4 + d4, 300);
  EXPECT_GT(e4, 1.4 * d4);
  EXPECT_LT(e4, 2.9 * d4);
}

TEST_F(BookChoice, SquaredWeightsBeyondThirtyTwoBitsStillDrawByWeight) {
  // freq 50 makes e4's weight about 49,000: squared, the total passes 2^31.
  UseMainBook(SmallBook());
  frequency_weight = 50;
  const auto [e4, d4] = DrawsOfE4AndD4(300);
  EXPECT_EQ(e4 + d4, 300);
  EXPECT_GT(d4, 15);  // about a fifth
  EXPECT_GT(e4, 3 * d4 / 2);
}

TEST_F(BookChoice, DamagedLearnedValuesCountAsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  UseMainBook(book_test::BookFileBytes(
      book_test::ClustersOf({{book_test::MoveKeyOfFens(kStart, kAfterE4), kWhiteWon | 60, nan},
                             {book_test::MoveKeyOfFens(kStart, kAfterD4), kWhiteWon | 60, 1e30f}})));
  show_candidates = 1;
  std::string printed;
  Consult(&printed);
  // The learn column of each row of the first table.
  auto learn_of = [&](const std::string& move) {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::vector<std::string> words;
      for (std::string word; fields >> word;) words.push_back(word);
      if (words.size() == 8 && words[0] == move) return words[4];
    }
    return std::string("none");
  };
  EXPECT_EQ(learn_of("e4"), "0.00") << printed;
  // The other, far beyond any learned value, is held at a bound.
  EXPECT_NE(printed.find("100000.00"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("nan"), std::string::npos) << printed;
}

TEST_F(BookChoice, WhatIsKeptSelectedAndConsidered) {
  constexpr uint32_t kBang = 0x08u << 24, kMistake = 0x02u << 24;
  auto book = [](uint32_t e4, uint32_t d4, uint32_t c4) {
    return book_test::BookFileBytes(book_test::ClustersOf({{book_test::MoveKeyOfFens(kStart, kAfterE4), e4, 0},
                                                           {book_test::MoveKeyOfFens(kStart, kAfterD4), d4, 0},
                                                           {book_test::MoveKeyOfFens(kStart, kAfterC4), c4, 0}}));
  };
  struct {
    const char* name;
    std::string main_book;
    BookConsult consult;
    int width;
    const char* accept;   // "book mask accept", or nullptr
    bool supplies;        // a book move comes out
    const char* printed;  // a line that must be printed, or ""
  } cases[] = {
      {"six engine moves since the book: consulted", SmallBook(), {6, false}, 5, nullptr, true,
       "               book moves {e4, d4}\n"},
      {"seven: not consulted", SmallBook(), {7, false}, 5, nullptr, false, ""},
      {"every move marked \"?\": nothing stays", book(kWhiteWon | kMistake | 60, kWhiteWon | kMistake | 30, kWhiteWon | kMistake | 1),
       {0, false}, 5, nullptr, false, ""},
      {"width 0 still considers both \"!\" moves", book(kWhiteWon | kBang | 60, kWhiteWon | kBang | 30, kWhiteWon | 20),
       {0, false}, 0, nullptr, true, "               moves considered {e4, d4}\n"},
      {"width 0 without a \"!\" move: no book move", SmallBook(), {0, false}, 0, nullptr, false, ""},
      {"accepting only \"!\" without one falls to every move that stayed", SmallBook(), {0, false}, 5, "!", true,
       "               book moves {e4, d4}\n"},
      {"a move sought to ponder on: every count one higher", SmallBook(), {0, true}, 5, nullptr, true,
       "    e4         61   64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseMainBook(c.main_book);
    width_limit = c.width;
    accept_mask = c.accept ? ParseAnnotationFlags(c.accept) : 0xFFFFFFFC;
    show_candidates = 1;
    std::snprintf(last_pv_text, sizeof last_pv_text, "before");
    SearchBlock* root = RootBlock();
    LoadStartPosition(root);
    root->plies.ply_state[1] = root->plies.ply_state[0];
    int supplied = 0;
    const std::string printed = test_support::OutputOf([&] { supplied = ChooseBookMove(root, white, 0, c.consult); });
    EXPECT_EQ(supplied != 0, c.supplies) << printed;
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    // The "book moves (" text is written whenever a move stayed, but not while pondering.
    if (c.consult.searching_for_ponder_move) {
      EXPECT_STREQ(last_pv_text, "before");
    } else if (c.supplies) {
      EXPECT_EQ(std::string(last_pv_text).rfind("book moves (", 0), 0u) << last_pv_text;
    }
    CloseMainAndStartBook();
  }
}

TEST_F(BookChoice, StartBookPercentagesAboveNinetyNineCountAsNinetyNine) {
  // 60 + 60: t = 1000 (no considered move without a weight), d = 99, so each gets 60000.
  const std::string printed =
      ConsultWithStartBook("[Site \"a\"]\n\n1. e4 {play 60} *\n\n[Site \"b\"]\n\n1. d4 {play 60} *\n");
  EXPECT_NE(printed.find("   60000.0  60"), std::string::npos) << printed;
}

TEST_F(BookChoice, AStopAskedForByInputHoldsAfterTheBookSearch) {
  // The book offers only king moves that leave the queen to be taken: its search ends below
  // -50. The "?" that stopped it must also keep the normal search from running on.
  const char* fen = "4k3/8/8/3q4/8/8/3Q4/4K3 w - -";
  const std::string after_f1 = "4k3/8/8/3q4/8/8/3Q4/5K2 b - -", after_f2 = "4k3/8/8/3q4/8/8/3Q1K2/8 b - -";
  UseMainBook(book_test::BookFileBytes(book_test::ClustersOf(
      {{book_test::MoveKeyOfFens(fen, after_f1), kWhiteWon | 10, 0}, {book_test::MoveKeyOfFens(fen, after_f2), kWhiteWon | 10, 0}})));
  random_choice = 0;
  const Color side = test_support::SetPosition(fen);
  search_modes.xboard_mode = 1;
  search_modes.searching_own_move = 1;
  driver.search_input_state = InputNone;
  std::snprintf(input.pending_input, sizeof input.pending_input, "?\n");
  input.pending_length = 2;
  search_limits.depth_limit = 40;
  search_limits.node_limit = 3000000;  // bounds the normal search should it run
  time_control.fixed_move_time = 0;
  time_control.own_clock = time_control.opponent_clock = 100000000;
  BoundInputPollInterval();
  InstallSearchInputHandler(HandleWaitingInput);
  test_support::OutputOf([&] { RunIterations(side, kSearchForMove, false); });
  InstallSearchInputHandler(nullptr);
  const MoveWord played = RootBlock()->lines.variations[0].line_moves[1];
  EXPECT_EQ(stop_from_input.load(), 1);
  EXPECT_TRUE(played == ParseMoveText(RootBlock(), const_cast<char*>(std::string("Kf1").data()), 0, white, 1, 0) ||
              played == ParseMoveText(RootBlock(), const_cast<char*>(std::string("Kf2").data()), 0, white, 1, 0))
      << FormatMoveText(RootBlock(), played, 0, white);
  search_limits.depth_limit = 0;
  search_limits.node_limit = 0;
  driver = DriverFlags{};
  DiscardPendingInput();
}

}  // namespace
