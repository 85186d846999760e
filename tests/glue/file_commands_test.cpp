// The EPD file words: path counts, the engine's analysis of a file, its score and its mating
// cooks, the Bookup cut-down, and the files they refuse.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "epd/codec.h"
#include "epd/record.h"
#include "support/deadline.h"
#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "support/glue_session.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

class FileCommands : public GlueSession {};

// The records of an EPD file, parsed; empty when one does not parse.
std::vector<EPDRecord*> ParsedRecords(const std::string& path) {
  // The caller owns the returned records and must free each one. An empty file and a failed parse
  // look alike in the result, so callers check the number of records before they index it.
  std::vector<EPDRecord*> records;
  for (const std::string& line : ReadLines(path)) {
    EPDRecord* record = EPDParseText(line.c_str());
    if (!record) {
      // The records parsed so far have no other owner, so they are freed before the empty result
      // goes back.
      for (EPDRecord* r : records) EPDFreeRecord(r);
      return {};
    }
    records.push_back(record);
  }
  return records;
}

TEST_F(FileCommands, EpdenumTotalsThePublishedCountsAndRefusesDepthsOutOfRange) {
  // The published path counts of five positions, one ply less deep in the sanitizer builds.
  const char* positions[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
                             "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"};
  // The depth and the total must change together: the five counts add up to 181422 at depth 3 and
  // to 6851942 at depth 4.
  const int depth = kSanitizedBuild ? 3 : 4;
  const long total = kSanitizedBuild ? 8902 + 97862 + 2812 + 9467 + 62379 : 197281 + 4085603 + 43238 + 422333 + 2103487;
  const std::string in = TempPath("perft.epd"), out = TempPath("perft.out");
  std::string text;
  for (const char* position : positions) text += std::string(position) + "\n";
  WriteText(in, text);
  EXPECT_EQ(Run("epdenum " + std::to_string(depth) + " " + in + " " + out),
            "Enumeration to depth " + std::to_string(depth) + " totals " + std::to_string(total) + "\n");
  // Each position read gives one line in the output.
  EXPECT_EQ(ReadLines(out).size(), 5u);
  // The output must be gone before the refused depths are tried, or the check that they create no
  // file would find this one.
  std::remove(out.c_str());
  // -1 and 61 lie just outside the range. 65536 would turn into 0 if it were cut to 16 bits, and
  // would then pass as a valid depth.
  for (const char* refused : {"-1", "61", "65536"}) {
    EXPECT_EQ(Run(std::string("epdenum ") + refused + " " + in + " " + out),
              "The depth must be from 0 to 60.\n" + FaultLine("epdenum"))
        << refused;
    EXPECT_FALSE(Exists(out)) << refused;
  }
  std::remove(in.c_str());
}

TEST_F(FileCommands, NoCommandWritesOverItsOwnInput) {
  const std::string in = TempPath("same.epd");
  const std::string record = "4k3/8/8/8/8/8/8/4K3 w - - ce 12; pv Kd2;\n";
  WriteText(in, record);
  for (const char* word : {"epdpfga", "epdbfix"}) {
    // Opening the output empties it, so a shared path must be noticed before that; the record must
    // still be there afterwards.
    EXPECT_EQ(Run(std::string(word) + " " + in + " " + in), "Can't write " + in + ": it is the input file\n" + FaultLine(word));
    EXPECT_EQ(ReadText(in), record);
  }
  // Here only the output exists, and the message must name the missing input.
  EXPECT_EQ(Run("epdpfga " + in + "-missing " + in), "Can't open " + in + "-missing for reading\n" + FaultLine("epdpfga"));
  EXPECT_EQ(Run("epdbfix " + in + " /nonexistent/folder/out"),
            "Can't open /nonexistent/folder/out for writing\n" + FaultLine("epdbfix"));
  std::remove(in.c_str());
}

