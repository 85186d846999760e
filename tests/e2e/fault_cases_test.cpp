// Faults once found by hand-made bad input and random command sequences, each as its smallest
// case through the real binary: no hang, no crash, no sanitizer report (run the table against
// a sanitizer build with MORVIK_BINARY=build-asan/morvik), and the sound answer.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine_process.h"

namespace {

// A step of a script that sends no line: the engine gets this long to be under way.
const std::string kPause = "<pause>";
constexpr useconds_t kPauseMicroseconds = 1000000;
// The whole run, end included, must be over within this; every case is far quicker.
constexpr int kDeadlineMs = 15000;

struct FaultCase {
  const char* name;
  std::vector<std::string> script;
  std::vector<std::string> expected;  // in this order in the output
  std::vector<std::string> absent;
  std::vector<std::pair<std::string, size_t>> counted;  // texts that appear exactly so often
  bool ends_with_input = false;  // the end of input ends the run instead of "quit"
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Lines(std::vector<std::string> first, const std::vector<std::string>& repeated, int times,
                               const std::vector<std::string>& last) {
  for (int i = 0; i < times; i++) first.insert(first.end(), repeated.begin(), repeated.end());
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

std::vector<std::string> Then(const std::vector<std::string>& first, const std::vector<std::string>& last) {
  return Lines(first, {}, 0, last);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

const std::vector<std::string> kXboard = {"xboard", "protover 2"};
const std::vector<std::string> kParallelGame = {"xboard", "protover 2", "mt 4", "new", "level 40 5 0", "go", kPause};
// The same with splits at every depth: the main thread then often helps a worker when it reads
// the line, which is when a program end from inside the tree used to hang.
const std::vector<std::string> kSplittingGame = {"xboard", "protover 2", "mt 4",  "smpmin 0",
                                                 "new",    "level 40 5 0", "go", kPause};
// The hang came in about every second run of that game: enough runs to see it.
const char* const kSplittingRuns[] = {"1 quit, splitting everywhere, run 1", "1 quit, splitting everywhere, run 2",
                                      "1 quit, splitting everywhere, run 3", "1 quit, splitting everywhere, run 4",
                                      "1 quit, splitting everywhere, run 5", "1 quit, splitting everywhere, run 6"};
const char kStartPlacement[] = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// So many captures that scoring the root moves alone once took the engine more than a minute.
const char kCrowdedPosition[] = "setboard 1QqQqQ2/1qQq1qb1/2B1NbR1/3Q2N1/Q2Qq3/6qq/nR1K1BQn/k1qQr2r w - -";

std::vector<FaultCase> Cases() {
  std::vector<FaultCase> cases = {
      // 1: workers that never exit.
      {"1 quit during a parallel search", kParallelGame, {}, {}, {}},
      {"1 new during a parallel search", Then(kParallelGame, {"new", kPause}), {}, {}, {}},
      {"1 lower mt during a parallel search", Then(kParallelGame, {"mt 2", kPause}), {}, {}, {}},
      {"1 end of input during a parallel search", kParallelGame, {}, {}, {}, true},
      // Workers still starting when "new" tells them to end, joined by the next search at once.
      {"1 new as a parallel search starts, then another search",
       Then(kXboard, {"mt 8", "go", "new", "level 40 5 0", "go", kPause}), {}, {}, {}},
      {"1 new as a parallel analysis starts", {"mt 8", "analyze", "new", kPause}, {"Analyze Mode"}, {}, {}, true},
      // 2: a restricted root move that is not legal when the search starts.
      {"2 console search move of the other side",
       {"sd 3", "search e4", "d4"},
       {"ERROR.  search move is not legal in this position, ignored.\n", "Black(1): "},
       {"bogus pv"},
       {}},
      {"2 xboard search move of the other side",
       Then(kXboard, {"sd 3", "force", "search e4", "d4", "go"}),
       {"ERROR.  search move is not legal in this position, ignored.\n", "move "},
       {"bogus pv"},
       {}},
      // 3: an en-passant target on an occupied square.
      {"3 occupied en-passant target",
       Then(kXboard, {"setboard 4k3/8/3B4/3pP3/8/8/8/4K3 w - d6", "perft 1", "sd 3", "go"}),
       {"total moves=13 ", "move "},
       {"exd6"},
       {}},
      // 4: positions without exactly one king of each side.
      {"4 two white kings by setboard",
       Then(kXboard, {"setboard 4k3/8/8/8/8/8/8/K3K3 w - -", "sd 3", "go"}),
       {"illegal position, too many white kings\n", "Illegal position, using normal initial chess position\n", "move "},
       {"material_evaluation"},
       {}},
      {"4 two white kings by edit mode",
       Then(kXboard, {"edit", "#", "Ke1", "Kd1", "c", "Ke8", ".", "sd 3", "go"}),
       {"illegal position, too many white kings\n", "Illegal position, using normal initial chess position\n", "move "},
       {"material_evaluation"},
       {}},
      {"4 a missing king reached through edit mode, then analysis",
       Then(kXboard, {"edit", "#", "Ke1", ".", "analyze", kPause, "exit"}),
       {"illegal position, no black king\n", "analyze complete.\n"},
       {},
       {}},
      // 5: "analyze" while analysing does not nest.
      {"5 analyze 3000 times", Lines(Then(kXboard, {"sd 1"}), {"analyze"}, 3000, {"exit"}),
       {"analyze complete.\n"},
       {},
       {{"Analyze Mode: type \"exit\" to terminate.\n", 1}}},
      // 6: a node limit reached before the first root move is finished.
      {"6 xboard sn 1", Then(kXboard, {"sn 1", "go"}), {"move "}, {"stalemate"}, {}},
      {"6 xboard sn 2", Then(kXboard, {"sn 2", "go"}), {"move "}, {"stalemate"}, {}},
      {"6 console sn 1", {"sn 1", "go", "savepos"}, {"Black(1): ", "FEN save complete.\n"},
       {"stalemate", std::string(kStartPlacement) + " b "}, {}},
      // 7: numbers whose arithmetic overflowed.
      {"7 reset", {"reset 2147483647", "savepos"}, {"usage:  reset <movenumber>\n", "FEN save complete.\n"}, {}, {}},
      {"7 resign below the range", {"resign -2147483648"}, {"usage:  resign [<pawns> [<moves>]]\n"}, {}, {}},
      {"7 resign above the range, then a move", {"resign 2147483647", "sd 2", "e4"},
       {"usage:  resign [<pawns> [<moves>]]\n", "Black(1): "}, {}, {}},
      {"7 mt", {"mt -2147483648", "sd 2", "go"}, {"usage:  smpmt=<threads>\n", "Black(1): "}, {}, {}},
      {"7 smpmin with two threads", {"mt 2", "smpmin 2147483647", "sd 5", "go"},
       {"usage:  smpmin <percent>\n", "Black(1): "}, {}, {}},
      {"7 mn, then a search", {"mn 2147483647", "sd 2", "go"}, {"usage:  mn <number>\n", "Black(1): "}, {}, {}},
      {"7 mn, then an analysis", {"mn 2147483647", "sd 2", "analyze", kPause, "exit"},
       {"usage:  mn <number>\n", "analyze complete.\n"}, {}, {}},
      {"7 mn, then the time drill", {"mn 2147483647", "tt", "100", "-1"}, {"usage:  mn <number>\n", "time used? "}, {},
       {}},
      {"7 xboard mn", Then(kXboard, {"mn -2147483648", "sd 2", "go"}), {"usage:  mn <number>\n", "move "}, {},
       {}},
      {"7 personality weight, then a search", {"personality 5 -2147483649", "sd 4", "go"},
       {"usage:  personality 5 <-10000-10000>\n", "Black(1): "}, {}, {}},
      // 8: the engine's own log as an input file.
      {"8 input of the open log", {"input log.001", "savepos"},
       {"ERROR.  log.001 is the engine's own log or game history, not read.\n", "FEN save complete.\n"},
       {},
       {{"FEN save complete.\n", 1}}},
      {"8 input of the open game history", {"input game.001", "savepos"},
       {"ERROR.  game.001 is the engine's own log or game history, not read.\n", "FEN save complete.\n"},
       {},
       {}},
      // Every other reader of a file of commands or positions refuses them too.
      {"8 the open log as a test suite, evtest file, game file and position file",
       Then(kXboard, {"evtest log.001", "test log.001", "read log.001", "reada game.001", "load log.001 x", "ping 1"}),
       {"pong 1\n"},
       {},
       {{"log.001 is the engine's own log or game history, not read.\n", 4},
        {"game.001 is the engine's own log or game history, not read.\n", 1}}},
      // 9: every ping answered with its text.
      {"9 pings", Then(kXboard, {"ping 0", "ping", "ping abc", "ping 99999999999999999999", "ping 2147483648"}),
       {"pong 0\npong\npong abc\npong 99999999999999999999\npong 2147483648\n"},
       {"pong -"},
       {}},
      // 10: analysis at a console fed by a pipe hears its input.
      {"10 console analysis ended by the end of input", {"analyze"}, {"Analyze Mode"}, {}, {}, true},
      {"10 console analysis without a depth limit", {"sd 5", "analyze", "sd 0"}, {"Analyze Mode"}, {}, {}, true},
      {"10 console analysis left by exit", {"analyze", kPause, "exit"}, {"analyze complete.\n"}, {}, {}},
      // 11: the fifty-move count saturates; a claim is made once.
      {"11 800 half-moves of knights out and back",
       Lines(Then(kXboard, {"force"}), {"Nf3", "Nf6", "Ng1", "Ng8"}, 200, {}),
       {},
       {},
       {{"1/2-1/2 {Drawn by 3-fold repetition}\n", 1}, {"1/2-1/2 {Drawn by 50-move rule}\n", 1}}},
      // 12: numbers out of range, bad words, a missing file, and what "exit" throws away.
      {"12 thread counts", {"mt -1", "mt 99999999999999999999"}, {}, {"max threads set to"},
       {{"usage:  smpmt=<threads>\n", 2}}},
      {"12 perft beyond 32 bits", {"perft 4294967297"}, {"usage:  perft <maxply>\n"}, {"total moves="}, {}},
      {"12 personality values", {"personality 1 abc", "personality 5 99999999999999999999"},
       {"usage:  personality 1 <0-64>\n", "usage:  personality 5 <-10000-10000>\n"}, {"old:"}, {}},
      {"12 seconds above 59", {"level 40 5:99 0"}, {"usage:  level <nmoves> <stime> <inc>\n"}, {"primary time control"},
       {}},
      {"12 negative depth", {"sd -1"}, {"usage:  sd <depth>\n"}, {"search depth set to"}, {}},
      {"12 xboard clock that is no number", Then(kXboard, {"time abc"}),
       {"usage:  time <time(unit=.01 secs))>\n"}, {}, {}},
      {"12 missing personality file", {"personality load nonexist"},
       {"Loading personality file nonexist.cpf\n", "ERROR.  Unable to open nonexist for reading\n"}, {}, {}},
      // Both lines in one write, so that "ping" has been read ahead when "exit" runs.
      {"12 xboard exit keeps the lines sent after it", Then(kXboard, {"exit\nping 5"}), {"pong 5\n"}, {}, {}},
      // Found by the fuzzer. A check extension so large that even the first iteration never ends:
      // the hard limit holds.
      {"fuzz huge check extension under a fixed time",
       Then(kXboard, {"st 1", "personality 1 8", "force", "c4", "go", kPause, kPause, kPause}), {"move "}, {}, {}},
      // A directory is no file to read lines from.
      {"fuzz input of a directory", {"input .", "savepos"},
       {"ERROR.  . is not a readable file, not read.\n", "FEN save complete.\n"},
       {"unreadable"},
       {}},
      {"fuzz xboard input of a directory", Then(kXboard, {"input .", "ping 1"}),
       {"ERROR.  . is not a readable file, not read.\n", "pong 1\n"},
       {"unreadable"},
       {}},
      {"fuzz a directory as a test suite, evtest file, game file and position file",
       {"test .", "evtest .", "read .", "load . x", "savepos"},
       {"FEN save complete.\n"},
       {},
       {{". is not a readable file, not read.\n", 4}}},
      // The next game opened its log pair in the directory named while a log was open: none
      // there, and the engine ended.
      {"fuzz logpath while a log is open, then a new game",
       Then(kXboard, {"logpath no-such-directory", "new", "ping 1"}),
       {"ERROR -- this must be used on command line only\n", "pong 1\n"},
       {"unable to open game history"},
       {}},
      {"fuzz console logpath while a log is open, then a new game", {"logpath no-such-directory", "new", "savepos"},
       {"ERROR -- this must be used on command line only\n", "FEN save complete.\n"},
       {"unable to open game history"},
       {}},
      // "black" passed White's move while White was in check, and Black took the king.
      {"fuzz black while White is in check",
       {"setboard 4k3/8/8/8/8/5n2/8/4K3 w - -", "black", "sd 3", "go", "savepos"},
       {"ERROR.  White is in check and cannot pass the move, ignored.\n", "White(1): K", "FEN save complete.\n"},
       {"material_evaluation", "Nxe1"},
       {}},
      {"fuzz xboard black while White is in check",
       Then(kXboard, {"force", "setboard 4k3/8/8/8/8/5n2/8/4K3 w - -", "black", "sd 3", "go"}),
       {"ERROR.  White is in check and cannot pass the move, ignored.\n", "move K"},
       {"material_evaluation"},
       {}},
      // A mated engine passed the move: the winner's next move, searched or typed, took the king.
      {"fuzz xboard go twice when the engine is mated",
       Then(kXboard, {"setboard 7k/7Q/6K1/8/8/8/8/8 b - -", "sd 1", "go", "go", "ping 1"}),
       {"1-0 {White mates}\n", "1-0 {White mates}\n", "pong 1\n"},
       {"move ", "audit"},
       {}},
      {"fuzz console king taken after the engine is mated",
       {"setboard 7k/7Q/6K1/8/8/8/8/8 b - -", "sd 1", "go", "Qxh8", "savepos"},
       {"1-0 {White mates}\n", "Black(1): Illegal move: Qxh8\n", "setboard 7k/7Q/6K1/8/8/8/8/8 b  - -\n"},
       {"audit"},
       {}},
      // Deaf to the end of input, "exit" and the clock while the root moves of a crowded
      // position were scored, and in the capture search after them.
      {"fuzz analysis of a crowded position, then end of input", {kCrowdedPosition, "analyze", kPause},
       {"Analyze Mode"}, {}, {}, true},
      {"fuzz xboard analysis of a crowded position, then exit",
       Then(kXboard, {kCrowdedPosition, "analyze", kPause, "exit", "ping 1"}), {"pong 1\n"}, {}, {}},
      {"fuzz a crowded position under a fixed time", Then(kXboard, {"st 1", kCrowdedPosition, "go", kPause, kPause}),
       {"move "}, {}, {}},
      // In batch mode an analysis did not hear its input: neither "exit" nor the end of input
      // ended it. A ponder search that batch mode came on during went deaf the same way.
      {"batch console analysis left by exit", {"batch on", "analyze", kPause, "exit"}, {"analyze complete.\n"}, {},
       {}},
      {"batch xboard analysis ended by the end of input", Then(kXboard, {"batch on", "analyze", kPause}),
       {"Analyze Mode"}, {}, {}, true},
      {"batch xboard analysis takes a move and is left by exit",
       Then(kXboard, {"batch on", "post", "analyze", "e4", kPause, "exit", "ping 1"}),
       {"1. ... ", "pong 1\n"}, {}, {}},
      {"batch on during an xboard analysis, then the end of input",
       Then(kXboard, {"analyze", kPause, "batch on", kPause}), {"Analyze Mode"}, {}, {}, true},
      {"batch on while pondering, then the end of input",
       Then(kXboard, {"hard", "post", "st 0.5", "go", kPause, "batch on", kPause}), {"move ", "1. ... "}, {}, {}, true},
      // Searches of the engine's own move stay deaf in batch mode and end at their time.
      {"batch xboard searches at a fixed time", Then(kXboard, {"batch on", "st 0.2", "go", "d5", "ping 1"}),
       {"move ", "move ", "pong 1\n"}, {}, {}, true},
  };
  for (const char* run : kSplittingRuns) cases.push_back({run, kSplittingGame, {}, {}, {}});
  return cases;
}

class FaultCases : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultCases, EndSoundly) {
  const FaultCase& c = GetParam();
  EngineProcess engine(EngineWith(), kDeadlineMs);
  for (const std::string& line : c.script) {
    if (line == kPause)
      usleep(kPauseMicroseconds);
    else
      engine.Send(line);
  }
  if (!c.ends_with_input) engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  const std::string& output = engine.Output();
  size_t at = 0;
  for (const std::string& text : c.expected) {
    const size_t found = output.find(text, at);
    EXPECT_NE(found, std::string::npos) << "missing, in this order: " << text << "\n" << output.substr(0, 6000);
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string& text : c.absent) EXPECT_EQ(output.find(text), std::string::npos) << text;
  for (const auto& [text, times] : c.counted) EXPECT_EQ(Count(output, text), times) << text;
  for (const char* report :
       {"runtime error", "AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "ERROR, not installing bogus"})
    EXPECT_EQ(output.find(report), std::string::npos) << output.substr(0, 6000);
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name = "row";
  for (const char* c = info.param.name; *c; c++) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultCases, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
