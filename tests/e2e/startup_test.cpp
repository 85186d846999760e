// The order of start-up as seen through the real binary: environment, the two argument
// passes, the two rc-file passes around the initialisation, then the banner and prompt.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "engine_process.h"

namespace {

// What the initialisation says: the toolkit's date, then the book files it finds missing.
const std::string kToolkitLine =
    "EPD toolkit revision date: 1996.04.21\n"
    "unable to open book file [./book.bin].\nbook is disabled\nunable to open book file [./books.bin].\n";
// The text ends with the prompt that the tests wait for, so an expected output built from it
// covers everything from the first byte to the prompt.
const std::string kBannerAndPrompt = "\nMorvik v22.8 QX (1 cpus)\n\nWhite(1): ";
// In xboard mode the banner and prompts are not shown; the main loop's first pass ends the
// feature negotiation.
const std::string kXboardGreeting =
    "\ntellicsnoalias set 1 Morvik v22.8 QX (1 cpus)\n"
    "tellicsnoalias kibitz Hello from Morvik v22.8 QX! (1 cpus)\nfeature done=1\n";

const std::string kLogUsage = "usage:  log on|off|n [filename]\n";
// The two refusals differ only in their last words, "command-line" against "rc-file", so an
// expected output shows which source a word came from as well as when it was refused.
std::string UnknownArgument(const std::string& text) { return "ERROR \"" + text + "\" is unknown command-line option\n"; }
std::string UnknownRcLine(const std::string& text) { return "ERROR \"" + text + "\" is unknown rc-file option\n"; }

// One start of the engine with the exact text it must print. The text is compared whole, so a
// missing, repeated or reordered line fails the case.
struct StartupCase {
  const char* name;
  EngineRun run;
  std::string output;  // everything up to the first prompt (or "feature done=1" in xboard mode)
};

// The toolkit line marks the initialisation, and the place of a message before or after it tells
// which pass printed it. Words ending in "path" answer before it, other words after it, and "log"
// on both sides. In each pass the arguments come before the rc file: with arguments "log zz" and
// rc lines "apath" and "bb", the order is log usage, apath, toolkit line, log usage, zz, bb,
// banner.
TEST(Startup, RunsEnvironmentArgumentsAndRcFileInTheirOrder) {
  const StartupCase cases[] = {
      {"nothing given", EngineWith(), kToolkitLine + kBannerAndPrompt},
      {"empty MORVIK_XBOARD", EngineWith({}, {{"MORVIK_XBOARD", ""}}), "feature done=0\n" + kToolkitLine + kBannerAndPrompt},
      {"first argument xboard",
       EngineWith({"xboard"}),
       "feature done=0\n" + kToolkitLine + kXboardGreeting},
      {"MORVIK_XBOARD and xboard argument answer once",
       EngineWith({"xboard"}, {{"MORVIK_XBOARD", "1"}}),
       "feature done=0\n" + kToolkitLine + kXboardGreeting},
      {"xboard as a later argument",
       EngineWith({"sd=5", "xboard"}),
       kToolkitLine + "search depth set to 5.\n" + kXboardGreeting},
      {"c never runs", EngineWith({"c"}), kToolkitLine + kBannerAndPrompt},
      {"log runs in both passes",
       EngineWith({"log"}),
       kLogUsage + kToolkitLine + kLogUsage + kBannerAndPrompt},
      {"logpath runs before the initialisation only",
       EngineWith({"logpath"}),
       "usage:  bookpath|perspath|logpath|tbpath <path>\n" + kToolkitLine + kBannerAndPrompt},
      {"unknown argument", EngineWith({"nosuchoption"}), kToolkitLine + UnknownArgument("nosuchoption") + kBannerAndPrompt},
      {"unknown path argument", EngineWith({"nosuchpath"}), UnknownArgument("nosuchpath") + kToolkitLine + kBannerAndPrompt},
      {"rc file: path lines first, exit ends the second pass",
       EngineWith({}, {}, "zpath\nqq1\nqq2\nexit\nqq3\n", true),
       UnknownRcLine("zpath") + kToolkitLine + UnknownRcLine("qq1") + UnknownRcLine("qq2") + "\n" +
           kBannerAndPrompt},
      {"rc file in another directory is not read",
       EngineWith({}, {{"MORVIK_RC_PATH", "/nonexistent-morvik-dir"}}, "qq1\n"),
       kToolkitLine + kBannerAndPrompt},
      {"arguments and rc file interleave by pass",
       EngineWith({"log", "zz"}, {}, "apath\nbb\n", true),
       kLogUsage + UnknownRcLine("apath") + kToolkitLine + kLogUsage + UnknownArgument("zz") +
           UnknownRcLine("bb") + kBannerAndPrompt},
      {"rc file whose last line has no newline",
       EngineWith({}, {}, "qq1\nqq2", true),
       kToolkitLine + UnknownRcLine("qq1") + UnknownRcLine("qq2") + kBannerAndPrompt},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProcess engine(c.run);
    // The mode is taken from the expected greeting, because "feature done=0" does not settle it:
    // an empty MORVIK_XBOARD prints that line and still gets the banner and prompt. An xboard
    // start shows no prompt, so its reading has to end at "feature done=1".
    const bool xboard = c.output.find("tellicsnoalias") != std::string::npos;
    EXPECT_EQ(engine.ReadThrough(xboard ? "feature done=1\n" : "White(1): "), c.output);
    EXPECT_EQ(engine.Finish(), 0);
  }
}

// The rc file is looked at in two passes, but a directory in its place must give one complaint and
// still let start-up reach the banner and prompt.
TEST(Startup, RcFileThatIsADirectoryIsRefusedOnce) {
  EngineRun run = EngineWith({}, {}, "", true);
  // The path is relative, so the directory appears in whatever working directory the hook runs in.
  run.in_child = [] { mkdir("morvik.rc", 0700); };
  EngineProcess engine(run);
  const std::string output = engine.ReadThrough("White(1): ");
  EXPECT_NE(output.find("is not a readable file, not read.\n"), std::string::npos) << output;
  // First and last occurrence being the same means there is just one. Two failed searches would
  // also compare equal, so the check above is needed to prove that the message is there at all.
  EXPECT_EQ(output.find("not a readable file"), output.rfind("not a readable file")) << output;
  EXPECT_NE(output.find(kBannerAndPrompt), std::string::npos) << output;
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
}

// The same family of words is refused as an argument and accepted from the rc file, whose second
// pass comes after that of the arguments. Here epdhelp is reported as unknown, epdnoop prints
// nothing, and epdshow prints the start position before the banner.
TEST(Startup, GlueWordsAnswerOnlyAfterTheSecondArgumentPass) {
  EngineProcess engine(EngineWith({"epdhelp"}, {}, "epdnoop\nepdshow\n", true));
  EXPECT_EQ(engine.ReadThrough("White(1): "), kToolkitLine + UnknownArgument("epdhelp") +
                                                 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n" +
                                                 kBannerAndPrompt);
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
