// Book building in the process: the two shared collections against pgn-extract, the file's
// layout read byte by byte, and the rules of reading games, marks, results and weights.
#include "book/build.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_files.h"
#include "book/book_format.h"
#include "book/sort_runs.h"
#include "book/book_bytes.h"
#include "support/captured_stdout.h"
#include "support/command_output.h"
#include "support/epd_oracles.h"
#include "support/fen_setup.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using book_test::Entry;

// This and the other positions below have four FEN fields and no move counters. MoveKeyOfFens
// finds the mover by looking for " w " in the text, so the side field needs a space on both sides.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// What one build leaves behind. The bytes are read back from the output path even when the build
// was refused, which lets a test see whether an older file there survived.
struct Built {
  BookBuildOutcome outcome;
  BookBuildFigures figures;
  std::string bytes;
  std::string printed;
};

// Each test works in a temporary directory of its own with the game state reset, so neither files
// nor moves pass from one test to the next.
class BookBuild : public testing::Test {
 protected:
  void SetUp() override {
    ResetGameForTest();
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/morvik_build_XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Path(const std::string& name) const { return directory_ + "/" + name; }

  // Runs one build and gathers its results. The input path is used as given, while the output name
  // is placed in the test's directory. That name matters: "book.bin" and "oldbook.bin" are checked
  // for play counts in the low 24 bits, "start.bin" for play weights. A small capacity forces the
  // moves into several sort runs.
  Built Build(const std::string& input, const std::string& output, int max_ply, int min_play = 0,
              double win_lose = 0, int64_t capacity = kSortRunCapacity) {
    const std::string out = Path(output);
    BookBuildRequest request;
    // The request borrows these pointers, so both strings have to live until BuildBook returns.
    request.output_name = out.c_str();
    request.input_name = input.c_str();
    request.max_ply = max_ply;
    request.min_play = min_play;
    request.win_lose_fraction = win_lose;
    request.version_word = BookVersionWord("22.8 QX");
    request.run_capacity = capacity;
    BookBuildResult result;
    Built built;
    built.printed = test_support::OutputOf([&] { result = BuildBook(request); });
    // The result may hold an open book. Closing it writes out what is still buffered, so this
    // comes before the bytes are read.
    if (result.book) std::fclose(result.book);
    built.outcome = result.outcome;
    built.figures = result.figures;
    built.bytes = test_support::ReadText(out);
    return built;
  }

  Built BuildText(const std::string& pgn, const std::string& output, int max_ply, int min_play = 0,
                  double win_lose = 0) {
    // Each call overwrites games.pgn, so a test can build from several texts in turn.
    test_support::WriteText(Path("games.pgn"), pgn);
    return Build(Path("games.pgn"), output, max_ply, min_play, win_lose);
  }

  // Every file of the directory, the output excepted.
  std::vector<std::string> Leftovers(const std::string& output) const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(directory_)) {
      const std::string name = item.path().filename().string();
      // The input written by BuildText is expected here; a further name would be a sort run or
      // temporary file that the build did not remove.
      if (name != output && name != "games.pgn") names.push_back(name);
    }
    return names;
  }

  std::string directory_;
};

// Clusters come in slot order, and a slot is the top 15 bits of the key (64 - 49), so the list is
// sorted by key when the book has no layout faults.
std::vector<Entry> AllEntries(const book_test::BookBytes& book) {
  std::vector<Entry> entries;
  for (const auto& [slot, cluster] : book.clusters) entries.insert(entries.end(), cluster.begin(), cluster.end());
  return entries;
}

// ---- the shared collections against pgn-extract ----

struct OracleMove {
  // Totals for one book key over all games: how often the move was played, and the result bits of
  // those games ORed together.
  int count = 0;
  uint32_t results = 0;
};

// An unknown result sets both win bits, so in the book it looks the same as one win for each side.
// A draw has its own bit.
uint32_t ResultBits(const std::string& result) {
  if (result == "1-0") return BookWhiteWon;
  if (result == "0-1") return BookBlackWon;
  if (result == "1/2-1/2") return BookDrawnGame;
  return BookWhiteWon | BookBlackWon;
}

