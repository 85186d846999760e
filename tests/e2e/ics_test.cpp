// Conduct on a chess server through the real binary: the server words and their abbreviations,
// ICS mode, kibitz, whisper and channel reports from real searches, the opponent's name, rating
// and program flag, the lists of opponents with special players' books and personalities, and
// the descriptors a long run of games leaves open.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine_process.h"

namespace {

// Most tests hold a conversation through Session: Answer sends lines followed by a numbered ping
// and returns what was printed before the matching pong, including the move of any search those
// lines started. Fixed messages are compared whole, while search output, which varies, is matched
// line by line with HasLine. Settings, lists and the game carry over from one Answer to the next,
// so the order of lines within a test matters; loops over cases start a new engine for each case.
// Effects that print nothing are read from the personality listing, the log or the engine's open
// descriptors.
const std::string kHello = "tellicsnoalias kibitz Hello from Morvik v22.8 QX! (1 cpus)\n";
// Also the answer to a list name that is not known, and names are case-sensitive here: "list gm"
// gets this line although GM exists.
const std::string kListUsage = "usage:  list AK|B|C|GM|IM|SP +name1 -name2 etc\n";
// Black a rook and a pawn down: a score between five and nine pawns against it.
const char* const kBlackLosing = "r3k3/pppp1ppp/8/8/8/8/PPPPPPPP/R3K2R b KQq - 0 1";
// White mates with Nf6+ gxf6 Bxf7, the bishop being covered by the knight on e5.
const char* const kMateInTwo = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -";

// Cuts the text into lines and searches each one alone, so ^ and $ in a pattern mean the ends of a
// line. A last line without a newline counts too; an empty text has no lines and gives false for
// any pattern.
bool HasLine(const std::string& text, const std::string& pattern) {
  const std::regex line(pattern);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (std::regex_search(text.substr(start, end - start), line)) return true;
    start = end + 1;
  }
  return false;
}

// A console session; every answer is what the lines printed, without the move prompts.
struct Session {
  EngineProcess engine;
  // Raised before each use, so the first ping is 1 and no number is used twice in a session. A
  // pong therefore belongs to exactly one Answer.
  int pings = 0;

  // Reads past the banner, so that the first Answer does not return it.
  explicit Session(const EngineRun& run = EngineWith()) : engine(run, 60000) { engine.ReadThrough(" cpus)\n\n"); }

  // Takes one or more lines joined by newlines. It relies on the engine answering the ping only
  // after it has dealt with everything sent before it, so no test has to know which prompt comes
  // next.
  std::string Answer(const std::string& lines) {
    engine.SendLines(lines);
    // The newline ends the number, so "pong 1" cannot match the start of "pong 12".
    const std::string pong = "pong " + std::to_string(++pings) + "\n";
    engine.Send("ping " + std::to_string(pings));
    std::string text = engine.ReadThrough(pong);
    // Cuts the pong off. If less text than that came back, the answer becomes empty instead of the
    // subtraction wrapping around to a huge size.
    text.resize(text.size() >= pong.size() ? text.size() - pong.size() : 0);
    // A prompt shares its line with the answer, as in "White(1): playing a computer!". Without
    // this step, patterns starting with ^ and whole-text comparisons would fail.
    return std::regex_replace(text, std::regex(R"((White|Black)\([0-9]+\): )"), "");
  }

  // The draw score in force, from the personality listing.
  int DrawScore() {
    // Kept in a named string because the match results point into it.
    const std::string listing = Answer("personality list");
    std::smatch found;
    // Entry 23 is the same number that jones.cpf sets with its "personality 23 37" line.
    if (!std::regex_search(listing, found, std::regex(R"(\n 23  draw score +(-?[0-9]+)\n)"))) {
      ADD_FAILURE() << listing;
      // No test expects this value, so a comparison by the caller fails as well.
      return 9999;
    }
    return std::stoi(found[1]);
  }

  // The files the engine holds open, by name.
  std::vector<std::string> OpenFiles() const {
    std::vector<std::string> names;
    // Linux lists a process's descriptors here as symbolic links to what they have open. Pipes and
    // the like appear too, under names that are not paths.
    const std::string folder = "/proc/" + std::to_string(engine.Pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::error_code error;
      // With the error code, a descriptor closed between the listing and this read gives an empty
      // name instead of throwing.
      names.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    }
    return names;
  }

