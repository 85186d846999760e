// The referee link's pipes: opening them waits a few seconds at most for a referee, and a line
// is read until its newline, the referee's leaving, or a referee that never opened its writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/link_pipes.h"
#include "support/deadline.h"
#include "support/text_files.h"

namespace {

using test_support::Deadline;

constexpr int kDeadlineSeconds = 60;
// The length limit handed to ReadLinkLine; one case below sends ten characters more to go past it.
constexpr size_t kLongest = 64;

// The two pipes of a link in a folder of their own; the test plays the referee on them.
class LinkPipes : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::TempPath("link");
    std::filesystem::create_directory(folder_);
    ASSERT_EQ(mkfifo(Input().c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(Output().c_str(), 0600), 0);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Input() const { return folder_ + "/l.pc1"; }
  std::string Output() const { return folder_ + "/l.pc0"; }

  // The referee's ends, opened without blocking; its writer waits (briefly) for the engine's reader.
  static int OpenWriterWhenRead(const std::string& name) {
    // A non-blocking open of a FIFO for writing fails while nobody has it open for reading, hence
    // the retries: 1000 tries 5 ms apart, about five seconds, then -1.
    for (int tries = 0; tries < 1000; ++tries) {
      const int descriptor = open(name.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) return descriptor;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  // Opening a FIFO for reading without blocking succeeds at once even with no writer, so the tests
  // can do this before the engine's side opens.
  static int OpenReader(const std::string& name) { return open(name.c_str(), O_RDONLY | O_NONBLOCK); }

  std::string folder_;
};

// Uses the steady clock, so a change of the system time cannot distort the measured wait.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LinkPipes, NoRefereeEndsTheOpenAfterTheArrivalTime) {
  Deadline deadline("a link without a referee", kDeadlineSeconds);
  LinkPipeEnds ends;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenLinkPipes(Input().c_str(), Output().c_str(), &ends));
  // Shows that the open really waited instead of failing at once; half a second of slack is
  // allowed below the arrival time.
  EXPECT_GE(SecondsSince(start), kLinkArrivalMilliseconds / 1000.0 - 0.5);
  // A failed open leaves both ends at -1, so there is nothing to close here.
  EXPECT_EQ(ends.input, -1);
  EXPECT_EQ(ends.output, -1);
  EXPECT_FALSE(OpenLinkPipes((folder_ + "/absent.pc1").c_str(), Output().c_str(), &ends));
  EXPECT_FALSE(test_support::Exists(folder_ + "/absent.pc1"));
}

// Each way the referee's writer can end a line or the link.
TEST_F(LinkPipes, LinesEndAtTheNewlineAndTheLinkWhenTheRefereeGoes) {
  // Only lines ended by a newline are expected back, without it. After "refcom reset;\nrefcom
  // resp" the reader gets "refcom reset;" and the unfinished rest is dropped. The 74 characters of
  // the overlong case exceed the limit of 64, so not even a part of that line is returned.
  const struct {
    const char* what;
    bool open_writer;
    std::string sent;
    std::vector<std::string> lines;
  } cases[] = {
      {"two lines, then the referee closes", true, "refcom reset;\nrefcom respond;\n", {"refcom reset;", "refcom respond;"}},
      {"a line left unfinished", true, "refcom reset;\nrefcom resp", {"refcom reset;"}},
      {"closed before the first whole line", true, "refc", {}},
      {"closed with nothing sent", true, "", {}},
      {"a line longer than the longest", true, std::string(kLongest + 10, 'x') + "\n", {}},
      {"the writer never opened", false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew in each round, so every case has the full time to itself.
    Deadline deadline(c.what, kDeadlineSeconds);
    // Opened before OpenLinkPipes so that the output pipe already has its reader, even in the case
    // where the referee never opens its writer.
    const int referee_reader = OpenReader(Output());
    ASSERT_GE(referee_reader, 0);
    // Needs its own thread: the writer can open only once OpenLinkPipes, running on the test's
    // thread, has opened the input for reading.
    std::thread referee([&] {
      if (!c.open_writer) return;
      const int writer = OpenWriterWhenRead(Input());
      if (writer < 0) return;
      if (!c.sent.empty() && write(writer, c.sent.data(), c.sent.size()) != static_cast<ssize_t>(c.sent.size())) {
        ADD_FAILURE() << "the write failed";
      }
      // Closing the only writer is what ends the input for the engine; without it the read loop
      // would have no end to see.
      close(writer);
    });
    LinkPipeEnds ends;
    ASSERT_TRUE(OpenLinkPipes(Input().c_str(), Output().c_str(), &ends));
    std::vector<std::string> lines;
    std::string line;
    while (ReadLinkLine(&ends, &line, kLongest)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    // The thread uses this round's case by reference, so it must finish before the round ends.
    referee.join();
    CloseLinkPipes(&ends);
    close(referee_reader);
  }
}

// The arrival time limits only the wait for a referee to appear. Here the writer opens promptly
// and then stays silent for half a second longer than that time, and the read must still deliver
// its line.
TEST_F(LinkPipes, ARefereeThatStaysIsWaitedFor) {
  Deadline deadline("a referee that thinks", kDeadlineSeconds);
  const int referee_reader = OpenReader(Output());
  std::thread referee([&] {
    const int writer = OpenWriterWhenRead(Input());
    // Longer than the arrival time: a referee that is there may take its time.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLinkArrivalMilliseconds + 500));
    if (write(writer, "late\n", 5) != 5) ADD_FAILURE() << "the write failed";
    close(writer);
  });
  LinkPipeEnds ends;
  ASSERT_TRUE(OpenLinkPipes(Input().c_str(), Output().c_str(), &ends));
  std::string line;
  EXPECT_TRUE(ReadLinkLine(&ends, &line, kLongest));
  EXPECT_EQ(line, "late");
  // The writer closes after its one line, so the next read reports the end of the link.
  EXPECT_FALSE(ReadLinkLine(&ends, &line, kLongest));
  referee.join();
  CloseLinkPipes(&ends);
  close(referee_reader);
}

// Regular files need no partner: the open succeeds with no referee thread, and the lines written
// beforehand are read in order.
TEST_F(LinkPipes, PlainFilesServeAsTheLinkAndEndAtTheirEnd) {
  Deadline deadline("a link over plain files", kDeadlineSeconds);
  const std::string input = folder_ + "/p.pc1", output = folder_ + "/p.pc0";
  test_support::WriteText(input, "a;\nb;\n");
  test_support::WriteText(output, "");
  LinkPipeEnds ends;
  ASSERT_TRUE(OpenLinkPipes(input.c_str(), output.c_str(), &ends));
  std::string line;
  ASSERT_TRUE(ReadLinkLine(&ends, &line, kLongest));
  EXPECT_EQ(line, "a;");
  ASSERT_TRUE(ReadLinkLine(&ends, &line, kLongest));
  EXPECT_EQ(line, "b;");
  // Started after both lines are consumed, so it times only the read that meets the end of the
  // file. That read must return sooner than the arrival time, unlike a pipe whose writer may still
  // come.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ReadLinkLine(&ends, &line, kLongest));
  EXPECT_LT(SecondsSince(start), kLinkArrivalMilliseconds / 1000.0) << "the end of a file is not waited on";
  CloseLinkPipes(&ends);
}

}  // namespace