TEST_F(FileCommands, EpdbfixKeepsTheFourFieldsCeAndPv) {
  const std::string in = TempPath("bfix.epd"), out = TempPath("bfix.out");
  // The first record loses bm and id but keeps ce and pv; the second has neither and shrinks to
  // its four fields. A board without kings passes, as this word asks for a valid record and not
  // for a legal position.
  WriteText(in, "4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; ce 12; id \"x\"; pv Kd2 Kd7;\n8/8/8/8/8/8/8/8 w - - acd 3;\n");
  EXPECT_EQ(Run("epdbfix " + in + " " + out), "");
  EXPECT_EQ(ReadText(out), "4k3/8/8/8/8/8/8/4K3 w - - ce 12; pv Kd2 Kd7;\n8/8/8/8/8/8/8/8 w - -\n");
  // The broken line is left out of the output, and the records on both sides of it are still
  // written.
  WriteText(in, "4k3/8/8/8/8/8/8/4K3 w - - ce 1;\nbroken\n8/8/8/8/8/8/8/8 w - -\n");
  EXPECT_EQ(Run("epdbfix " + in + " " + out), "Bad record at line 2: the piece placement is not valid\nBad records: 1\n");
  EXPECT_EQ(ReadText(out), "4k3/8/8/8/8/8/8/4K3 w - - ce 1;\n8/8/8/8/8/8/8/8 w - -\n");
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST_F(FileCommands, EpdpfgaOfAnEmptyFileAndOfAnIllegalRecord) {
  const std::string in = TempPath("pfga.epd"), out = TempPath("pfga.out");
  WriteText(in, "");
  // An empty input is no fault: the output file is created and stays empty.
  EXPECT_EQ(Run("epdpfga " + in + " " + out), "");
  EXPECT_TRUE(Exists(out));
  EXPECT_EQ(ReadText(out), "");
  // Mated and stalemated sides are searched too; a position without a black king is told and
  // passed over.
  WriteText(in, "7k/6Q1/6K1/8/8/8/8/8 b - - id \"mated\"; pv Kh7;\n"
                "7k/8/6Q1/8/8/8/8/K7 b - - hmvc 40;\n"
                "8/8/8/8/8/8/8/4K3 w - -\n"
                "7k/8/6Q1/8/8/8/8/K7 b - - id \"again\";\n");
  // Records are numbered by their line, so the one after the illegal position is reported as 4 and
  // not as 3.
  EXPECT_EQ(Run("epdpfga " + in + " " + out),
            "PFGA: EPD record: 1   ID: mated\nPFGA: EPD record: 2\n"
            "Bad record at line 3: the position is not legal\nPFGA: EPD record: 4   ID: again\nBad records: 1\n");
  const std::vector<EPDRecord*> records = ParsedRecords(out);
  // Three of the four records were analysed, so index 2 holds the input's fourth line.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(OperandTexts(records[2], kOpId), std::vector<std::string>{"again"});
  // The mated side gets the lowest score, and depth, nodes and seconds are each given as 1.
  EXPECT_EQ(OperandTexts(records[0], kOpCe), std::vector<std::string>{"-32767"});
  EXPECT_EQ(OperandTexts(records[0], kOpAcd), std::vector<std::string>{"1"});
  EXPECT_EQ(OperandTexts(records[0], kOpAcn), std::vector<std::string>{"1"});
  EXPECT_EQ(OperandTexts(records[0], kOpAcs), std::vector<std::string>{"1"});
  // The pv operation is present but has no operands: there is no move to play, and the input's Kh7
  // must not survive.
  ASSERT_NE(EPDFindOperationByCode(records[0], kOpPv), nullptr);
  EXPECT_EQ(OperandTexts(records[0], kOpPv), std::vector<std::string>{});
  // Stalemate is scored with the draw value of the side to move, here Black.
  EXPECT_EQ(OperandTexts(records[1], kOpCe), std::vector<std::string>{std::to_string(side_draw_value[black])});
  for (EPDRecord* record : records) EPDFreeRecord(record);
  // The engine now holds the last position analysed, at the start of its game.
  EXPECT_EQ(Run("epdshow"), "7k/8/6Q1/8/8/8/8/K7 b - -\n");
  EXPECT_EQ(game_progress.current_move_number, 1);
  // The analysis leaves pondering switched off, so the test switches it on again for those that
  // follow.
  EXPECT_EQ(search_modes.ponder_enabled, 0);
  search_modes.ponder_enabled = 1;
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// The report lines of epdscor: a group's acs line and node frequency only when every counted
// record has acs, a group's sums only when it has records, and nothing but the count when no
// record names a best or avoided move.
TEST_F(FileCommands, EpdscorReportsOnlyTheLinesItsRecordsCarry) {
  // The four fields that the records share; the cases only vary the operations after them.
  const std::string k = "4k3/8/8/8/8/8/8/4K3 w - - ";
  const struct {
    const char* name;
    std::string records;
    std::string report;
  } cases[] = {
      {"one record without acs",
       k + "acd 4; acn 1000; bm Kd2; pv Kd2;\n" + k + "acd 6; acn 3000; acs 2; am Kd2; pv Kd2;\n" + k +
           "acd 9; acn 7; acs 1; pv Kd2;\n" + k + "acd 2; acn 500; acs 3; bm Ke2 Kf2; pv Kf2;\n",
       "total: 3\n"
       "total acd: 12   mean total acd: 4.00\n"
       "total acn: 4500   mean total acn: 1500.00\n"
       "solve: 2   solve percent: 66.67\n"
       "solve acd: 6   mean solve acd: 3.00\n"
       "solve acn: 1500   mean solve acn: 750.00\n"
       "unsol: 1   unsol percent: 33.33\n"
       "unsol acd: 6   mean unsol acd: 6.00\n"
       "unsol acn: 3000   mean unsol acn: 3000.00\n"},
      {"all solved, with acs",
       k + "acd 3; acn 900; acs 3; bm Kd2; pv Kd2;\n" + k + "acd 5; acn 100; acs 0; bm Kd2; pv Kd2;\n",
       "total: 2\n"
       "total acd: 8   mean total acd: 4.00\n"
       "total acn: 1000   mean total acn: 500.00\n"
       "total acs: 3   mean total acs: 1.50\n"
       "total mean node frequency: 333.33 Hz\n"
       "solve: 2   solve percent: 100.00\n"
       "solve acd: 8   mean solve acd: 4.00\n"
       "solve acn: 1000   mean solve acn: 500.00\n"
       "solve acs: 3   mean solve acs: 1.50\n"
       "solve mean node frequency: 333.33 Hz\n"
       "unsol: 0   unsol percent: 0.00\n"},
      {"no best or avoided move", k + "acd 3; acn 900; acs 3; pv Kd2;\n", "total: 0\n"},
      {"empty file", "", "total: 0\n"},
      {"lines that are no record", k + "bm Kd2; pv Kd2;\nbroken\n\n",
       "Bad record at line 2: the piece placement is not valid\nBad record at line 3: no record on the line\n"
       "total: 1\n"
       "solve: 1   solve percent: 100.00\n"
       "unsol: 0   unsol percent: 0.00\n"
       "bad records: 2\n"},
      {"only a line that is no record", "broken\n",
       "Bad record at line 1: the piece placement is not valid\ntotal: 0\nbad records: 1\n"},
  };
  const std::string file = TempPath("scored.epd");
  // In the first case the third record names neither bm nor am and is not counted, so the depths
  // are 4 + 6 + 2 = 12 over three records. Playing the avoided move makes the second unsolved, and
  // either of two best moves solves the fourth. One missing acs removes that line from every
  // group. In the second case 1000 nodes in 3 seconds give 333.33 Hz.
  for (const auto& c : cases) {
    WriteText(file, c.records);
    EXPECT_EQ(Run("epdscor " + file), c.report) << c.name;
  }
  std::remove(file.c_str());
  // With the file gone, the word prints the fault line alone, without a reason.
  EXPECT_EQ(Run("epdscor " + file), FaultLine("epdscor"));
}

TEST_F(FileCommands, EpdpflcReportsMatesWhoseMoveIsNoBestMove) {
  const std::string k = "4k3/8/8/8/8/8/8/4K3 w - - ";
  const std::string file = TempPath("cooks.epd");
  WriteText(file, k + "ce 30719; bm Kd2; pv Ke2; id \"below the band\";\n" +   // 1: no mate
                      k + "ce 30720; bm Kd2; pv Ke2 Kd7; id \"first mate\";\n" +  // 2: a cook
                      k + "ce 32000; bm Kd2 Ke2; pv Ke2;\n" +                 // 3: a best move
                      k + "ce 32000; pv Ke2;\n" +                             // 4: no bm
                      k + "ce 32000; bm Kd2;\n" +                             // 5: no pv
                      k + "ce 32766; bm Kd2; pv Kf2;\n" +                     // 6: a cook without id
                      k + "ce -32765; bm Kd2; pv Kf2;\n");                    // 7: being mated
  // The mate range starts at 30720, so 30719 is no mate, and a side being mated is not reported
  // either. A cook needs both bm and pv, with the first pv move not among the best moves. The ID
  // part is left out when the record has none.
  EXPECT_EQ(Run("epdpflc " + file),
            "PFLC: record 2:   cook: Ke2   ID: first mate\n"
            "PFLC: record 6:   cook: Kf2\n");
  // A bad line keeps its place in the numbering, so the cook after it is record 3.
  WriteText(file, k + "ce 32000; bm Kd2; pv Kf2;\nbroken\n" + k + "ce 32000; bm Kd2; pv Ke2;\n");
  EXPECT_EQ(Run("epdpflc " + file), "PFLC: record 1:   cook: Kf2\nBad record at line 2: the piece placement is not valid\n"
                                    "PFLC: record 3:   cook: Ke2\nBad records: 1\n");
  WriteText(file, "");
  EXPECT_EQ(Run("epdpflc " + file), "");
  std::remove(file.c_str());
}

// One file with good records between bad ones through each of the eight file words: each bad
// record is told with its line and why, the good ones are all worked on, and the count of the
// bad ones follows the word's own summary.
TEST_F(FileCommands, EveryFileWordTellsItsBadRecordsAndGoesOn) {
  const std::string k = "4k3/8/8/8/8/8/8/4K3 w - -";
  const std::string in = TempPath("mixed.epd"), out = TempPath("mixed.out");
  WriteText(in, k + " ce 32000; bm Kd2; pv Ke2; id \"one\";\n" +  // 1: a cook, unsolved
                    "4k3/8/8/8/8/8/8/4K3 w qkQK - id \"two\";\n" +  // 2
                    "8/8/8/8/8/8/8/8 w - - ce 1;\n" +                // 3: no kings
                    k + " bm Kd2; pv Kd2;\r\n" +                     // 4: solved
                    k + " id \"x" + std::string(1, '\0') + "\";\n" +  // 5
                    k + " ce 1");                                    // 6: no ';', no newline
  const std::string castling = "Bad record at line 2: the castling field is not valid\n";
  const std::string kings = "Bad record at line 3: the position is not legal\n";
  const std::string rest = "Bad record at line 5: the line holds a NUL byte\n"
                           "Bad record at line 6: an operation is not ended by ';'\n";
  // The rewritten records have their operations in alphabetical order, so bm comes before ce
  // although the input has them the other way round.
  const std::string first = k + " bm Kd2; ce 32000; id \"one\"; pv Ke2;\n";
  const std::string fourth = k + " bm Kd2; pv Kd2;\n";
  const struct {
    std::string line;
    std::string printed;
    std::string written;
  } cases[] = {
      {"epdpfdn " + in + " " + out, castling + rest + "Bad records: 3\n",
       first + "8/8/8/8/8/8/8/8 w - - ce 1;\n" + fourth},
      {"epdpfop id " + in + " " + out, castling + rest + "Bad records: 3\n",
       k + " bm Kd2; ce 32000; pv Ke2;\n8/8/8/8/8/8/8/8 w - - ce 1;\n" + fourth},
      {"epdpfdr " + in + " " + out, castling + kings + rest + "Bad records: 4\n", first + fourth},
      {"epdenum 1 " + in + " " + out,
       castling + kings + rest + "Enumeration to depth 1 totals 10\nBad records: 4\n",
       k + " acd 1; acn 5; acs 0; bm Kd2; ce 32000; id \"one\"; pv Ke2;\n" + k + " acd 1; acn 5; acs 0; bm Kd2; pv Kd2;\n"},
      {"epdbfix " + in + " " + out, castling + rest + "Bad records: 3\n",
       k + " ce 32000; pv Ke2;\n8/8/8/8/8/8/8/8 w - - ce 1;\n" + k + " pv Kd2;\n"},
      {"epdscor " + in,
       castling + rest + "total: 2\nsolve: 1   solve percent: 50.00\nunsol: 1   unsol percent: 50.00\nbad records: 3\n", ""},
      {"epdpflc " + in, "PFLC: record 1:   cook: Ke2   ID: one\n" + castling + rest + "Bad records: 3\n", ""},
      {"epdpfga " + in + " " + out,
       "PFGA: EPD record: 1   ID: one\n" + castling + kings + "PFGA: EPD record: 4\n" + rest + "Bad records: 4\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The output of the previous word is removed, so a word that writes nothing cannot pass on
    // what was left there.
    std::remove(out.c_str());
    EXPECT_EQ(Run(c.line), c.printed);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadText(out), c.written);
    }
  }
  // The analysis wrote the two records it could analyse.
  const std::vector<EPDRecord*> analysed = ParsedRecords(out);
  ASSERT_EQ(analysed.size(), 2u);
  EXPECT_EQ(OperandTexts(analysed[0], kOpId), std::vector<std::string>{"one"});
  EXPECT_EQ(OperandTexts(analysed[1], kOpBm), std::vector<std::string>{"Kd2"});
  for (EPDRecord* record : analysed) EPDFreeRecord(record);
  // The epdpfga case switched pondering off.
  search_modes.ponder_enabled = 1;
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// A FIFO, a device or a directory where a word expects a file is refused at once; a FIFO
// nobody writes to would otherwise hold the engine in the open for ever.
TEST_F(FileCommands, OnlyRegularFilesAreReadAndWritten) {
  const std::string folder = TempPath("kinds");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string fifo = folder + "/fifo.epd", plain = folder + "/plain.epd", out = folder + "/out.epd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteText(plain, "4k3/8/8/8/8/8/8/4K3 w - -\n");
  // A word that did block on the FIFO would otherwise hang the whole test run.
  Deadline deadline("the file words on a FIFO", 60);
  const std::string not_read = "Can't open " + fifo + " for reading: it is not a regular file\n";
  const std::string not_written = "Can't open " + fifo + " for writing: it is not a regular file\n";
  // epdpfga, epdbfix and epdpflc say why they refuse a file, while the other words print only the
  // fault line. Each two-file word is tried with the bad file as input and as output, except
  // epdpfdr and epdpfop, which get one of the two.
  const struct {
    std::string line;
    std::string printed;
  } cases[] = {
      {"epdpfga " + fifo + " " + out, not_read + FaultLine("epdpfga")},
      {"epdpfga " + plain + " " + fifo, not_written + FaultLine("epdpfga")},
      {"epdbfix " + fifo + " " + out, not_read + FaultLine("epdbfix")},
      {"epdbfix " + plain + " " + fifo, not_written + FaultLine("epdbfix")},
      {"epdbfix " + plain + " /dev/null", "Can't open /dev/null for writing: it is not a regular file\n" + FaultLine("epdbfix")},
      {"epdbfix " + folder + " " + out, "Can't open " + folder + " for reading: it is not a regular file\n" + FaultLine("epdbfix")},
      {"epdpflc " + fifo, not_read + FaultLine("epdpflc")},
      {"epdscor " + fifo, FaultLine("epdscor")},
      {"epdpfdn " + fifo + " " + out, FaultLine("epdpfdn")},
      {"epdpfdn " + plain + " " + fifo, FaultLine("epdpfdn")},
      {"epdpfdr " + fifo + " " + out, FaultLine("epdpfdr")},
      {"epdpfop id " + plain + " " + fifo, FaultLine("epdpfop")},
      {"epdenum 1 " + fifo + " " + out, FaultLine("epdenum")},
      {"epdenum 1 " + plain + " " + fifo, FaultLine("epdenum")},
      {"epdlrec " + fifo + " 1", FaultLine("epdlrec")},
      {"epdspgn " + fifo, FaultLine("epdspgn")},
      {"epdapgn " + fifo, FaultLine("epdapgn")},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
  // Wherever this path was the output, the input was refused, so the file must never have been
  // created.
  EXPECT_FALSE(Exists(out)) << "nothing is written when the input is refused";
  std::filesystem::remove_all(folder);
}

// The first twenty WAC positions analysed at depth 6: every result complete and legal, the
// mates in two found, and the score and cook reports agreeing with the results.
TEST_F(FileCommands, EpdpfgaAnalysesWacAndScorAndPflcReadTheResults) {
  REQUIRE_SHARED_DATA();
  const std::string node = ChessJsNode();
  if (node.empty()) GTEST_SKIP() << "chess.js is not installed (npm install in tests/oracle; .ci/install-deps does it)";
  constexpr size_t kRecords = 20;
  const std::vector<std::string> wac = ReadLines(std::string(MORVIK_DATA_DIR) + "/epd/wac.epd");
  ASSERT_GE(wac.size(), kRecords);
  const std::string in = TempPath("wac20.epd"), out = TempPath("wac20.out"), cooked = TempPath("wac20.cooked");
  std::string text;
  for (size_t i = 0; i < kRecords; ++i) text += wac[i] + "\n";
  WriteText(in, text);
  search_limits.depth_limit = 6;
  const std::string report = Run("epdpfga " + in + " " + out);
  // The line of the last record shows that the run got through all twenty.
  EXPECT_NE(report.find("PFGA: EPD record: 20   ID: WAC.020\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("EG fault"), std::string::npos) << report;

  const std::string lines = TempPath("wac20.played");
  // The script gives one line of moves for each analysed record, which is compared below with the
  // engine's own pv.
  ASSERT_EQ(RunShell(Quoted(node) + " " + Quoted(OracleScripts() + "/play_lines.js") + " " + Quoted(out) + " >" +
                     Quoted(lines)),
            0);
  const std::vector<std::string> played = ReadLines(lines);
  std::vector<EPDRecord*> results = ParsedRecords(out);
  ASSERT_EQ(results.size(), kRecords);
  ASSERT_EQ(played.size(), kRecords);
  int solved = 0;
  long depth_sum = 0;
  std::string cooked_text;
  // Index of the one record whose best move is replaced, or -1 until a solved mate turns up.
  int doctored = -1;
  // Zero-based indices of the records that epdpflc should report. The set keeps them ascending,
  // which is also the order of the report.
  std::set<int> cooks;
  for (size_t i = 0; i < kRecords; ++i) {
    SCOPED_TRACE(wac[i]);
    EPDRecord* r = results[i];
    ASSERT_EQ(OperandTexts(r, kOpAcd).size(), 1u);
    const long depth = std::stol(OperandTexts(r, kOpAcd)[0]);
    EXPECT_TRUE(depth >= 1 && depth <= 6) << depth;  // a mate found ends the search early
    depth_sum += depth;
    for (int opcode : {kOpAcn, kOpAcs, kOpCe}) EXPECT_EQ(OperandTexts(r, opcode).size(), 1u);
    const std::vector<std::string> pv = OperandTexts(r, kOpPv);
    ASSERT_FALSE(pv.empty());
    std::string joined;
    for (const std::string& move : pv) joined += (joined.empty() ? "" : " ") + move;
    EXPECT_EQ(played[i], joined) << "chess.js plays the pv in its own SAN";
    const std::vector<std::string> dm = OperandTexts(r, kOpDm), bm = OperandTexts(r, kOpBm);
    // A mate in N moves scores 32768 - 2 * N, so a mate in 2 must give 32764.
    if (dm == std::vector<std::string>{"2"}) {
      EXPECT_EQ(OperandTexts(r, kOpCe), std::vector<std::string>{"32764"});
    }
    // A record counts as solved when the first pv move is one of its best moves, the rule epdscor
    // applies, so the count can be held against its report.
    const bool best = std::find(bm.begin(), bm.end(), pv[0]) != bm.end();
    solved += best;
    const bool mate = std::stol(OperandTexts(r, kOpCe)[0]) >= 30720;
    // One mating record gets a bm the engine did not play: a cook for epdpflc.
    if (mate && best && doctored < 0) {
      doctored = static_cast<int>(i);
      // Only the record in memory changes. It goes into the cooked text, while the analysis file
      // keeps the real best move.
      EPDPutSymbolOperation(r, kOpBm, "Kh1");
    } else if (mate && !best) {
      cooks.insert(static_cast<int>(i));
    }
    char* encoded = EPDEncode(r);
    // The encoded text is copied before it is freed; every record goes in, changed or not, so that
    // the numbering matches the analysis file.
    cooked_text += std::string(encoded) + "\n";
    EPDFreeIfSet(encoded);
  }
  for (EPDRecord* r : results) EPDFreeRecord(r);
  // Without a solved mate there would be no cook to plant, and the epdpflc checks below would
  // compare empty reports.
  ASSERT_GE(doctored, 0);
  // The planted record is added only after this check, so the set still holds just the cooks that
  // the engine itself produced.
  EXPECT_TRUE(cooks.empty()) << "every mate found at depth 6 starts with a best move";
  cooks.insert(doctored);

  const std::string score = Run("epdscor " + out);
  EXPECT_NE(score.find("total: 20\n"), std::string::npos) << score;
  EXPECT_NE(score.find("solve: " + std::to_string(solved) + "   solve percent: "), std::string::npos) << score;
  char mean[64];
  // The sum is compared together with its mean over the twenty records, to two decimals.
  std::snprintf(mean, sizeof mean, "total acd: %ld   mean total acd: %.2f\n", depth_sum, depth_sum / 20.0);
  EXPECT_NE(score.find(mean), std::string::npos) << score;

  WriteText(cooked, cooked_text);
  const std::vector<std::string> cooked_lines = ReadLines(cooked);
  // Builds the report expected for the given indices, which become record numbers by adding one.
  // It takes the pv and id from the cooked file, and these serve both runs because only a bm was
  // changed.
  auto cook_report = [&](const std::set<int>& records) {
    std::string report;
    for (int i : records) {
      EPDRecord* r = EPDParseText(cooked_lines[i].c_str());
      report += "PFLC: record " + std::to_string(i + 1) + ":   cook: " + OperandTexts(r, kOpPv)[0] +
                "   ID: " + OperandTexts(r, kOpId)[0] + "\n";
      EPDFreeRecord(r);
    }
    return report;
  };
  EXPECT_EQ(Run("epdpflc " + cooked), cook_report(cooks));
  // The analysis file still has the true best move of that record, so epdpflc must not report it
  // there.
  cooks.erase(doctored);
  EXPECT_EQ(Run("epdpflc " + out), cook_report(cooks));
  for (const std::string& path : {in, out, cooked, lines}) std::remove(path.c_str());
}

}  // namespace
