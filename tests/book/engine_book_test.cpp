// The real binary with book files in its directory: builds that fail keep the book in use,
// builds at once in one directory, damaged books, and games that learn.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "book/book_bytes.h"
#include "book/build.h"
#include "book/book_format.h"
#include "e2e/engine_process.h"
#include "notation/movetext.h"
#include "support/captured_stdout.h"
#include "support/epd_oracles.h"
#include "support/command_line.h"
#include "support/engine_state.h"
#include "support/position.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using book_test::Entry;

// Starts the engine as a process of its own with book files in its directory, drives it by
// commands and prompts, and then inspects its output and the files it leaves. Expected books are
// made in the test process, by hand through BookFileBytes or by a quiet build. For learning,
// PlayLearningGame mirrors the engine's game on a GameBoard, which turns each move into its book
// key, so that changed entries can be matched to moves played. Prompts keep both sides in step:
// files are changed or read only when the engine waits or has ended.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The flags of a status word sit in its top byte and the count in the low 24 bits, so kWhiteWon |
// 60 is 0x8000003C.
constexpr uint32_t kWhiteWon = 0x80u << 24;
// Stored as sort.1 before a build, and compared afterwards: a build must not overwrite or remove a
// file of that name.
constexpr const char* kUserRun = "a run file of the user's own\n";

// All three moves leave the start position, so they share one cluster of three entries. With
// counts of 60, 30 and 1 the engine offers e4 and d4 but not c4, which ExpectBookInUse relies on.
std::string GoodBook() {
  auto key = [](const char* after) { return book_test::MoveKeyOfFens(kStart, after); };
  return book_test::BookFileBytes(
      book_test::ClustersOf({{key("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"), kWhiteWon | 60, 0},
                             {key("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -"), kWhiteWon | 30, 0},
                             {key("rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq -"), kWhiteWon | 1, 0}}));
}

// The newline after each copy keeps the last line of one copy apart from the first line of the
// next.
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text + "\n";
  return all;
}

// The names in directory that neither the test nor the engine's log pair put there.
std::set<std::string> Strangers(const std::string& directory, const std::set<std::string>& known) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    const std::string name = item.path().filename().string();
    if (!known.count(name) && name.rfind("log.", 0) != 0 && name.rfind("game.", 0) != 0) names.insert(name);
  }
  return names;
}

class EngineBook : public testing::Test {
 protected:
  // The tests also build books and parse moves in their own process, so the engine state there
  // needs a fresh start as well.
  void SetUp() override {
    test_support::ResetEngineState();
    verbosity_mask = 0;
  }

  static EngineRun RunWith(std::vector<std::pair<std::string, std::string>> files) {
    EngineRun run = EngineWith();
    run.files = std::move(files);
    return run;
  }

  // Sends line and reads through the prompt after it.
  static std::string Command(EngineProcess& engine, const std::string& line, const char* prompt = "White(1): ") {
    engine.Send(line);
    return engine.ReadThrough(prompt);
  }

  // The engine still plays from its book: the start position's book moves, then one of them.
  static void ExpectBookInUse(EngineProcess& engine) {
    const std::string moved = Command(engine, "go", "Black(1): ");
    EXPECT_NE(moved.find("book moves {e4, d4}"), std::string::npos) << moved;
  }
};

// ---- builds that fail ----

struct FailureCase {
  const char* name;
  const char* line;
  const char* message;
  std::function<void()> in_child;  // in the engine's process before it starts
  // The directory loses its write bits only while the command runs: the engine must first start in
  // it, and afterwards play on.
  bool read_only_directory;
};