// The first max_ply moves of every game, from pgn-extract's positions (EPD, an en-passant
// field only where a pawn can take).
std::map<uint64_t, OracleMove> OracleMoves(const std::string& program, const std::string& path, int max_ply) {
  const std::string text = test_support::CommandText(program + " -s --nofauxep -Wepd " +
                                                     test_support::Quoted(path) + " 2>/dev/null");
  std::map<uint64_t, OracleMove> moves;
  std::vector<std::string> positions;
  std::string result;
  // Turns the positions of a finished game into moves, where each neighbouring pair is one ply.
  // Thus 41 positions are 40 moves, and with max_ply 20 the pairs 0 to 19 count. The list is
  // cleared afterwards, so a second blank line adds nothing.
  auto finish_game = [&] {
    for (size_t i = 0; i + 1 < positions.size() && static_cast<int>(i) < max_ply; ++i) {
      OracleMove& move = moves[book_test::MoveKeyOfFens(positions[i], positions[i + 1])];
      move.count++;
      move.results |= ResultBits(result);
    }
    positions.clear();
  };
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      finish_game();
      continue;
    }
    positions.push_back(test_support::FourFields(line));
    // The result sits in the c1 field. In "c1 1-0;" the semicolon is 6 characters after the start,
    // and 6 - 3 leaves the three characters "1-0". Without the field the result is taken as
    // unknown.
    const size_t c1 = line.find("c1 ");
    result = c1 == std::string::npos ? "*" : line.substr(c1 + 3, line.find(';', c1) - c1 - 3);
  }
  // The last game may end without a blank line after it, so it is finished here. When one was
  // there, the list is already empty.
  finish_game();
  return moves;
}