  // Compares the last path component only, so the directory does not matter. A file held open
  // twice counts twice, which is what shows a book that was not closed.
  int OpenCount(const std::string& file_name) const {
    int count = 0;
    for (const std::string& name : OpenFiles())
      if (std::filesystem::path(name).filename() == file_name) count++;
    return count;
  }
};

struct LineCase {
  const char* line;
  // The complete answer; an empty string demands that the line prints nothing.
  std::string expected;
};

// Runs the cases in order in one session, so each sees the state the earlier ones left. A mismatch
// is reported with its line and the rest still run.
void ExpectAnswers(Session& session, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) EXPECT_EQ(session.Answer(c.line), c.expected) << c.line;
}

// Abbreviations resolve in the order of the command table; the server notes print nothing.
TEST(IcsWords, AbbreviationsAndUsageLines) {
  Session session;
  // The last cases probe the limits: kibitz 32, whisper 16 and whisper -1 are out of range, and
  // 99999999999 does not fit a 32-bit int. Each must give the usage line and not a wrapped or cut
  // number.
  ExpectAnswers(session, {
                             {"c", "usage:  channel <n> [title]\n"},
                             {"co", "playing a computer!\n"},
                             {"whi", "usage:  whisper <level>\n"},
                             {"k", "usage:  kibitz <level>\n"},
                             {"n", "usage:  name <name>\n"},
                             {"rat", "usage:  rating <Morvik> <opponent>\n"},
                             {"rat 2500", "usage:  rating <Morvik> <opponent>\n"},
                             {"lis", kListUsage},
                             {"ec anything at all", ""},
                             {"ti Grandmaster blitz", ""},
                             {"eo", ""},
                             {"kibitz 32", "usage:  kibitz <level>\n"},
                             {"whisper 16", "usage:  whisper <level>\n"},
                             {"whisper -1", "usage:  whisper <level>\n"},
                             {"rating 2500 99999999999", "usage:  rating <Morvik> <opponent>\n"},
                             {"channel 99999999999", "usage:  channel <n> [title]\n"},
                         });
  EXPECT_EQ(session.engine.Finish(), 0);
  // A word the command table did not know would be tried as a move, so this text anywhere in the
  // whole output means an abbreviation failed.
  EXPECT_EQ(session.engine.Output().find("Illegal move"), std::string::npos);
}

TEST(IcsWords, IcsModeDropsThePromptsAndStarsTheServerLines) {
  Session session;
  // Without pondering, whose announcement shows the side and the move number too.
  session.Answer("sd 3\neasy");
  EXPECT_EQ(session.Answer("i"), "");
  // Marks how much had been printed so far. The check for prompts below needs the raw output,
  // since Answer removes them.
  const std::string before = session.engine.Output();
  const std::string move = session.Answer("e4");
  // The engine's move stands on a line of its own behind a star, such as *e5 or *Nf6.
  EXPECT_TRUE(HasLine(move, R"(^\*[A-Za-z][a-z0-9+#=]*$)")) << move;
  // In this mode the greeting is a whisper and not the tellicsnoalias kibitz of kHello, and after
  // "new" it leaves out the processor count.
  EXPECT_EQ(session.Answer("new"), "*whisper Hello from Morvik v22.8 QX !\n");
  EXPECT_EQ(session.engine.Finish(), 0);
  // Only the prompts printed before "i" remain.
  const std::string after = session.engine.Output().substr(before.size());
  EXPECT_EQ(after.find("White("), std::string::npos) << after;
  EXPECT_EQ(after.find("Black("), std::string::npos) << after;

  // From the command line the greeting follows the banner.
  EngineProcess from_start(EngineWith({"ics"}));
  EXPECT_NE(from_start.ReadThrough("\n*whisper Hello from Morvik v22.8 QX! (1 cpus)\n"), "");
  EXPECT_EQ(from_start.Finish(), 0);
}