// Takes away root's right to write where the mode bits forbid it.
void DropDirectoryOverride() {
  // Root passes over mode bits by these capabilities. Dropped from the bounding set before the
  // engine program is started, they are not regained when it is executed.
  prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

// Each case starts an engine on a good book, lets one build fail, and then checks the message, the
// unchanged book, the user's sort.1 and the absence of leftovers. The same running engine must
// then still play from its book, so the failed build may not have closed it.
TEST_F(EngineBook, FailedBuildsKeepTheBookInUseAndLeaveNothingBehind) {
  REQUIRE_SHARED_DATA();
  const std::string collection = test_support::ReadText(test_support::CollectionPath("capablanca.pgn"));
  const FailureCase cases[] = {
      {"missing input", "book.bin create nothing.pgn 20", "file nothing.pgn does not exist.\n", nullptr, false},
      {"input without moves", "book.bin create tags.pgn 20", "ERROR - empty input PGN file\n", nullptr, false},
      {"write failure", "book.bin create games.pgn 20", "ERROR!  write failed, disk probably full.\n",
       [] {
         // The index alone takes 32768 slots of 4 bytes, 131072 in all, which leaves 18928 bytes
         // of this limit: fewer than 1200 entries of 16 bytes.
         const rlimit limit{150000, 150000};  // room for the runs, not for the book
         setrlimit(RLIMIT_FSIZE, &limit);
         // By default this signal ends the process at the limit. Ignored, it lets the write fail
         // with an error that the engine can report, and the setting lasts through exec.
         signal(SIGXFSZ, SIG_IGN);
       },
       false},
      {"read-only directory", "book.bin create games.pgn 20", "ERROR.  unable to create book.bin, book not built.\n",
       DropDirectoryOverride, true},
  };
  const std::string book = GoodBook();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRun run = RunWith({{"book.bin", book}, {"games.pgn", collection}, {"tags.pgn", "[Event \"x\"]\n[Site \"y\"]\n"},
                             {"sort.1", kUserRun}});
    run.in_child = c.in_child;
    EngineProcess engine(run);
    engine.ReadThrough("White(1): ");
    if (c.read_only_directory) chmod(engine.Directory().c_str(), 0555);
    const std::string printed = Command(engine, c.line);
    // Put back before the checks, since the engine goes on playing in this directory.
    if (c.read_only_directory) chmod(engine.Directory().c_str(), 0755);
    // A finished build means the mode bits did not bind this process, so the case proves nothing
    // and the test is skipped.
    if (c.read_only_directory && printed.find("unique positions") != std::string::npos)
      GTEST_SKIP() << "the directory's mode does not hold this process back (root without a way to drop the right)";
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    EXPECT_EQ(printed.find("unique positions"), std::string::npos) << printed;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary books.
    EXPECT_TRUE(engine.ReadFile("book.bin") == book);
    EXPECT_EQ(engine.ReadFile("sort.1"), kUserRun);
    EXPECT_EQ(Strangers(engine.Directory(), {"book.bin", "games.pgn", "tags.pgn", "sort.1"}), std::set<std::string>{});
    ExpectBookInUse(engine);
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// The lone builds give the expected bytes; then two engines build from the same inputs in one
// shared directory. Equal bytes show that neither build mixed its work files with the other's or
// with the user's sort.1.
TEST_F(EngineBook, BuildsAtOnceInOneDirectoryEqualLoneBuilds) {
  REQUIRE_SHARED_DATA();
  char pattern[] = "/tmp/morvik_books_XXXXXX";
  const std::string directory = mkdtemp(pattern);
  // Four copies of the games make each build longer, so the two are more likely to overlap.
  const std::string capablanca = Repeated(test_support::ReadText(test_support::CollectionPath("capablanca.pgn")), 4);
  const std::string london = Repeated(test_support::ReadText(test_support::CollectionPath("london1851.pgn")), 4);
  test_support::WriteText(directory + "/a.pgn", capablanca);
  test_support::WriteText(directory + "/b.pgn", london);
  test_support::WriteText(directory + "/sort.1", kUserRun);

  // The lone builds, in a directory of their own.
  auto lone = [&](const std::string& input, const std::string& output) {
    const std::string out = directory + "/lone/" + output;
    EXPECT_EQ(book_test::BuildQuietly(input, out).outcome, BookBuilt);
    return test_support::ReadText(out);
  };
  std::filesystem::create_directory(directory + "/lone");
  const std::string lone_a = lone(directory + "/a.pgn", "book.bin"), lone_b = lone(directory + "/b.pgn", "oldbook.bin");
  // Removed before the engines start; otherwise "lone" would turn up among the strangers.
  std::filesystem::remove_all(directory + "/lone");

  {
    EngineRun run = EngineWith();
    // Both processes are given this directory, so they work among the same files.
    run.directory = directory;
    EngineProcess first(run), second(run);
    first.ReadThrough("White(1): ");
    second.ReadThrough("White(1): ");
    // Both commands go out before either answer is read; waiting for the first prompt in between
    // would run the builds one after the other.
    first.Send("book.bin create a.pgn 20");
    second.Send("oldbook.bin create b.pgn 20");
    EXPECT_NE(first.ReadThrough("White(1): ").find("book contains"), std::string::npos);
    EXPECT_NE(second.ReadThrough("White(1): ").find("book contains"), std::string::npos);
    // The second engine inherited the first one's input pipe: it ends first.
    EXPECT_EQ(second.Finish(), 0);
    EXPECT_EQ(first.Finish(), 0);
  }
  EXPECT_TRUE(test_support::ReadText(directory + "/book.bin") == lone_a);
  EXPECT_TRUE(test_support::ReadText(directory + "/oldbook.bin") == lone_b);
  EXPECT_EQ(test_support::ReadText(directory + "/sort.1"), kUserRun);
  EXPECT_EQ(Strangers(directory, {"a.pgn", "b.pgn", "sort.1", "book.bin", "oldbook.bin"}), std::set<std::string>{});
  std::filesystem::remove_all(directory);
}

// ---- games: the engine's moves read back onto a board of the test's own ----

class GameBoard {
 public:
  // The board has a search block of its own, but side_to_move lies in the global game, so making a
  // board also resets that.
  GameBoard() : block_(CreateSearchBlock()) {
    test_support::SetUpFen(kStart, block_);
    game.side_to_move = white;
  }
  ~GameBoard() { DestroySearchBlock(block_); }

  // Plays the move text for side; 0 when it is no legal move.
  MoveWord Play(const std::string& text, Color side, uint64_t* key = nullptr) {
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s", text.c_str());
    const MoveWord move = ParseMoveText(block_, copy, 0, side, 1, 0);
    if (!move) return 0;
    // Has to be read before the move is applied: the book key joins the position before, the
    // position after and the side that moved.
    const uint64_t before = block_->position.hash_key;
    ApplyGameMove(block_, move, side);
    if (key) *key = book_test::MoveKey(before, block_->position.hash_key, side);
    return move;
  }

  // The first of a few quiet replies that is legal here.
  std::string BlackReply() {
    // The texts are only parsed here, not played; the caller plays the one returned. If none is
    // legal the result is empty.
    for (const char* text : {"a6", "h6", "a5", "h5", "Na6", "Nh6", "Rb8", "Kd7"}) {
      char copy[8];
      std::snprintf(copy, sizeof copy, "%s", text);
      if (ParseMoveText(block_, copy, 0, black, 1, 0)) return text;
    }
    return "";
  }

 private:
  SearchBlock* block_;
};

// The engine's last move in the output ("White(n): move ").
std::string EngineMove(const std::string& output) {
  // A line such as "White(1): e4 " followed by a newline gives "e4". The loop keeps the last
  // match, and without a match the result is empty.
  static const std::regex move_line("White\\(\\d+\\): (\\S+) \n");
  std::string move;
  for (std::sregex_iterator m(output.begin(), output.end(), move_line), end; m != end; ++m) move = (*m)[1];
  return move;
}

struct PlayedGame {
  // Holds only moves whose answer showed "book moves {", in the order played, so index 0 is the
  // first book move.
  std::vector<uint64_t> book_keys;  // the engine's book moves
  std::string output;
  std::string book_after;
  int status;
};

// The engine plays White from book (first_lines sent before it starts), Black answers with
// replies while they last and then with quiet moves; after two engine moves out of book the
// game ends "0-1".
PlayedGame PlayLearningGame(const std::string& book, const std::vector<std::string>& first_lines,
                            const std::vector<std::string>& replies) {
  PlayedGame played;
  EngineRun run = EngineWith();
  run.files = {{"book.bin", book}};
  EngineProcess engine(run);
  engine.ReadThrough("White(1): ");
  for (const std::string& line : first_lines) engine.Send(line);
  engine.Send("sd 2");
  engine.Send("go");
  GameBoard board;
  int out_of_book = 0;
  // Ends after two moves out of book, or after 19 moves should the engine never leave it.
  for (size_t move_number = 1; out_of_book < 2 && move_number < 20; ++move_number) {
    const std::string answer = engine.ReadThrough("Black(" + std::to_string(move_number) + "): ");
    const std::string move = EngineMove(answer);
    uint64_t key = 0;
    // One call does both jobs: it checks that the engine's move is legal and gives its book key.
    if (!board.Play(move, white, &key)) {
      ADD_FAILURE() << "the engine's move " << move << " is not legal:\n" << answer;
      break;
    }
    if (answer.find("book moves {") != std::string::npos) played.book_keys.push_back(key);
    else out_of_book++;
    if (out_of_book == 2) break;
    // Move 1 takes replies[0]; once the list is used up, the quiet moves take over, which is from
    // the start when the list is empty.
    const std::string reply = move_number <= replies.size() ? replies[move_number - 1] : board.BlackReply();
    if (!board.Play(reply, black)) {
      ADD_FAILURE() << "no reply " << reply;
      break;
    }
    engine.Send(reply);
  }
  engine.Send("result 0-1");
  engine.Send("quit");
  // The book is read only after the engine has ended, so everything it wrote while learning is in
  // the file.
  played.status = engine.Finish();
  played.output = engine.Output();
  played.book_after = engine.ReadFile("book.bin");
  return played;
}

// Black's replies of every line of the tree below.
const std::vector<std::string> kTreeReplies = {"Nf6", "Nc6", "g6", "Bg7"};

// White's moves in a tree: 1. e4 (alone), 2. one of second, 3. g3 (alone), 4. one of fourth.
std::string TreeGames(const std::vector<std::string>& second, const std::vector<std::string>& fourth) {
  // Joins every second move with every fourth: three and two give six games. White then has 1, 3,
  // 1 and 2 book choices on moves one to four.
  std::string pgn;
  for (const std::string& s : second)
    for (const std::string& f : fourth)
      pgn += "[Site \"tree\"]\n[Result \"1-0\"]\n\n1. e4 Nf6 2. " + s + " Nc6 3. g3 g6 4. " + f + " Bg7 1-0\n\n";
  return pgn;
}

std::string BookOf(const std::string& pgn) {
  char pattern[] = "/tmp/morvik_tree_XXXXXX";
  const std::string directory = mkdtemp(pattern);
  test_support::WriteText(directory + "/tree.pgn", pgn);
  const std::string output = directory + "/book.bin";
  book_test::BuildQuietly(directory + "/tree.pgn", output);
  const std::string bytes = test_support::ReadText(output);
  std::filesystem::remove_all(directory);
  return bytes;
}

// Looks for the words of sanitizer reports in the output. The exit status is not enough, since the
// undefined behaviour checks by default report an error and let the program run on.
bool SanitizerQuiet(const std::string& output) {
  return output.find("Sanitizer") == std::string::npos && output.find("runtime error") == std::string::npos;
}

TEST_F(EngineBook, AResultSpreadsOverTheBookMovesOfTheGame) {
  const std::string book = BookOf(TreeGames({"Nc3", "Nf3", "d3"}, {"Bg2", "h3"}));
  const PlayedGame played = PlayLearningGame(book, {"learn 2"}, kTreeReplies);
  EXPECT_EQ(played.status, 0);
  // Must hold before the keys are used by index below.
  ASSERT_EQ(played.book_keys.size(), 4u) << played.output;
  EXPECT_NE(played.output.find("LearnBook() executed"), std::string::npos);

  // Choices 1, 3, 1, 2 and -3.00 learned: nothing before the first real choice, half up to
  // the last, all of it from there on; every other byte as it was.
  const std::map<uint64_t, float> learned = {{played.book_keys[0], 0.0f},
                                             {played.book_keys[1], -1.5f},
                                             {played.book_keys[2], -1.5f},
                                             {played.book_keys[3], -3.0f}};
  ASSERT_EQ(played.book_after.size(), book.size());
  EXPECT_EQ(played.book_after.substr(0, book_test::kIndexBytes), book.substr(0, book_test::kIndexBytes));
  const book_test::BookBytes before = book_test::ReadBookBytes(book), after = book_test::ReadBookBytes(played.book_after);
  ASSERT_EQ(after.clusters.size(), before.clusters.size());
  int found = 0;
  for (const auto& [slot, entries] : after.clusters) {
    const std::vector<Entry>& was = before.clusters.at(slot);
    ASSERT_EQ(entries.size(), was.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].key, was[i].key);
      EXPECT_EQ(entries[i].status, was[i].status);
      // Entries that are not among the four moves, Black's replies included, must keep a learned
      // value of 0.
      auto expected = learned.find(entries[i].key);
      // Exact comparison is fine here: 0, -1.5 and -3 are all exact as floats.
      EXPECT_EQ(entries[i].learn, expected == learned.end() ? 0.0f : expected->second);
      found += expected != learned.end();
    }
  }
  // A played move missing from the book, or two moves with the same key, would make this less than
  // four.
  EXPECT_EQ(found, 4);
  EXPECT_EQ(after.version, before.version);
}

