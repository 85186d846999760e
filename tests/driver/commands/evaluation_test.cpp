/*
 * Checks the commands that change and show the evaluation's numbers: personality, skill, scale and
 * score. The tests mostly send a command line to a handler, compare the printed text and then read
 * the global weights, or a snapshot of them, to see what changed. Weights and the tables built
 * from them are process-wide, so both fixtures reset them before each test; the first also resets
 * them afterwards and keeps its files in a temporary folder. The score tests set up a position and
 * compare the printed groups with each other and the total with the evaluation itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/commands/handlers.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "eval/evaluate.h"
#include "search/iterate.h"
#include "notation/emit.h"
#include "support/engine_state.h"
#include "support/captured_stdout.h"
#include "support/eval_setup.h"

namespace {

namespace fs = std::filesystem;

// Every term's values in slot order, to see whether anything changed.
std::vector<int32_t> Snapshot() {
  std::vector<int32_t> values;
  // Entries without a description or a value pointer have nothing to copy. A size of 0 or 1 both
  // stand for a single value.
  for (const PersonalityTerm& term : PersonalityTermTable)
    if (term.description && term.value)
      for (int i = 0; i < (term.size > 1 ? term.size : 1); i++) values.push_back(term.value[i]);
  return values;
}

class PersonalityTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    test_support::ResetEngineState();
    // The process id keeps test processes that run at the same time out of each other's files.
    folder = fs::temp_directory_path() / ("morvik_personality_" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    ResetPersonality();
    ResetImbalanceTable();
  }
  // CommandDone is expected even for refused input, since these commands report a refusal in their
  // text and not in the result.
  std::string Run(const std::string& line, CommandHandler handler = RunPersonalityCommand) {
    CommandResult result = CommandNotRecognised;
    std::string text = test_support::CommandOutput(handler, line, &result);
    EXPECT_EQ(result, CommandDone) << line;
    return text;
  }
  std::string Write(const char* name, const std::string& content) {
    std::string path = (folder / name).string();
    // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  fs::path folder;
};

TEST_F(PersonalityTest, ScalarSetReportsOldAndNewWithThePaddedName) {
  EXPECT_EQ(Run("personality 23 0"), "draw score                            old:1  new:0\n");
  EXPECT_EQ(draw_value, 0);
}

// The cases cover count, slot and range. Terms 22 and 94 want 2 and 16 values, the slots 0, 8, 300
// and -1 hold no term, and term 24 refuses 0 and 101, the values just outside its range. The
// snapshot after each line would reveal a vector that was partly written before its count was
// found wrong.
TEST_F(PersonalityTest, RefusedChangesLeaveEverythingAndSayWhy) {
  const std::vector<int32_t> before = Snapshot();
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"personality 23", "this eval term requires exactly 1 value.\n"},
      {"personality 23 4 5", "this eval term requires exactly 1 value.\n"},
      {"personality 22 7",
       "this eval term (wtm bonus                             [22]) requires exactly 2 values, found 1.\n"},
      {"personality 94 1 2 3", "this eval term (king safety pawn-shield vector        [94]) requires exactly 16 "
                               "values, found 3.\n"},
      {"personality 0 1", "ERROR.  evaluation term 0 is not defined\n"},
      {"personality 8 1", "ERROR.  evaluation term 8 is not defined\n"},
      {"personality 300 1", "ERROR.  evaluation term 300 is not defined\n"},
      {"personality -1 1", "ERROR.  evaluation term -1 is not defined\n"},
      {"personality 24 0", "usage:  personality 24 <1-100>\n"},
      {"personality 24 101", "usage:  personality 24 <1-100>\n"},
      {"personality 11 0", "usage:  personality 11 <1-1000>\n"},
      {"personality 11 ten", "usage:  personality 11 <1-1000>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.message) << c.line;
    EXPECT_EQ(Snapshot(), before) << c.line;
  }
}

// Terms 63 and 64 have four values each, and setting one has to leave the other alone: at index 2,
// term 63 writes 5 while the 7 from term 64 stays.
TEST_F(PersonalityTest, VectorTermsSetTheirOwnWeights) {
  Run("personality 64 9 8 7 6");
  EXPECT_EQ(bishop_pair_mobility[0], 9);
  EXPECT_EQ(bishop_pair_mobility[3], 6);
  EXPECT_EQ(bishop_mobility[0], 1);
  Run("personality 63 5 5 5 5");
  EXPECT_EQ(bishop_mobility[2], 5);
  EXPECT_EQ(bishop_pair_mobility[2], 7);
}

// The table is derived, so setting a vector has to rebuild it. With term 94 all zero the first
// index adds nothing, and [15][15] falls from 927 to 360, the value of [0][15]. The corner's 927
// is more than 189 + 360 = 549, so the two indices do not simply add up.
TEST_F(PersonalityTest, KingSafetyTableFollowsItsVectors) {
  EXPECT_EQ(KingSafetyTable[0][0], 0);
  EXPECT_EQ(KingSafetyTable[0][15], 360);
  EXPECT_EQ(KingSafetyTable[15][0], 189);
  EXPECT_EQ(KingSafetyTable[15][15], 927);
  const int row6[16] = {75, 77, 79, 82, 84, 88, 102, 126, 156, 194, 241, 295, 356, 424, 502, 586};
  for (int t = 0; t < 16; t++) EXPECT_EQ(KingSafetyTable[6][t], row6[t]) << t;
  Run("personality 94 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(KingSafetyTable[15][0], 0);
  EXPECT_EQ(KingSafetyTable[15][15], 360);
}

// Restoring has to rebuild KingSafetyTable as well as copy the values back. Otherwise the table
// would still reflect the zeros given to term 94.
TEST_F(PersonalityTest, CapturedValuesArePutBackWithTheTablesBuiltFromThem) {
  Run("personality 23 37");
  const std::vector<int32_t> kept = CapturePersonality();
  EXPECT_EQ(kept, Snapshot());
  const int kept_safety = KingSafetyTable[15][0];
  Run("personality 23 -5");
  Run("personality 94 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  Run("personality 64 9 8 7 6");
  ASSERT_NE(Snapshot(), kept);
  RestorePersonality(kept);
  EXPECT_EQ(Snapshot(), kept);
  EXPECT_EQ(draw_value, 37);
  EXPECT_EQ(KingSafetyTable[15][0], kept_safety);
}

TEST_F(PersonalityTest, SavedFileLoadsBackToTheSameValues) {
  Run("personality 23 7");
  Run("personality 22 3 4");
  Run("personality 53 9 9 9 9 9 9 9 9");
  // Written straight into the table so that a single square differs, which the saved file has to
  // carry too.
  pawn_pst[kEg][white][E4] = 77;
  const std::vector<int32_t> saved = Snapshot();
  const std::string base = (folder / "mine").string();
  EXPECT_EQ(Run("personality save " + base), "saving to file \"" + base + ".cpf\"\n");
  ResetPersonality();
  ASSERT_NE(Snapshot(), saved);
  const std::string out = Run("personality load " + base);
  EXPECT_EQ(out, "Loading personality file " + base + ".cpf\n");
  EXPECT_EQ(Snapshot(), saved);
  std::ifstream in(base + ".cpf");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "# Morvik v22.8 QX personality file");
  EXPECT_EQ(second, "personality   1       1");
}

TEST_F(PersonalityTest, FileIsDataNotAScript) {
  const std::string marker = (folder / "escaped").string();
  const std::string other = Write("other.cpf", "personality 23 9\n");
  const std::string path = Write("odd.cpf",
                                 "# a comment\n"
                                 "\n"
                                 "personality 23 5 -> a remark that is ignored\r\n"
                                 "!touch " + marker + "\n"
                                 "quit\n"
                                 "hash 1M\n"
                                 "personality load " + other + "\n"
                                 "personality save " + (folder / "written").string() + "\n"
                                 "pers 98 12\n"
                                 "exit\n"
                                 "personality 38 1\n");
  const std::string out = Run("personality load " + path);
  EXPECT_EQ(draw_value, 5);
  EXPECT_EQ(king_king_tropism, 12);
  EXPECT_EQ(pawn_can_promote, 525) << "lines after exit are not read";
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(folder / "written.cpf"));
  for (int line : {4, 5, 6, 7, 8})
    EXPECT_NE(out.find(path + " line " + std::to_string(line) + " is not a personality setting, skipped"),
              std::string::npos)
        << out;
  EXPECT_EQ(out.find("old:"), std::string::npos) << "set messages are silent while loading";
}

TEST_F(PersonalityTest, OverLongLineIsSkippedWholly) {
  // The tail beyond the line buffer must not come back as a line of its own.
  const std::string path = Write("long.cpf", std::string(5000, ' ') + "personality 23 3\npersonality 38 500\n");
  const std::string out = Run("personality load " + path);
  // 1 is the value after a reset; 3 would mean that the tail had been read as a setting.
  EXPECT_EQ(draw_value, 1);
  EXPECT_EQ(pawn_can_promote, 500);
  EXPECT_NE(out.find("line 1 is too long, skipped"), std::string::npos);
}

TEST_F(PersonalityTest, MissingFileIsReportedAndChangesNothing) {
  const std::vector<int32_t> before = Snapshot();
  const std::string base = (folder / "absent").string();
  EXPECT_EQ(Run("personality load " + base),
            "Loading personality file " + base + ".cpf\nERROR.  Unable to open " + base + " for reading\n");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PersonalityTest, UnwritableSaveIsReported) {
  EXPECT_EQ(Run("personality save /nonexistent/dir/x"), "ERROR.  Unable to open /nonexistent/dir/x for writing\n");
}

TEST_F(PersonalityTest, StartupFileIsLoadedFromTheCurrentDirectory) {
  const fs::path here = fs::current_path();
  Write("morvik.cpf", "personality 23 4\n");
  // The file is looked up by a relative name, so the process has to stand in the folder. It goes
  // back before the test ends because TearDown deletes that folder.
  fs::current_path(folder);
  const std::string out = test_support::OutputOf([] { LoadDefaultPersonalityFile(nullptr); });
  fs::current_path(here);
  EXPECT_EQ(draw_value, 4);
  EXPECT_EQ(out, "using default personality file \"morvik.cpf\"\nLoading personality file morvik.cpf\n");
}

// At 50% null_move_plies goes from 3 to 3 * 50 / 100 = 1, with the fraction dropped. A level other
// than 100 blocks a further change, and setting term 24, the level itself, back to 100 lifts the
// block.
TEST_F(PersonalityTest, SkillScalesTheSearchTermsOncePerGame) {
  EXPECT_EQ(Run("skill 50", RunSkillCommand), "skill level set to 50%\n");
  EXPECT_EQ(skill_level, 50);
  EXPECT_EQ(check_extension_plies, 0);
  EXPECT_EQ(null_move_plies, 1);
  EXPECT_EQ(lmr_plies, 0);
  EXPECT_EQ(Run("skill 70", RunSkillCommand), "ERROR:  skill can only be changed one time in a game\n");
  EXPECT_EQ(skill_level, 50);
  Run("personality 24 100");
  EXPECT_EQ(Run("skill 80", RunSkillCommand), "skill level set to 80%\n");
}

TEST_F(PersonalityTest, SkillOutOfRangeChangesNothing) {
  EXPECT_EQ(Run("skill", RunSkillCommand), "usage:  skill <1-100>\n");
  for (const char* line : {"skill 0", "skill 101", "skill -5", "skill many"}) {
    EXPECT_EQ(Run(line, RunSkillCommand), "ERROR: skill range is 1-100 only\nusage:  skill <1-100>\n") << line;
    EXPECT_EQ(skill_level, 100);
    EXPECT_EQ(null_move_plies, 3);
  }
}

// A percentage outside 0-1000 leaves the table as it was, with 52 still in place. A missing number
// acts as 0 and so zeroes every entry.
TEST_F(PersonalityTest, ScaleMultipliesTheImbalanceTable) {
  EXPECT_EQ(Run("scale 50", RunScaleCommand), "");
  EXPECT_EQ(ImbalanceTable[8][8], 52);
  EXPECT_EQ(ImbalanceTable[3][4], -43);
  EXPECT_EQ(ImbalanceTable[0][0], -52);
  EXPECT_EQ(Run("scale 5000", RunScaleCommand), "usage:  scale <0-1000>\n");
  EXPECT_EQ(Run("scale -20", RunScaleCommand), "usage:  scale <0-1000>\n");
  EXPECT_EQ(ImbalanceTable[8][8], 52);
  Run("scale", RunScaleCommand);
  for (const auto& row : ImbalanceTable)
    for (int entry : row) EXPECT_EQ(entry, 0);
}

// Samples the different layouts: a group heading, a pair with mg and eg values, a scalar, a vector
// on a line of its own and a row of a board table.
TEST_F(PersonalityTest, ListShowsEveryGroupAndTerm) {
  const std::string out = Run("personality list");
  EXPECT_NE(out.find("=         search options                         =\n"), std::string::npos);
  EXPECT_NE(out.find(" 22  wtm bonus                                   5 (mg)       8 (eg)\n"), std::string::npos);
  EXPECT_NE(out.find(" 24  skill level setting                       100\n"), std::string::npos);
  EXPECT_NE(out.find(" 54  knight mobility                      \n  1   2   3   4 \n"), std::string::npos);
  // The pawn table's rank 7 row: White's middlegame half on the left, endgame half on the right.
  EXPECT_NE(out.find("     70  70  70  70  70  70  70  70   |  7  |   70  70  70  70  70  70  70  70 \n"),
            std::string::npos)
      << out.substr(0, 3000);
}

}  // namespace

namespace {

class ScoreCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    side_draw_value[black] = side_draw_value[white] = 0;
    test_support::ResetEngineState();
  }
  std::string Run(const char* fen) {
    game.side_to_move = eval_test::SetUp(fen);
    return test_support::CommandOutput(RunScoreCommand, {"score"}, &result, eval_test::Block());
  }
  CommandResult result = CommandNotRecognised;
};

// The numbers after a label: group total, then White's comp/mg/eg and Black's comp/mg/eg.
std::vector<double> NumbersOf(const std::string& output, const std::string& label) {
  std::vector<double> numbers;
  size_t at = output.find(label);
  // A missing label gives an empty list, so a caller that checks the size fails there and does not
  // index past the end.
  if (at == std::string::npos) return numbers;
  // Reads from the end of the label to the end of its line. The bars between the columns are
  // dropped, which keeps the indices 0 to 6 fixed.
  std::istringstream line(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
  for (std::string word; line >> word;)
    if (word != "|") numbers.push_back(std::atof(word.c_str()));
  return numbers;
}

// Black's columns carry the opposite sign to White's, so a balanced group has n[1] == -n[4]. What
// remains in the total is the bonus for the side to move, 5 hundredths, printed as 0.05.
TEST_F(ScoreCommandTest, StartPositionGroupsBalanceAndTotalIsTheMoveBonus) {
  const std::string out = Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(result, CommandDone);
  EXPECT_NE(out.find("note: scores are for the white side\n"), std::string::npos);
  for (const char* label : {"pawns..........", "passed pawns...", "knights........", "bishops........",
                            "rooks..........", "queens.........", "kings..........", "development...."}) {
    std::vector<double> n = NumbersOf(out, label);
    ASSERT_EQ(n.size(), 7u) << label << "\n" << out;
    EXPECT_DOUBLE_EQ(n[0], 0.0) << label;
    EXPECT_DOUBLE_EQ(n[1], -n[4]) << label;
    EXPECT_DOUBLE_EQ(n[2], -n[5]) << label;
    EXPECT_DOUBLE_EQ(n[3], -n[6]) << label;
  }
  // The development line is not empty in the start position: both sides stand uncastled.
  EXPECT_LT(NumbersOf(out, "development....")[2], 0.0);
  EXPECT_NE(out.find("total..........   0.05\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn races.....   0.00"), std::string::npos);
}

TEST_F(ScoreCommandTest, TotalMatchesTheEvaluationFromWhitesSide) {
  const char* fen = "8/5k2/8/3P4/8/8/2K5/8 b - - 0 1";
  const std::string out = Run(fen);
  Color side = eval_test::SetUp(fen);
  // The evaluation runs at ply 1 here, and that ply needs its own copy of the root state first.
  eval_test::Block()->plies.ply_state[1] = eval_test::Block()->plies.ply_state[0];
  const int total = eval_test::WhiteScore(side, 1);
  char expected[64];
  // The score is in hundredths, and the width of 7 is part of the match: 5 would print as three
  // spaces and 0.05.
  std::snprintf(expected, sizeof expected, "total..........%7.2f\n", total / 100.0);
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  // Black has no pieces and White a passed pawn: the race line is filled in.
  EXPECT_NE(out.find("pawn races....."), std::string::npos);
}

// The refusal shows in the result alone, as CommandNotNow with no text.
TEST_F(ScoreCommandTest, RefusedWhileSearching) {
  search_modes.searching_ponder = 1;
  const std::string out = Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(out, "");
}

}  // namespace