struct ReportCase {
  const char* name;
  // Commands given on the command line, in force before the first typed line.
  std::vector<std::string> arguments;
  // Lines typed before the move, or an empty string for none.
  const char* setup;
  std::vector<std::string> present;  // patterns of lines the move's output holds
  // Patterns that no line of the output may match.
  std::vector<std::string> absent;
};

// The reports after a real search at depth 5 answer to the level, the whisper bit and the channel.
TEST(IcsReports, LevelsWhisperAndChannels) {
  const std::string stats = R"( +ply=5; eval=[-+][0-9]+\.[0-9]+; nps=)";
  // White has just played e4, so the engine's line starts with Black's first move, written as "1.
  // ...".
  const std::string line = R"( +1\. \.\.\. [A-Za-z])";
  // Level 2 gives the statistics and level 3 adds the line of play. With a channel set, tell takes
  // the place of kibitz. Stars are dropped from a title, so *ab*c becomes abc; channel 0 keeps
  // number 12 and changes only the title; and the 36-character title is cut to 31, the alphabet
  // and 01234.
  const ReportCase cases[] = {
      {"kibitz 2", {}, "kibitz 2", {"^kibitz" + stats}, {"^kibitz" + line, "^whisper"}},
      {"kibitz 3", {}, "kibitz 3", {"^kibitz" + stats, "^kibitz" + line}, {"^whisper"}},
      {"whisper 3", {}, "whi 3", {"^whisper" + stats, "^whisper" + line}, {"^kibitz"}},
      {"no level", {}, "", {}, {"^kibitz", "^whisper", "^tell"}},
      {"channel", {}, "kibitz 2\nchannel 12 *ab*c", {R"(^tell 12 \(abc\) +ply=5; eval=)"}, {"^kibitz"}},
      {"channel kept", {}, "kibitz 2\nchannel 12 *ab*c\nchannel 0 x=y/z", {R"(^tell 12 \(x=y/z\) +ply=5)"}, {}},
      {"channel alone", {}, "kibitz 2\nchannel 7", {"^tell 7" + stats}, {}},
      {"title cut", {}, "kibitz 2\nchannel 5 abcdefghijklmnopqrstuvwxyz0123456789",
       {R"(^tell 5 \(abcdefghijklmnopqrstuvwxyz01234\) +ply=5)"}, {}},
      {"ics", {}, "ics\nkibitz 2", {R"(^\*kibitz)" + stats, R"(^\*[A-Za-z][a-z0-9+#=]*$)"}, {"^kibitz"}},
      {"from the command line", {"kibitz 2"}, "", {"^kibitz" + stats}, {}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(EngineWith(c.arguments));
    // Fixes the search depth, which the patterns expect as ply=5.
    session.Answer("sd 5");
    if (c.setup[0]) session.Answer(c.setup);
    const std::string output = session.Answer("e4");
    for (const std::string& pattern : c.present) EXPECT_TRUE(HasLine(output, pattern)) << pattern << "\n" << output;
    for (const std::string& pattern : c.absent) EXPECT_FALSE(HasLine(output, pattern)) << pattern << "\n" << output;
    // The statistics follow the move.
    const size_t report = output.find("ply=5");
    // Cases without a report skip the comparison. If a report is there but "time used:" is
    // missing, find returns npos and the check fails, as it should.
    if (report != std::string::npos) {
      EXPECT_LT(output.find("time used:"), report) << output;
    }
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(IcsReports, MateAnnouncementAtLevelOne) {
  Session session;
  session.Answer("sd 5\nkibitz 1\nsetboard " + std::string(kMateInTwo));
  // White is to move and "go" makes the engine play that side, so the mate it announces is its
  // own.
  const std::string output = session.Answer("go");
  EXPECT_TRUE(HasLine(output, R"(^kibitz mate in 2 moves\.$)")) << output;
  EXPECT_FALSE(HasLine(output, "^kibitz ply=")) << output;
  EXPECT_EQ(session.engine.Finish(), 0);
}

// A level typed after start-up lasts until "new"; one from the command line persists.
TEST(IcsReports, TypedLevelLastsOneGame) {
  struct Case {
    std::vector<std::string> arguments;
    const char* typed;
    bool after_new;
  };
  // The third case is the opposite of the first: kibitz 0 silences a level from the command line
  // for one game, and "new" brings that level back.
  const Case cases[] = {{{}, "kibitz 2", false}, {{"kibitz 2"}, "", true}, {{"kibitz 2"}, "kibitz 0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session session(EngineWith(c.arguments));
    session.Answer("sd 5");
    if (c.typed[0]) session.Answer(c.typed);
    // Each case has a level from one source or the other, so the first game reports unless the
    // typed line was kibitz 0.
    EXPECT_EQ(HasLine(session.Answer("e4"), "^kibitz ply=5"), std::string(c.typed) != "kibitz 0");
    session.Answer("new");
    // The depth set by "sd 5" is not typed again; it has to outlast "new" for this pattern to
    // match.
    EXPECT_EQ(HasLine(session.Answer("e4"), "^kibitz ply=5"), c.after_new);
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

struct ListedOpponentCase {
  const char* list;
  std::vector<std::string> arguments;
  // Printed between the "vs" line and the greeting, or empty where the list announces nothing.
  std::string message;
  // Whether the move's report appears in the game against the listed opponent, and in the next
  // one.
  bool kibitz_in_game, kibitz_after_new;
};

// An opponent found in a list changes the settings of one game; names match in any case.
TEST(IcsOpponent, ListedOpponentsLastOneGame) {
  // GM and IM silence a level given on the command line, while C leaves it alone. AK does the
  // reverse and turns reports on although no level was given. B changes nothing that shows here.
  const ListedOpponentCase cases[] = {
      {"GM", {"kibitz 2"}, "playing a GM!\n", false, true},
      {"IM", {"kibitz 2"}, "playing an IM!\n", false, true},
      {"C", {"kibitz 2"}, "playing a computer!\n", true, true},
      {"AK", {}, "", true, false},
      {"B", {}, "", false, false},
  };
  for (const ListedOpponentCase& c : cases) {
    SCOPED_TRACE(c.list);
    Session session(EngineWith(c.arguments));
    session.Answer("sd 5");
    EXPECT_EQ(session.Answer(std::string("list ") + c.list + " +Knightrider"),
              std::string("Knightrider added to ") + c.list + " list.\n");
    // Added as Knightrider and named in capitals: the match ignores case, while the output keeps
    // the spelling just typed.
    EXPECT_EQ(session.Answer("name KNIGHTRIDER"), "Morvik 22.8 QX vs KNIGHTRIDER\n" + c.message + kHello);
    EXPECT_EQ(HasLine(session.Answer("e4"), "^kibitz ply=5"), c.kibitz_in_game);
    session.Answer("new");
    EXPECT_EQ(HasLine(session.Answer("e4"), "^kibitz ply=5"), c.kibitz_after_new);
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(IcsOpponent, NameSetsTheTagsAndGreets) {
  Session session;
  // With White to move, the opponent is taken to be White and the engine gets the Black tag.
  EXPECT_EQ(session.Answer("name Rookie"), "Morvik 22.8 QX vs Rookie\n" + kHello);
  std::string tags = session.Answer("tags");
  EXPECT_NE(tags.find("[White \"Rookie\"]\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[Black \"Morvik 22.8 QX\"]\n"), std::string::npos) << tags;

  // With Black to move the opponent is Black; a name of several words fills the tag, and its
  // first word is looked up in the lists.
  session.Answer("setboard " + std::string(kBlackLosing) + "\nlist C +fairy-max");
  EXPECT_EQ(session.Answer("name Fairy-Max 5.0b"), "Morvik 22.8 QX vs Fairy-Max 5.0b\nplaying a computer!\n" + kHello);
  tags = session.Answer("tags");
  EXPECT_NE(tags.find("[White \"Morvik 22.8 QX\"]\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[Black \"Fairy-Max 5.0b\"]\n"), std::string::npos) << tags;

  // In tournament mode the lists are not consulted.
  session.Answer("new\nmode tournament\nlist GM +smith");
  EXPECT_EQ(session.Answer("name smith"), "Morvik 22.8 QX vs smith\n" + kHello);
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(IcsOpponent, RatingsSetTheDrawScore) {
  struct Case {
    const char* setup;
    const char* rating;
    int draw_score;
  };
  // Morvik's rating comes first, and the difference decides. 2400 against 2500 gives 20; a lead of
  // 0 or 99 leaves 1, the score before any rating; a lead of 100 gives -20, 400 gives -30 and 500
  // gives -50. Zeros are replaced by 2500 and 2300, a lead of 200, hence -20. A single number is
  // only a usage error and changes nothing. Against a computer the score stays 1 until "new" drops
  // the flag.
  const Case cases[] = {
      {"", "rating 2400 2500", 20},   {"", "rating 2500 2500", 1},   {"", "rating 2599 2500", 1},
      {"", "rating 2500 2400", -20},  {"", "rating 2600 2200", -30}, {"", "rating 2700 2200", -50},
      {"", "rating 0 0", -20},        {"", "rating 2500", 1},        {"", "rating x y", -20},
      {"computer", "rating 2600 2200", 1},
      {"list C +fritz\nname Fritz", "rating 2400 2500", 1},
      {"computer\nnew", "rating 2600 2200", -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " / " + c.rating);
    Session session;
    if (c.setup[0]) session.Answer(c.setup);
    session.Answer(c.rating);
    EXPECT_EQ(session.DrawScore(), c.draw_score);
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(IcsOpponent, RatingsAreWrittenIntoTheLogOnly) {
  Session session;
  // Two zeros stand for unknown ratings; the log below shows the values put in their place.
  EXPECT_EQ(session.Answer("rating 0 0"), "");
  EXPECT_EQ(session.engine.Finish(), 0);
  const std::string log = session.engine.ReadFile("log.001");
  EXPECT_NE(log.find("Morvik's rating: 2500.\nopponent's rating: 2300.\n"), std::string::npos) << log;
  // Both replaced ratings start with a 2, so this one text rules out either line on the console.
  EXPECT_EQ(session.engine.Output().find("rating: 2"), std::string::npos);
}

// Against a program Morvik resigns a lost game, five scores in a row more than five pawns
// down; otherwise it resigns only at nine pawns.
TEST(IcsOpponent, AProgramIsResignedTo) {
  for (const bool computer : {true, false}) {
    SCOPED_TRACE(computer ? "computer" : "person");
    Session session;
    session.Answer("sd 5");
    if (computer) session.Answer("computer");
    // Stays 0 if no resignation comes.
    int resigned_at = 0;
    // Six searches, one more than the five a program needs, so a count that is off by one is
    // caught on either side.
    for (int search = 1; search <= 6 && !resigned_at; ++search) {
      // Setting the position up again repeats the same search. It must not restart the count of
      // bad scores, or the fifth round would never bring a resignation.
      const std::string output = session.Answer("setboard " + std::string(kBlackLosing) + "\ngo");
      if (output.find("1-0 {Black resigns}") != std::string::npos) resigned_at = search;
    }
    EXPECT_EQ(resigned_at, computer ? 5 : 0);
    EXPECT_EQ(session.engine.Finish(), 0);
  }
}

TEST(IcsLists, AddRemoveClearAndDuplicates) {
  Session session;
  // One session, so each line builds on the list left before it. Names are compared without regard
  // to case, but the first spelling is kept. Removing a name that is not there prints nothing. A
  // removed name leaves a gap that the next one fills: after -b, adding d lists a, d, c. A word
  // without a sign costs one error each, and the rest of the line still runs.
  ExpectAnswers(session, {
                             {"list B +smith", "smith added to B list.\n"},
                             {"list B +Smith", "Warning: Smith is already in B list.\n"},
                             {"list B", "B List:\nsmith\n"},
                             {"list B -SMITH", "SMITH removed from B list.\n"},
                             {"list B", "B List:\n"},
                             {"list B -smith", ""},
                             {"list B +a +b +c -b", "a added to B list.\nb added to B list.\nc added to B list.\n"
                                                    "b removed from B list.\n"},
                             {"list B +d", "d added to B list.\n"},
                             {"list B", "B List:\na\nd\nc\n"},
                             {"list B clear", ""},
                             {"list B", "B List:\n"},
                             {"list B smith +e", "error, name must be preceeded by +/- flag.\ne added to B list.\n"},
                             {"list GM book x", "error, name must be preceeded by +/- flag.\n"
                                                "error, name must be preceeded by +/- flag.\n"},
                             {"list P +smith", kListUsage},
                             {"list gm +smith", kListUsage},
                             {"list", kListUsage},
                             // A duplicate is not added: one removal and the name no longer matches.
                             {"list GM +jones +jones", "jones added to GM list.\nWarning: jones is already in GM list.\n"},
                             {"list GM -jones", "jones removed from GM list.\n"},
                             {"name jones", "Morvik 22.8 QX vs jones\n" + kHello},
                         });
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(IcsLists, AListHoldsAtMost128Names) {
  Session session;
  std::string line = "list GM", added, listing = "GM List:\n";
  // Builds one line that adds p1 to p128 together with the answers it must give. The line comes to
  // 667 characters, and all of it has to reach the command.
  for (int i = 1; i <= 128; ++i) {
    const std::string name = std::string("p").append(std::to_string(i));
    line.append(" +").append(name);
    added.append(name).append(" added to GM list.\n");
    // After the swap below, q1 sits in the slot p5 gave up, so it is listed fifth and not last.
    listing.append(i == 5 ? "q1" : name).append("\n");
  }
  EXPECT_EQ(session.Answer(line), added);
  EXPECT_EQ(session.Answer("list GM +q1"), "ERROR!  GM list is full at 128 entries\n");
  // A line is worked through from left to right, so the removal makes room before q1 is tried.
  EXPECT_EQ(session.Answer("list GM -p5 +q1"), "p5 removed from GM list.\nq1 added to GM list.\n");
  EXPECT_EQ(session.Answer("list GM"), listing);
  EXPECT_EQ(session.engine.Finish(), 0);
}

EngineRun WithSpecialPlayerFiles() {
  EngineRun run = EngineWith();
  // The personality file sets entry 23, the draw score, to 37. The score is otherwise 1 here, so
  // DrawScore tells whether the file was loaded.
  run.files = {{"jones.bin", std::string(64, '\0')}, {"jones.cpf", "personality 23 37\nexit\n"}};
  return run;
}

TEST(IcsLists, SpecialPlayersFiles) {
  Session session(WithSpecialPlayerFiles());
  // "book jones" and "book jones.bin" both lead to ./jones.bin, since a missing ending is added.
  // When a file cannot be opened the name stays listed without it, but what follows is dropped:
  // green and black are not added. In the last cases red takes the first slot, once that of jones,
  // and must show no files.
  ExpectAnswers(session, {
                             {"list SP +jones book jones personality jones", "jones added to SP list.\n"},
                             {"list SP +brown book jones.bin", "brown added to SP list.\n"},
                             {"list SP", "SP List:\njones  book=./jones.bin  personality=jones.cpf\nbrown  book=./jones.bin\n"},
                             // A file that cannot be opened drops the rest of the line.
                             {"list SP +smith book nobook +green",
                              "smith added to SP list.\nERROR  book file ./nobook.bin can not be opened\n"},
                             {"list SP +white personality nope +black",
                              "white added to SP list.\nERROR  personality file nope.cpf can not be opened\n"},
                             {"list SP book jones", "error, name must be preceeded by +/- flag.\n"
                                                    "error, name must be preceeded by +/- flag.\n"},
                             // Giving a listed name again gives it new files.
                             {"list SP +Brown personality jones", "Warning: Brown is already in SP list.\n"},
                             {"list SP", "SP List:\njones  book=./jones.bin  personality=jones.cpf\n"
                                         "brown  book=./jones.bin  personality=jones.cpf\nsmith\nwhite\n"},
                             // An emptied slot forgets its files.
                             {"list SP -jones +green", "jones removed from SP list.\ngreen added to SP list.\n"},
                             {"list SP clear +red", "red added to SP list.\n"},
                             {"list SP", "SP List:\nred\n"},
                         });
  EXPECT_EQ(session.engine.Finish(), 0);
}

// A book name longer than 255 characters is refused; cut, it would name another file.
TEST(IcsLists, OverlongBookNameIsRefused) {
  Session session;
  const std::string directory = session.engine.Directory();
  // Pads the directory to exactly 127 characters: a path of 20 gets a slash and 106 letters. The
  // engine's directory may be at most 125 characters long, or no letter fits.
  const std::string book_dir = directory + "/" + std::string(127 - directory.size() - 1, 'd');
  ASSERT_EQ(book_dir.size(), 127u);
  std::filesystem::create_directory(book_dir);
  const std::string word(127, 'x');
  // This file bears the name that remains if the book's path is cut at 255 characters, so a cut
  // path would open it and the refusal below would not come. WriteFile gets the name relative to
  // the engine's directory.
  session.engine.WriteFile(book_dir.substr(directory.size() + 1) + "/" + word, "cut name");
  // 127 for the folder, a slash and 127 for the word; with .bin the full name has 259.
  ASSERT_EQ((book_dir + "/" + word).size(), 255u);
  session.Answer("bookpath " + book_dir);
  EXPECT_EQ(session.Answer("list SP +jones book " + word),
            "jones added to SP list.\nERROR  book file " + book_dir + "/" + word + ".bin can not be opened\n");
  // The player stays listed, but with no book.
  EXPECT_EQ(session.Answer("list SP"), "SP List:\njones\n");
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(IcsLists, SpecialPlayerGetsItsBookAndPersonalityForOneGame) {
  Session session(WithSpecialPlayerFiles());
  session.Answer("list SP +jones book jones personality jones");
  EXPECT_EQ(session.Answer("name Jones"),
            "Morvik 22.8 QX vs Jones\nplaying a special player!\nLoading personality file jones.cpf\n" + kHello);
  EXPECT_EQ(session.DrawScore(), 37);
  EXPECT_EQ(session.OpenCount("jones.bin"), 1);

  session.Answer("new");
  // "new" undoes both parts of the special treatment, the personality and the open book.
  EXPECT_EQ(session.DrawScore(), 1);
  EXPECT_EQ(session.OpenCount("jones.bin"), 0);

  // Another start book in its place closes it, the player's own again too.
  session.Answer("name jones\nname jones");
  // Naming the same player twice in one game must leave one open descriptor, not two.
  EXPECT_EQ(session.OpenCount("jones.bin"), 1);
  EXPECT_EQ(session.Answer("computer"), "playing a computer!\n");
  EXPECT_EQ(session.OpenCount("jones.bin"), 0);
  // "computer" replaced the book but not the personality, so the score from jones.cpf lasts until
  // "new".
  EXPECT_EQ(session.DrawScore(), 37);

  session.Answer("new");
  EXPECT_EQ(session.Answer("name smith"), "Morvik 22.8 QX vs smith\n" + kHello);
  // The player before had set 37; an unlisted opponent must not inherit it.
  EXPECT_EQ(session.DrawScore(), 1);

  // The list accepted the book while it existed, so the failure appears only when the player is
  // named. The personality must load all the same.
  std::filesystem::remove(session.engine.Directory() + "/jones.bin");
  EXPECT_EQ(session.Answer("new\nname jones"), "Morvik 22.8 QX vs jones\nplaying a special player!\n"
                                               "Error!  unable to open ./jones.bin for player jones.\n"
                                               "Loading personality file jones.cpf\n" + kHello);
  EXPECT_EQ(session.engine.Finish(), 0);
}

TEST(IcsLists, ManyGamesAgainstASpecialPlayerLeaveNoDescriptorOpen) {
  Session session(WithSpecialPlayerFiles());
  // One full round comes before the first count, so that files opened only once are already
  // included in it.
  session.Answer("list SP +jones book jones personality jones\nnew\nname jones");
  const size_t first = session.OpenFiles().size();
  std::string rounds;
  // Enough rounds that even a single descriptor left open in each would add 300.
  for (int i = 0; i < 300; ++i) rounds += "new\nname jones\n";
  // Drops the last newline, so the text ends without one like the other texts passed to Answer.
  rounds.pop_back();
  // All 600 lines go out under a single ping, so the descriptors are counted after the last round
  // is done.
  session.Answer(rounds);
  EXPECT_EQ(session.OpenFiles().size(), first);
  // The equal total could hide one file traded for another, so the current player's book is
  // checked by name as well.
  EXPECT_EQ(session.OpenCount("jones.bin"), 1);
  EXPECT_EQ(session.engine.Finish(), 0);
}

}  // namespace
