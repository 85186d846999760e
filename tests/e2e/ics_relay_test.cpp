// Morvik on a chess server behind xboard's Zippy mode: a local test server (fixtures/fake_ics.py)
// plays one short rated game against it, and the lines that reach the server, xboard's debug
// log and Morvik's log must show the conduct of an engine on a server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"
#include "xboard_display.h"

namespace {

using xboard_run::DisplayPrefix;
using xboard_run::Executable;
using xboard_run::FindProgram;
using xboard_run::kXboard;
using xboard_run::ReadWhole;

// Starts the server, runs xboard against it with Morvik as its engine, and ends xboard once the
// server is done; xboard's console is held open until then, since it quits at its end.
const char* const kRelayScript = R"sh(#!/bin/sh
cd "$1" || exit 2
python3 "$2" --port-file port --log server.log --done-file done --deadline 40 > server.out 2>&1 &
server=$!
tries=0
while [ ! -s port ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
[ -s port ] || exit 3
{ while [ ! -e done ]; do sleep 0.2; done; } | HOME="$1" "$3" -ics -icshost 127.0.0.1 -icsport "$(cat port)" -zp \
    -fcp "$4" -fd "$1" -saveSettingsOnExit false -debug -nameOfDebugFile "$1/xboard.debug" > xboard.out 2>&1 &
xboard=$!
# Ends a process for certain: SIGTERM, up to five seconds' grace, then SIGKILL; reaps it.
end() {
  kill -TERM "$1" 2>/dev/null
  tries=0
  while kill -0 "$1" 2>/dev/null && [ $tries -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
  kill -KILL "$1" 2>/dev/null
  wait "$1"
}
while [ ! -e done ]; do sleep 0.2; done
sleep 1
end $xboard
wait $server
)sh";

// Only a hang comes near it: the server gives up after 40 s whatever its client does.
constexpr std::chrono::seconds kRelayLimit{180};

struct RelayRun {
  std::string directory;
  int status = -1;
  bool timed_out = false;
  std::string server, debug, morvik_log;
};

RelayRun PlayOnTheServer(const std::string& rc_file) {
  RelayRun run;
  char pattern[] = "/tmp/morvik_ics_XXXXXX";
  run.directory = mkdtemp(pattern);
  {
    std::ofstream(run.directory + "/morvik.rc") << rc_file;
    std::ofstream(run.directory + "/relay.sh") << kRelayScript;
  }
  const std::string command = DisplayPrefix() + "sh " + run.directory + "/relay.sh " + run.directory + " " +
                              MORVIK_TESTS_DIR + "/e2e/fixtures/fake_ics.py " + kXboard + " " + MORVIK_BINARY + " > " +
                              run.directory + "/relay.out 2>&1";
  const test_support::ChildOutcome outcome = test_support::RunCommand(command, kRelayLimit);
  run.status = outcome.ExitCode();
  run.timed_out = outcome.timed_out;
  run.server = ReadWhole(run.directory + "/server.log");
  run.debug = ReadWhole(run.directory + "/xboard.debug");
  for (const auto& entry : std::filesystem::directory_iterator(run.directory))
    if (entry.path().filename().string().rfind("log.", 0) == 0) run.morvik_log += ReadWhole(entry.path().string());
  return run;
}

bool HasLine(const std::string& text, const std::regex& line) {
  std::stringstream lines(text);
  for (std::string each; std::getline(lines, each);)
    if (std::regex_search(each, line)) return true;
  return false;
}

struct RelayCase {
  const char* name;
  const char* rc_file;
  bool kibitzes;
  bool titled;
};

void PrintTo(const RelayCase& c, std::ostream* out) { *out << c.name; }

class IcsRelay : public testing::TestWithParam<RelayCase> {};

TEST_P(IcsRelay, XboardRelaysMorvikToTheServer) {
  const RelayCase& c = GetParam();
  if (DisplayPrefix() == "none") GTEST_SKIP() << "no X display server: neither xvfb-run, Xvfb nor DISPLAY is available";
  ASSERT_TRUE(Executable(kXboard)) << kXboard << " is missing: run .ci/install-deps (Debian package xboard)";
  ASSERT_FALSE(FindProgram("python3").empty()) << "python3 runs the test server";

  const RelayRun run = PlayOnTheServer(c.rc_file);
  EXPECT_FALSE(run.timed_out) << "the relay did not end within " << kRelayLimit.count() << " s";
  EXPECT_EQ(run.status, 0) << ReadWhole(run.directory + "/relay.out") << ReadWhole(run.directory + "/server.out");
  SCOPED_TRACE("server got:\n" + run.server);

  // The server gets Morvik's move, its settings line and, unless the opponent is titled, the
  // statistics after the move.
  EXPECT_TRUE(HasLine(run.server, std::regex("^[a-h][1-8][a-h][1-8]$")));
  EXPECT_TRUE(HasLine(run.server, std::regex(R"(^\$set 1 Morvik v22\.8 QX \([0-9]+ cpus\)$)")));
  EXPECT_TRUE(HasLine(run.server, std::regex(R"(^\$kibitz Hello from Morvik v22\.8 QX! \([0-9]+ cpus\)$)")));
  EXPECT_EQ(HasLine(run.server, std::regex(R"(kibitz ply=[0-9]+; eval=)")), c.kibitzes);

  // xboard passes the opponent's name and both ratings, and Morvik answers no error.
  EXPECT_NE(run.debug.find(">first : name opp\n"), std::string::npos);
  EXPECT_NE(run.debug.find(">first : rating 2000 1500\n"), std::string::npos);
  EXPECT_FALSE(HasLine(run.debug, std::regex("<first : .*(ERROR|Error|Illegal move)")));

  EXPECT_NE(run.morvik_log.find("Morvik 22.8 QX vs opp\n"), std::string::npos) << run.morvik_log;
  EXPECT_NE(run.morvik_log.find("Morvik's rating: 2000.\n"), std::string::npos);
  EXPECT_NE(run.morvik_log.find("opponent's rating: 1500.\n"), std::string::npos);
  EXPECT_EQ(run.morvik_log.find("playing a GM!\n") != std::string::npos, c.titled);

  std::error_code ignored;
  if (!HasFailure()) std::filesystem::remove_all(run.directory, ignored);
}

INSTANTIATE_TEST_SUITE_P(Runs, IcsRelay,
                         testing::Values(RelayCase{"Kibitzing", "kibitz 2\nsd 5\n", true, false},
                                         RelayCase{"AgainstAListedGM", "kibitz 2\nsd 5\nlist GM +opp\n", false, true}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

}  // namespace