TEST_F(EngineBook, WithoutAChoiceInTheGameTheBookStaysAsItWas) {
  const std::string book = BookOf(TreeGames({"Nc3"}, {"Bg2"}));
  const PlayedGame played = PlayLearningGame(book, {"learn 2"}, kTreeReplies);
  EXPECT_EQ(played.status, 0);
  EXPECT_EQ(played.book_keys.size(), 4u) << played.output;
  // Shows that learning did run, so the unchanged book comes from the lack of choices and not from
  // learning being skipped.
  EXPECT_NE(played.output.find("LearnBook() executed"), std::string::npos);
  EXPECT_TRUE(played.book_after == book);
}

// ---- damaged books ----

std::string Patched(std::string bytes, size_t at, uint32_t word) {
  // Overwrites four bytes of a copy, lowest byte first: 9000, which is 0x2328, becomes 28 23 00
  // 00. The position must leave four bytes before the end.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
  return bytes;
}

// Each damaged book is used for a whole learning game. Beyond the checks here, PlayLearningGame
// itself reports any engine move that is not legal.
TEST_F(EngineBook, DamagedBooksGiveLegalMovesAndStayAsLongAsTheyWere) {
  const std::string good = GoodBook();
  // The top 15 bits of the position's key choose the slot, and its index word lies at byte 4 *
  // slot.
  const int slot = static_cast<int>(book_test::KeyOfFen(kStart) >> 49);
  // A cluster is a count word followed by entries of 16 bytes, here three. The cut at cluster + 4
  // + 24 therefore keeps the count and one and a half entries, and a count of 5 claims two more
  // than exist.
  const size_t cluster = book_test::ReadBookBytes(good).offsets.at(slot);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"100 bytes", std::string(100, '\x5A')},
      {"an index word past the end", Patched(good, 4 * slot, 0x7FFFFFF0)},
      {"an index word inside the index", Patched(good, 4 * slot, 4)},
      {"a count of 9000", Patched(good, cluster, 9000)},
      {"a count of 0x7FFFFFFF", Patched(good, cluster, 0x7FFFFFFF)},
      {"a count beyond the entries", Patched(good, cluster, 5)},
      {"a file cut inside its cluster", good.substr(0, cluster + 4 + 24)},
      // Four entries, the last of which would hold the version word as its learned value.
      {"a count that reaches the version word",
       Patched(good.substr(0, good.size() - 4) + std::string(12, '\0') + good.substr(good.size() - 4), cluster, 4)},
      {"a learned value that is no number",
       book_test::BookFileBytes(book_test::ClustersOf(
           {{book_test::MoveKeyOfFens(kStart, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"), kWhiteWon | 60, nan},
            {book_test::MoveKeyOfFens(kStart, "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -"), kWhiteWon | 60, nan}}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "learn clear" goes over the damaged book before the game, and the result is learned after
    // it, so both paths meet the damage.
    const PlayedGame played = PlayLearningGame(c.bytes, {"learn clear", "learn 3"}, {});
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_TRUE(SanitizerQuiet(played.output)) << played.output;
    // Learning may change values in place but must not lengthen or shorten the file, however wrong
    // its offsets and counts are.
    EXPECT_EQ(played.book_after.size(), c.bytes.size());
    // The empty book has no last four bytes, and size() - 4 would wrap round to a huge position.
    if (c.bytes.size() >= 4) {
      EXPECT_EQ(played.book_after.substr(c.bytes.size() - 4), c.bytes.substr(c.bytes.size() - 4));
    }
  }
}

}  // namespace
