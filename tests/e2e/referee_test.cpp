// The engine as the slave of a referee (tests/e2e/referee.mjs, with chess.js as the judge and
// pgn-extract reading the finished games), each way the referee link can fail, and referees
// that never come or leave before their first line: the engine reads its input again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine_process.h"
#include "support/child_process.h"
#include "support/epd_oracles.h"

namespace {

using namespace test_support;

TEST(RefereeLink, TwoSlavesPlayRefereedGamesAndSurviveEveryBrokenLink) {
  const std::string node = ChessJsNode();
  if (node.empty()) GTEST_SKIP() << "chess.js is not installed (npm install in tests/oracle; .ci/install-deps does it)";
  const std::string pgn_extract = PgnExtract();
  if (pgn_extract.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  const std::string script = OracleScripts() + "/../e2e/referee.mjs";
  const std::string command =
      Quoted(node) + " " + Quoted(script) + " " + Quoted(EngineBinary()) + " " + Quoted(pgn_extract) + " 2>&1";
  std::string report;
  const ChildOutcome outcome = RunCommand(command, kDefaultCommandLimit, &report);
  EXPECT_FALSE(outcome.timed_out) << report;
  EXPECT_EQ(outcome.ExitCode(), 0) << report;
  EXPECT_NE(report.find("referee checks passed"), std::string::npos) << report;
}

constexpr const char* kLinkFault = "Duplex slave mode end\nEG fault: a problem occurred during epdcomm processing\n";

// The referee's side of the link, played by the test: every open and read has a deadline.
class TestReferee {
 public:
  explicit TestReferee(const std::string& base) : base_(base) {}
  ~TestReferee() {
    CloseWriter();
    if (reader_ >= 0) close(reader_);
  }
  // Its reader opens at once; the engine's writer then opens on it.
  bool OpenReader() { return (reader_ = open((base_ + ".pc0").c_str(), O_RDONLY | O_NONBLOCK)) >= 0; }
  // Its writer opens once the engine reads its input.
  bool OpenWriter() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((writer_ = open((base_ + ".pc1").c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The engine's first line: its sign-on.
  std::string ReadLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd probe{reader_, POLLIN, 0};
      if (poll(&probe, 1, 100) <= 0) continue;
      const ssize_t got = read(reader_, &c, 1);
      if (got == 1 && c == '\n') return line;
      if (got == 1) line += c;
    }
    return line;
  }
  void Send(const std::string& text) {
    if (write(writer_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ADD_FAILURE() << "the referee's line was not written";
    }
  }
  void CloseWriter() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  std::string base_;
  int reader_ = -1;
  int writer_ = -1;
};

// A referee that never comes, or comes and goes without a whole line: the link fails with its
// fault line within a few seconds, and the engine reads its own input again.
TEST(RefereeLink, ARefereeThatNeverSpeaksLetsTheEngineGoOn) {
  constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  enum Referee { kAbsent, kReaderOnly, kLeavesMidLine, kLeavesSilently };
  const struct {
    const char* what;
    Referee referee;
  } cases[] = {
      {"no referee opens either pipe", kAbsent},
      {"the referee reads but never writes", kReaderOnly},
      {"the referee closes within its first line", kLeavesMidLine},
      {"the referee closes without a word", kLeavesSilently},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineProcess engine(EngineWith(), 30000);
    engine.ReadThrough("White(1): ");
    const std::string base = engine.Directory() + "/link";
    ASSERT_EQ(mkfifo((base + ".pc0").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((base + ".pc1").c_str(), 0600), 0);
    engine.Send("epdcomm " + base);
    TestReferee referee(base);
    if (c.referee != kAbsent) {
      if (c.referee != kReaderOnly) {
        ASSERT_TRUE(referee.OpenWriter());
      }
      ASSERT_TRUE(referee.OpenReader());
      EXPECT_EQ(referee.ReadLine(), std::string(kStart) + " refreq sign_on;");
      if (c.referee == kLeavesMidLine) referee.Send(std::string(kStart) + " refcom res");
      referee.CloseWriter();
    }
    EXPECT_NE(engine.ReadThrough(kLinkFault), "");
    engine.Send("epdshow");
    EXPECT_NE(engine.ReadThrough(std::string(kStart) + "\n"), "");
    EXPECT_EQ(engine.Finish(), 0);
  }
}

}  // namespace