// Equal sizes together with a match for each oracle key also rule out extra entries in the book.
// Mismatches are all counted, but only the first five are printed.
void CompareWithOracle(const Built& built, const std::map<uint64_t, OracleMove>& oracle) {
  const book_test::BookBytes book = book_test::ReadBookBytes(built.bytes);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(book.faults.empty()) << book.faults.front();
  std::map<uint64_t, Entry> entries;
  for (const Entry& e : AllEntries(book)) entries[e.key] = e;
  EXPECT_EQ(entries.size(), oracle.size());
  int mismatches = 0;
  for (const auto& [key, move] : oracle) {
    auto found = entries.find(key);
    if (found == entries.end()) {
      if (++mismatches <= 5) ADD_FAILURE() << "no entry for key " << std::hex << key;
      continue;
    }
    const uint32_t status = found->second.status;
    // The low 24 bits hold the count and the top byte the flags. The mask 0xE0 keeps the result
    // bits and drops the move marks, which the oracle does not track.
    if (static_cast<int>(status & 0xFFFFFF) != move.count || ((status >> 24) & 0xE0) != move.results)
      if (++mismatches <= 5)
        ADD_FAILURE() << std::hex << "key " << key << ": status " << status << ", oracle count " << std::dec
                      << move.count << " results " << move.results;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(BookBuild, CollectionsMatchPgnExtract) {
  REQUIRE_SHARED_DATA();
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  const std::string capablanca = test_support::CollectionPath("capablanca.pgn");
  const std::string london = test_support::CollectionPath("london1851.pgn");

  const Built c = Build(capablanca, "book.bin", 20);
  ASSERT_EQ(c.outcome, BookBuilt) << c.printed;
  EXPECT_EQ(c.figures.games, 597);
  // 597 games cut at 20 plies would give 11940 moves; the total is 4 lower because some games end
  // sooner.
  EXPECT_EQ(c.figures.moves_parsed, 11936);
  EXPECT_EQ(c.figures.discarded_max_ply, 34641);
  EXPECT_EQ(c.figures.entries, 6174);
  EXPECT_EQ(c.figures.errors, 0);
  EXPECT_NE(c.printed.find("book contains 6174 unique positions.\n"), std::string::npos) << c.printed;
  CompareWithOracle(c, OracleMoves(program, capablanca, 20));

  const Built l = Build(london, "oldbook.bin", 20);
  ASSERT_EQ(l.outcome, BookBuilt) << l.printed;
  EXPECT_EQ(l.figures.moves_parsed, 4982);
  EXPECT_EQ(l.figures.entries, 3301);
  CompareWithOracle(l, OracleMoves(program, london, 20));

  // Moves played once are dropped at minplay 2.
  const Built twice = Build(capablanca, "book.bin", 20, 2);
  EXPECT_EQ(twice.figures.entries, 1015);
  // The figure counts distinct moves, not the times they were played: 6174 - 1015 = 5159 entries
  // go.
  EXPECT_EQ(twice.figures.discarded_min_play, 6174 - 1015);
}

TEST_F(BookBuild, LayoutHoldsAndDoesNotDependOnTheRuns) {
  REQUIRE_SHARED_DATA();
  const std::string capablanca = test_support::CollectionPath("capablanca.pgn");
  const Built one = Build(capablanca, "book.bin", 20);
  ASSERT_EQ(one.outcome, BookBuilt);
  EXPECT_EQ(one.figures.runs, 1);
  const book_test::BookBytes book = book_test::ReadBookBytes(one.bytes);
  EXPECT_TRUE(book.faults.empty()) << book.faults.front();
  // The index has 32768 slots of 4 bytes, and a version word ends the file. Each cluster adds a
  // 4-byte count and 16 bytes per entry, so one of three entries takes 52 bytes.
  size_t size = book_test::kIndexBytes + 4;
  for (const auto& [slot, entries] : book.clusters) size += 4 + 16 * entries.size();
  EXPECT_EQ(one.bytes.size(), size);
  for (const Entry& e : AllEntries(book)) EXPECT_EQ(book_test::BitsOf(e.learn), 0u);
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  // The word 0x00160008 is stored lowest byte first.
  EXPECT_EQ(one.bytes.substr(one.bytes.size() - 4), std::string("\x08\x00\x16\x00", 4));

  // With 1000 moves to a run, the 11936 moves fill 11 runs and leave 936 for a twelfth. The merged
  // file must equal the one built from a single run.
  const Built many = Build(capablanca, "book.bin", 20, 0, 0, 1000);
  ASSERT_EQ(many.outcome, BookBuilt);
  EXPECT_EQ(many.figures.runs, 12);
  EXPECT_TRUE(many.bytes == one.bytes);
  EXPECT_TRUE(Leftovers("book.bin").empty());
}

TEST_F(BookBuild, MoreRunsThanTheMergeTakesAreRefused) {
  REQUIRE_SHARED_DATA();
  test_support::WriteText(Path("book.bin"), "the old book");
  // At 100 moves to a run the same collection needs 120 runs, more than the 103 the merge accepts.
  // The build has to stop without touching the old file.
  const Built built = Build(test_support::CollectionPath("capablanca.pgn"), "book.bin", 20, 0, 0, 100);
  EXPECT_EQ(built.outcome, BookNotBuilt);
  EXPECT_NE(built.printed.find("ERROR.  more than 103 sort runs, book not built.\n"), std::string::npos);
  EXPECT_EQ(built.printed.find("unique positions"), std::string::npos);
  EXPECT_EQ(built.bytes, "the old book");
  EXPECT_TRUE(Leftovers("book.bin").empty());
}

// ---- the rules, on small texts ----

struct MoveCase {
  std::string before, after;  // FEN of the positions around the move
  int count;
  uint32_t flags;             // status byte
  int weight = 0;             // start books: the play weight
};

// Makes the entries a book should hold: the flags go into the top byte, the count or the play
// weight into the low bits, and the learned value is 0. Both this and SortedEntries sort by key,
// so the two lists can be compared element by element.
std::vector<Entry> ExpectedEntries(const std::vector<MoveCase>& moves, bool start_book) {
  std::vector<Entry> entries;
  for (const MoveCase& m : moves)
    entries.push_back({book_test::MoveKeyOfFens(m.before, m.after),
                       (m.flags << 24) | static_cast<uint32_t>(start_book ? m.weight : m.count), 0.0f});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

std::vector<Entry> SortedEntries(const std::string& bytes) {
  std::vector<Entry> entries = AllEntries(book_test::ReadBookBytes(bytes));
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

// The en passant field is empty after these double steps, since no enemy pawn stands where it
// could take.
const std::string kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
const std::string kAfterD4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -";
const std::string kAfterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
const std::string kAfterE4E5Nf3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -";

TEST_F(BookBuild, GamesMarksAndResults) {
  const uint32_t none = BookWhiteWon | BookBlackWon;
  // The first row shows that flags are ORed over games. Its second game has no marks, yet 1. e4
  // keeps those of the first and gets both win bits from 1-0 and 0-1. The move 2. Nf3 appears in
  // the first game alone and so has White's win bit only.
  struct Case {
    const char* name;
    std::string pgn;
    int max_ply, min_play;
    double win_lose;
    std::vector<MoveCase> moves;
  } cases[] = {
      {"marks, skipped tokens, counts; a result holds for its game",
       "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4!? $1 e5?? 2. Nf3!! 1-0\n\n"
       "[Site \"b\"]\n[Result \"0-1\"]\n\n1. e4 e5 0-1\n",
       20, 0, 0,
       {{kStart, kAfterE4, 2, BookWhiteWon | BookBlackWon | 0x08 | 0x02},
        {kAfterE4, kAfterE4E5, 2, BookWhiteWon | BookBlackWon | 0x01},
        {kAfterE4E5, kAfterE4E5Nf3, 1, BookWhiteWon | 0x10}}},
      {"no result, and \"*\"", "[Site \"a\"]\n\n1. e4 *\n\n[Site \"b\"]\n[Result \"*\"]\n\n1. d4 *\n", 20, 0, 0,
       {{kStart, kAfterE4, 1, none}, {kStart, kAfterD4, 1, none}}},
      {"maxply cuts each game", "[Site \"a\"]\n[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 1/2-1/2\n", 1, 0, 0,
       {{kStart, kAfterE4, 1, BookDrawnGame}}},
      {"an illegal move ends its game; the next game is read",
       "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 Ke7 2. Nf3\n3. Nc3 1-0\n\n[Site \"b\"]\n[Result \"1-0\"]\n\n1. d4 1-0\n", 20,
       0, 0, {{kStart, kAfterE4, 1, BookWhiteWon}, {kStart, kAfterD4, 1, BookWhiteWon}}},
      {"each game from its own start: a FEN game, then the standard position",
       "[Site \"a\"]\n[Result \"0-1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 0-1\n\n"
       "[Site \"b\"]\n[Result \"0-1\"]\n\n1. e4 0-1\n",
       20, 0, 0,
       {{"4k3/8/8/8/8/8/4P3/4K3 b - -", "8/3k4/8/8/8/8/4P3/4K3 w - -", 1, BookBlackWon},
        {kStart, kAfterE4, 1, BookBlackWon}}},
      {"minplay 2 drops a move played once", "[Site \"a\"]\n\n1. e4 e5 *\n\n[Site \"b\"]\n\n1. e4 *\n", 20, 2, 0,
       {{kStart, kAfterE4, 2, none}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Built built = BuildText(c.pgn, "book.bin", c.max_ply, c.min_play, c.win_lose);
    ASSERT_EQ(built.outcome, BookBuilt) << built.printed;
    EXPECT_EQ(SortedEntries(built.bytes), ExpectedEntries(c.moves, false)) << built.printed;
  }
  const Built illegal = BuildText(cases[3].pgn, "book.bin", 20);
  EXPECT_NE(illegal.printed.find("ERROR!  move 1: Ke7 is illegal (line 4)\n"), std::string::npos) << illegal.printed;
  EXPECT_EQ(illegal.figures.errors, 1);
}

TEST_F(BookBuild, WinLoseShareOfTheMover) {
  // With 50%: won 1 and lost 3 (3 x 0.5 > 1) goes; won 2 and lost 4 stays.
  std::string pgn;
  auto games = [&](const char* move, const char* result, int count) {
    for (int i = 0; i < count; ++i) pgn += std::string("[Site \"x\"]\n[Result \"") + result + "\"]\n\n1. " + move + " " + result + "\n\n";
  };
  games("e4", "1-0", 1);
  games("e4", "0-1", 3);
  games("d4", "1-0", 2);
  games("d4", "0-1", 4);
  // The mover is White, so 0-1 is a loss. For d4 the share is 4 x 0.5 = 2, which equals the wins
  // and does not exceed them, so a tie keeps the move.
  const Built built = BuildText(pgn, "book.bin", 20, 0, 0.5);
  ASSERT_EQ(built.outcome, BookBuilt);
  // One distinct move is dropped, although it was played in four games.
  EXPECT_EQ(built.figures.discarded_win_lose, 1);
  EXPECT_EQ(SortedEntries(built.bytes), ExpectedEntries({{kStart, kAfterD4, 6, BookWhiteWon | BookBlackWon}}, false));
}

TEST_F(BookBuild, StartBooksKeepPlayWeights) {
  // Outside "book.bin" the low bits hold the weights, 0..127, ORed over the games.
  const Built built = BuildText(
      "[Site \"a\"]\n\n1. e4 {play 60} e5 {play 300} 2. Nf3 {play -5} *\n\n[Site \"b\"]\n\n1. e4 {play 3} *\n", "start.bin", 20);
  ASSERT_EQ(built.outcome, BookBuilt) << built.printed;
  // Weights are limited before they are combined: 300 becomes 127 and -5 becomes 0, while 60 and 3
  // from two games give 63. The counts in these rows are not compared, because a start book stores
  // the weight in their place.
  const uint32_t none = BookWhiteWon | BookBlackWon;
  EXPECT_EQ(SortedEntries(built.bytes), ExpectedEntries({{kStart, kAfterE4, 2, none, 60 | 3},
                                                         {kAfterE4, kAfterE4E5, 1, none, 127},
                                                         {kAfterE4E5, kAfterE4E5Nf3, 1, none, 0}},
                                                        true));
}

TEST_F(BookBuild, LongGamesWithoutPawnMovesStayInBounds) {
  // 400 plies of knights going out and back: far more than the repetition lists hold.
  std::string moves;
  // Each pass adds two full moves, which is four plies, so 100 passes make 400.
  for (int i = 0; i < 100; ++i) moves += std::to_string(2 * i + 1) + ". Nf3 Nf6 " + std::to_string(2 * i + 2) + ". Ng1 Ng8 ";
  const Built built = BuildText("[Site \"a\"]\n\n" + moves + "*\n", "book.bin", 400);
  ASSERT_EQ(built.outcome, BookBuilt) << built.printed;
  EXPECT_EQ(built.figures.moves_parsed, 400);
  const std::vector<Entry> entries = SortedEntries(built.bytes);
  // The same position returns after every four plies, so the whole game has four distinct moves,
  // each played 100 times.
  ASSERT_EQ(entries.size(), 4u);
  for (const Entry& e : entries) EXPECT_EQ(e.status & 0xFFFFFF, 100u);
}

TEST_F(BookBuild, CommandChecks) {
  const std::string long_name(124, 'b');
  const std::string pgn = Path("games.pgn");
  test_support::WriteText(pgn, "[Site \"a\"]\n\n1. e4 *\n");
  // The first row lacks maxply, the second has an output name of 124 characters, and the third
  // names an input that does not exist. The name "book.bin" is relative here, so a row that did
  // build a book would write it to the working directory. The words point into long_name and pgn,
  // which have to outlive the table.
  struct {
    std::vector<const char*> words;
    const char* printed;
  } cases[] = {
      {{"book.bin", "create", pgn.c_str()}, "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
      {{long_name.c_str(), "create", pgn.c_str(), "20"},
       "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
      {{"book.bin", "create", "/nonexistent/games.pgn", "20"}, "file /nonexistent/games.pgn does not exist.\n"},
  };
  for (const auto& c : cases) {
    int outcome = -1;
    const std::string printed = test_support::OutputOf(
        [&] { outcome = RunCreateCommand(static_cast<int>(c.words.size()), c.words.data(), "22.8 QX"); });
    EXPECT_EQ(outcome, BookNotBuilt);
    EXPECT_EQ(printed, c.printed);
  }
}

TEST_F(BookBuild, InputWithoutMovesKeepsTheOldBook) {
  // An older file is put in place first, so that finding its text afterwards proves the refused
  // build did not replace it.
  test_support::WriteText(Path("book.bin"), "the old book");
  const Built built = BuildText("[Event \"only tags\"]\n[Site \"x\"]\n", "book.bin", 20);
  EXPECT_EQ(built.outcome, BookNotBuilt);
  EXPECT_NE(built.printed.find("ERROR - empty input PGN file\n"), std::string::npos) << built.printed;
  EXPECT_EQ(built.bytes, "the old book");
  EXPECT_TRUE(Leftovers("book.bin").empty());
}

}  // namespace
