// The engine as the slave of a referee (tests/e2e/referee.mjs, with chess.js as the judge and
// pgn-extract reading the finished games), and each way the referee link can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
