// The book's commands through the interpreter: their words, messages and settings, and which
// book files they leave open.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "book/book_files.h"
#include "book/book_session.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "support/captured_stdout.h"

namespace {

// Feeds command lines to ExecuteCommand with stdout captured, then checks the printed text, the
// settings it left in globals, and which of main_book, start_book, default_start_book and
// computer_book are open. Run is the way in for typed commands; other tests call the functions
// that open, switch and close books directly. Settings and streams belong to the whole process, so
// rows of a table build on the rows before them. Tests that move the working directory or
// paths.book_dir put it back at their end. Whether a stream was really closed is judged by its
// descriptor number, not by its pointer.
class BookCommands : public book_test::BookSession {
 protected:
  // The interpreter takes its line from input.command_line, so the text is copied there first and
  // cut to that buffer if longer. The command's answer reaches the caller only when a result
  // pointer is given; the printed text is returned either way.
  static std::string Run(const std::string& line, CommandResult* result = nullptr) {
    CommandResult answer = CommandDone;
    const std::string printed = test_support::OutputOf([&] {
      std::snprintf(input.command_line, sizeof input.command_line, "%s", line.c_str());
      answer = ExecuteCommand(RootBlock());
    });
    if (result) *result = answer;
    return printed;
  }
};

// The rows run in order on one set of settings, and the checks after the loop see the sum of them.
// "show b" turns the statistics on and the next "show book" turns them off, so show_candidates
// ends at 0. Moving or removing a row can change the final values.
TEST_F(BookCommands, WordsMessagesAndSettings) {
  struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"bookw", "frequency (freq)..............1.00\nstatic evaluation (eval)......0.10\nlearning (learn)..............1.00\n"},
      {"bookw freq 0.5", ""},
      {"bookw eval nan", "usage:  bookw freq|eval|learn <weight from -1000 to 1000>\n"},
      {"bookw other 3", ""},
      {"book width 3", "choose from 3 best moves.\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book random 2", "valid options are 0-1.\n"},
      {"book trigger 7", "search book moves if the most popular was not played\nat least 7 times.\n"},
      {"book mask accept !", ""},
      {"book mask", "usage:  book mask accept|reject value\n"},
      {"book", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"books", ""},  // "books" is no book word: the line is no command
      {"mode", "normal mode.\n"},
      {"mode tournament",
       "use 'settc' command if a game is restarted after Morvik\nhas been terminated for any reason.\ntournament mode.\n"},
      {"mode match", "normal mode.\n"},
      {"mode whatever", "usage:  mode normal|tournament|match\nnormal mode.\n"},
      {"show b", "show book statistics\n"},
      {"show book", "don't show book statistics\n"},
      {"show", "usage:  show book\n"},
      {"show other", ""},
      {"learn 1", "book learning enabled\nresult learning disabled\n"},
      {"learn 1 2", ""},
      {"x create", "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
  EXPECT_EQ(width_limit, 3);
  EXPECT_EQ(random_choice, 2);
  EXPECT_EQ(search_trigger, 7);
  EXPECT_EQ(accept_mask, 0x08u);
  // Accepting "!" sets bit 0x08 in accept_mask, and that bit may not stay in reject_mask. Here
  // 0x03 & ~0x08 is still 0x03, since the two share no bit.
  EXPECT_EQ(reject_mask, 0x03u & ~0x08u);
  EXPECT_EQ(learn_switches, 1);
  EXPECT_EQ(show_candidates, 0);
  EXPECT_EQ(tournament_mode, 0);
  EXPECT_FLOAT_EQ(frequency_weight, 1.0f);  // "mode whatever" is "normal"
  // The first row lists the evaluation weight as 0.10; the later mode rows that end in normal mode
  // leave it at 0.5.
  EXPECT_FLOAT_EQ(evaluation_weight, 0.5f);
  // Run again outside the table because the "mode whatever" row had put the normal weights back.
  // The table only showed that match mode prints "normal mode."; its own weights, 0.2 and 0.1, are
  // seen here.
  Run("mode match");
  EXPECT_FLOAT_EQ(frequency_weight, 0.2f);
  EXPECT_FLOAT_EQ(evaluation_weight, 0.1f);
  // A negative weight is taken, being inside the range from -1000 to 1000 that the usage text
  // gives.
  Run("bookw learn -2.5");
  EXPECT_FLOAT_EQ(learning_weight, -2.5f);
}

// The same build is asked for twice: while searching_own_move is set it must answer CommandNotNow
// and write no file, and once the flag is cleared it must run and leave main_book open on the new
// file.
TEST_F(BookCommands, CreateWaitsForTheSearchAndThenPutsTheBookInUse) {
  const std::filesystem::path kept = std::filesystem::current_path();
  // The commands name their files without a folder, so the working directory has to be the test's
  // own.
  std::filesystem::current_path(directory_);
  test_support::WriteText("games.pgn", "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  search_modes.searching_own_move = 1;
  CommandResult result = CommandDone;
  Run("book.bin create games.pgn 20", &result);
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_FALSE(test_support::Exists("book.bin"));
  search_modes.searching_own_move = 0;
  // "book create" builds book.bin too.
  const std::string printed = Run("book create games.pgn 20", &result);
  EXPECT_EQ(result, CommandDone);
  EXPECT_NE(printed.find("book contains 2 unique positions.\n"), std::string::npos) << printed;
  ASSERT_NE(main_book, nullptr);
  // 1. e4 and 1... e5 are played from two different positions, and each position has its own
  // cluster, so two clusters are expected.
  EXPECT_EQ(book_test::ReadBookBytes(test_support::ReadText("book.bin")).clusters.size(), 2u);
  // The build plays through games itself; afterwards the engine's game must stand at the start
  // position with White to move.
  EXPECT_EQ(std::string(game.initial_fen), "");
  EXPECT_EQ(game.side_to_move, white);
  std::filesystem::current_path(kept);
}

TEST_F(BookCommands, BookOnOpensTheStartBookOnlyForReading) {
  test_support::WriteText(Path("book.bin"), book_test::BookFileBytes({}));
  test_support::WriteText(Path("books.bin"), book_test::BookFileBytes({}));
  test_support::OutputOf([&] { OpenBookFiles(directory_.c_str()); });
  ASSERT_NE(main_book, nullptr);
  ASSERT_EQ(start_book, default_start_book);
  SwitchBookFilesOff();
  // Switching off must clear all three pointers: start_book and default_start_book are the same
  // stream here, so one left set would point at a closed file.
  EXPECT_EQ(main_book, nullptr);
  EXPECT_EQ(start_book, nullptr);
  EXPECT_EQ(default_start_book, nullptr);
  test_support::OutputOf([&] { SwitchBookFilesOn(directory_.c_str()); });
  ASSERT_NE(start_book, nullptr);
  // F_GETFL returns other status flags too; O_ACCMODE leaves just the read and write mode. The
  // main book is open for both.
  EXPECT_EQ(fcntl(fileno(start_book), F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(fcntl(fileno(main_book), F_GETFL) & O_ACCMODE, O_RDWR);
}

// The one game plays e4 once with {play 40}, so the stored low bits tell the two kinds apart: 1 is
// a count, 40 a weight. "mybook" becomes "mybook.bin", which holds "book.bin"; "books.bin" does
// not, because of the s before the dot.
TEST_F(BookCommands, NamesHoldingBookBinCountGamesAndOthersKeepWeights) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
  test_support::WriteText("games.pgn", "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 {play 40} e5 1-0\n");
  struct {
    const char* line;
    const char* file;
    uint32_t e4_low_bits;  // the count, or in a start book the play weight
  } cases[] = {
      {"openings create games.pgn 20", "openings.bin", 40},
      {"books.bin create games.pgn 20", "books.bin", 40},
      {"mybook create games.pgn 20", "mybook.bin", 1},  // the name holds "book.bin"
      {"oldbook.bin create games.pgn 20", "oldbook.bin", 1},
      {"book.bin create games.pgn 20", "book.bin", 1},
      // A name with folders builds there; only the file's own name counts.
      {"dir/openings create games.pgn 20", "dir/openings.bin", 40},
      {"./dir/mybook create games.pgn 20", "dir/mybook.bin", 1},
      {"b/openings create games.pgn 20", "b/openings.bin", 40},  // "b" alone is "batch"
      {"old.bin/openings create games.pgn 20", "old.bin/openings.bin", 40},
      {"book.bin.d/openings create games.pgn 20", "book.bin.d/openings.bin", 40},
  };
  for (const char* folder : {"dir", "b", "old.bin", "book.bin.d"}) std::filesystem::create_directory(folder);
  const uint64_t e4 = book_test::MoveKeyOfFens("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                                               "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Run(c.line);
    ASSERT_TRUE(test_support::Exists(c.file));
    // A masked status has at most 24 bits, so this start value can match no expected one: a book
    // without the e4 entry fails the check.
    uint32_t low_bits = 0xFFFFFFFF;
    for (const auto& [slot, entries] : book_test::ReadBookBytes(test_support::ReadText(c.file)).clusters)
      for (const book_test::Entry& entry : entries)
        if (entry.key == e4) low_bits = entry.status & 0xFFFFFF;
    EXPECT_EQ(low_bits, c.e4_low_bits);
  }
  std::filesystem::current_path(kept);
}

TEST_F(BookCommands, ANameThatEndsInAFolderBuildsNothing) {
  const std::filesystem::path kept = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
  test_support::WriteText("games.pgn", "[Site \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  std::filesystem::create_directory("dir");
  Run("book.bin create games.pgn 20");
  // The same pointer after each refused line shows that the book in use was neither closed nor
  // opened again.
  FILE* const book = main_book;
  ASSERT_NE(book, nullptr);
  for (const char* line : {"dir/ create games.pgn 20", "./dir/ create games.pgn 20", "/ create games.pgn 20"}) {
    SCOPED_TRACE(line);
    const std::string name = std::string(line).substr(0, std::string(line).find(' '));
    EXPECT_EQ(Run(line), "ERROR.  " + name + " names a folder, not a book file; book not built.\n");
    EXPECT_EQ(main_book, book);
  }
  EXPECT_TRUE(std::filesystem::is_empty("dir"));
  EXPECT_FALSE(test_support::Exists("dir/.bin"));
  std::filesystem::current_path(kept);
}

// Counts the entries of /proc/self/fd, which exists on Linux. The descriptor that the iteration
// itself holds is among them, so only the difference between two calls means something.
int OpenDescriptors() {
  int count = 0;
  for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) count += item.exists() ? 1 : 0;
  return count;
}

TEST_F(BookCommands, BookOffOnAndANewGameLeaveNoStartBookAndNoStreamBehind) {
  test_support::WriteText(Path("book.bin"), book_test::BookFileBytes({}));
  test_support::WriteText(Path("books.bin"), book_test::BookFileBytes({}));
  // "book on" is given no folder, so paths.book_dir has to point at the test's directory for the
  // length of the test.
  char kept_dir[sizeof paths.book_dir];
  std::memcpy(kept_dir, paths.book_dir, sizeof kept_dir);
  std::snprintf(paths.book_dir, sizeof paths.book_dir, "%s", directory_.c_str());
  test_support::OutputOf([&] { OpenBookFiles(paths.book_dir); });
  ASSERT_NE(main_book, nullptr);
  FILE* const kept_main = main_book;
  FILE* const kept_start = start_book;
  // With the main book open, "on" says nothing and changes nothing.
  EXPECT_EQ(Run("book on"), "");
  EXPECT_EQ(main_book, kept_main);
  EXPECT_EQ(start_book, kept_start);
  // Taken with two books open, the main book and the start book. After three rounds only the main
  // book is left, hence one less; a stream lost in each round would give before + 2 instead.
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Run("book off"), "book file disabled.\n");
    EXPECT_EQ(Run("book on"), "book file enabled.\n");
    ASSERT_NE(start_book, nullptr);
    test_support::OutputOf([] { ResetForNewGame(0); });
    EXPECT_EQ(start_book, nullptr);
    EXPECT_NE(main_book, nullptr);
  }
  // The main book alone stays open: the start book of each "on" was closed, not lost.
  EXPECT_EQ(OpenDescriptors(), before - 1);
  std::memcpy(paths.book_dir, kept_dir, sizeof kept_dir);
}

TEST_F(BookCommands, ClosingForTheTestSuitesLeavesNoClosedStartBookForTheNextGame) {
  test_support::WriteText(Path("books.bin"), book_test::BookFileBytes({}));
  test_support::OutputOf([&] { OpenBookFiles(directory_.c_str()); });
  ASSERT_NE(default_start_book, nullptr);
  CloseMainAndStartBook();
  EXPECT_EQ(start_book, nullptr);
  EXPECT_EQ(default_start_book, nullptr);
}

// Follows one start book after another by descriptor number: fcntl with F_GETFD gives -1 once the
// number is closed. A book opened for one opponent is closed when replaced, while the default book
// stays open for later games.
TEST_F(BookCommands, AnOpponentsStartBookIsClosedWhenAnotherTakesItsPlace) {
  test_support::WriteText(Path("books.bin"), book_test::BookFileBytes({}));
  test_support::WriteText(Path("bookc.bin"), book_test::BookFileBytes({}));
  test_support::WriteText(Path("jones.bin"), book_test::BookFileBytes({}));
  test_support::OutputOf([&] { OpenBookFiles(directory_.c_str()); });
  ASSERT_NE(computer_book, nullptr);
  FILE* const books = default_start_book;

  EXPECT_EQ(UseSpecialStartBook(Path("missing.bin").c_str()), 0);
  EXPECT_EQ(start_book, books);
  ASSERT_EQ(UseSpecialStartBook(Path("jones.bin").c_str()), 1);
  EXPECT_NE(start_book, books);
  const int first = fileno(start_book);
  // The same player again: the book opened before is closed.
  ASSERT_EQ(UseSpecialStartBook(Path("jones.bin").c_str()), 1);
  const int second = fileno(start_book);
  // The system hands out the lowest free number, so this holds only if the second stream was
  // opened before the first was closed. Closing first could give the new stream the same number.
  EXPECT_EQ(fcntl(first, F_GETFD), -1);
  UseComputerStartBook();
  EXPECT_EQ(start_book, computer_book);
  EXPECT_EQ(fcntl(second, F_GETFD), -1);

  ASSERT_EQ(UseSpecialStartBook(Path("jones.bin").c_str()), 1);
  const int third = fileno(start_book);
  UseDefaultStartBook();
  EXPECT_EQ(start_book, books);
  EXPECT_EQ(fcntl(third, F_GETFD), -1);
  EXPECT_NE(fcntl(fileno(books), F_GETFD), -1);

  // Set aside for the benchmark, it stays open whatever replaces the start book meanwhile.
  ASSERT_EQ(UseSpecialStartBook(Path("jones.bin").c_str()), 1);
  FILE* const kept = start_book;
  const SetAsideBooks aside = SetBooksAside();
  UseComputerStartBook();
  ASSERT_EQ(UseSpecialStartBook(Path("jones.bin").c_str()), 1);
  const int meanwhile = fileno(start_book);
  // Putting the books back must close the stream opened in the meantime and restore the very
  // stream set aside, still open.
  PutBooksBack(aside);
  EXPECT_EQ(start_book, kept);
  EXPECT_NE(fcntl(fileno(kept), F_GETFD), -1);
  EXPECT_EQ(fcntl(meanwhile, F_GETFD), -1);
  UseDefaultStartBook();
  EXPECT_EQ(start_book, books);

  // Without a computer book the start book of the new game serves.
  test_support::OutputOf([] { SwitchBookFilesOff(); });
  UseComputerStartBook();
  EXPECT_EQ(start_book, nullptr);
}

}  // namespace
