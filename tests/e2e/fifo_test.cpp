// A FIFO that nobody serves where the engine expects a file: at start-up (the book files, the
// rc file, the default personality, the log pair) and under every command that opens a file
// it is named. Before, each of these held the engine in its open for ever; now it goes on,
// refusing what is no regular file, and answers the interface within the deadline.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine_process.h"

namespace {

struct FifoCase {
  const char* what;
  std::vector<std::string> fifos;  // made in the run directory before the engine starts
  std::vector<std::string> lines;  // sent after "xboard" and "force"
  std::string expected;            // in the output, when not empty
  std::vector<std::pair<std::string, std::string>> environment = {};
  bool rc_path = false;
  std::vector<std::pair<std::string, std::string>> files = {};  // regular files beside them
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.what; }

class FifoFiles : public testing::TestWithParam<FifoCase> {};

TEST_P(FifoFiles, TheEngineGoesOnAndAnswers) {
  const FifoCase& c = GetParam();
  EngineRun run = EngineWith({}, c.environment, "", c.rc_path);
  run.files = c.files;
  const std::vector<std::string> fifos = c.fifos;
  run.in_child = [fifos] {
    for (const std::string& name : fifos)
      if (mkfifo(name.c_str(), 0600) != 0) _exit(126);
  };
  // Each open that waited for a partner would hold the engine past this deadline.
  EngineProcess engine(run, 15000);
  engine.Send("xboard");
  engine.Send("force");
  for (const std::string& line : c.lines) engine.Send(line);
  engine.Send("ping 7");
  const std::string output = engine.ReadThrough("pong 7\n");
  ASSERT_NE(output, "") << "the engine did not answer";
  if (!c.expected.empty()) {
    EXPECT_NE(output.find(c.expected), std::string::npos) << output;
  }
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
}

const FifoCase kCases[] = {
    {"books.bin at start-up under an interface, and book on", {"books.bin"}, {"book off", "book on"},
     "unable to open book file [./books.bin]: not a regular file.", {{"MORVIK_XBOARD", "1"}}},
    {"book.bin at start-up", {"book.bin"}, {}, "unable to open book file [./book.bin]: not a regular file."},
    {"bookc.bin at start-up", {"bookc.bin"}, {}, "unable to open book file [./bookc.bin]: not a regular file."},
    {"the rc file", {"morvik.rc"}, {}, "", {}, true},
    {"the default personality file", {"morvik.cpf"}, {}, ""},
    {"the first log pair", {"log.001", "game.001"}, {}, ""},
    {"the help file", {"morvik.hlp"}, {"help"}, "Unable to open \"morvik.hlp\""},
    {"a command file", {"f"}, {"input f"}, ""},
    {"a PGN file to read", {"f"}, {"read f"}, "file f does not exist."},
    {"a test suite", {"f"}, {"test f"}, "file f does not exist."},
    {"an evaluation symmetry file", {"f"}, {"evtest f"}, "file f does not exist."},
    {"a position file", {"f"}, {"load f x"}, "file does not exist."},
    {"a personality file to load", {"f.cpf"}, {"personality load f"}, "Unable to open f for reading"},
    {"a personality file to save", {"f.cpf"}, {"personality save f"}, "Unable to open f for writing"},
    {"a saved game", {"f"}, {"savegame f"}, "unable to open f for write."},
    {"a saved position", {"f"}, {"savepos f"}, "unable to open f for write."},
    {"the copy of the log's tail", {"f"}, {"log +5 f"}, "unable to open f for write."},
    {"a collection to annotate", {"f"}, {"annotate f w 1-2 0 0.01"}, "unable to open f for input"},
    {"an annotation's output", {"g.can"}, {"annotate g w 1-2 0 0.01"}, "unable to open g.can for output", {}, false,
     {{"g", "1. e4 e5 *\n"}}},
    {"a collection to build a book from", {"f"}, {"mine create f 10"}, "file f does not exist."},
    {"an EPD file to analyse", {"f"}, {"epdpfga f out"}, "Can't open f for reading: it is not a regular file"},
    {"an EPD output", {"f"}, {"epdpfdn g f"}, "EG fault", {}, false, {{"g", "4k3/8/8/8/8/8/8/4K3 w - -\n"}}},
    {"a game saved as PGN", {"f"}, {"epdspgn f"}, "EG fault"},
};

std::string CaseName(const testing::TestParamInfo<FifoCase>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FifoFiles, testing::ValuesIn(kCases), CaseName);

}  // namespace
