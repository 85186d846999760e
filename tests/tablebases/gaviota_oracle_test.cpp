// Outside oracle: Debian's Gaviota tables of kpk, knk, kbk, krk and kqk read through their own
// probing library. For every legal position of the five endings, with either colour holding
// the men and either side to move, our probe on the compressed fixture files gives the score
// of the library's result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/board_fixture.h"
#include "support/engine_fixture.h"
#include "support/tb_setup.h"
#include "tablebases/probe.h"

#ifdef MORVIK_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

#ifdef MORVIK_HAVE_GAVIOTA

// The compression scheme of each folder the package installs.
struct GaviotaFolder {
  const char* folder;
  // The number is also used in the file suffix: scheme 4 looks for kqk.gtb.cp4.
  int scheme;
};
// The order is the order of trial; the first folder that holds a kqk file is used.
constexpr GaviotaFolder kFolders[] = {{"gtb4", tb_CP4}, {"gtb3", tb_CP3}, {"gtb2", tb_CP2}, {"gtb1", tb_CP1}};

// The score of the library's answer for the side to move, or false for no answer.
bool GaviotaScore(const Square squares[3], const PieceType types[3], const Color colours[3], Color side, int* score) {
  // Room for all three men on one side and the end mark.
  unsigned white_squares[4], black_squares[4];
  unsigned char white_pieces[4], black_pieces[4];
  int w = 0, b = 0;
  for (int i = 0; i < 3; i++) {
    if (colours[i] == white) {
      // Squares and piece types pass as bare numbers, so both programs must count them alike, with
      // pawn as 1 up to queen as 5.
      white_squares[w] = static_cast<unsigned>(squares[i]);
      white_pieces[w++] = static_cast<unsigned char>(types[i]);
    } else {
      black_squares[b] = static_cast<unsigned>(squares[i]);
      black_pieces[b++] = static_cast<unsigned char>(types[i]);
    }
  }
  // The library is given no counts, so these marks are what ends each list.
  white_squares[w] = black_squares[b] = tb_NOSQUARE;
  white_pieces[w] = black_pieces[b] = tb_NOPIECE;
  unsigned info = tb_UNKNOWN, plies = 0;
  const unsigned stm = side == white ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  // The hard probe may read from disk when its cache has no answer. The en-passant square can be
  // left out because three men include at most one pawn.
  if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, white_squares, black_squares, white_pieces, black_pieces, &info,
                     &plies))
    return false;
  if (info == tb_DRAW) {
    *score = 0;
    return true;
  }
  // Any other result, such as an illegal position, counts as no answer, which the test treats as a
  // failure.
  if (info != tb_WMATE && info != tb_BMATE) return false;
  // Also right for Black: with tb_BMATE and Black to move, both comparisons are false and
  // therefore equal. A win with plies 3 then scores MateValue - 4, a loss with plies 2 scores
  // -MateValue + 2, and a side already mated scores -MateValue.
  const bool side_wins = (info == tb_WMATE) == (side == white);
  // A win in p plies is a mate in (p + 1) / 2 moves, a loss in p plies mated in p / 2.
  *score = side_wins ? MateValue - 2 * static_cast<int>((plies + 1) / 2) : -MateValue + 2 * static_cast<int>(plies / 2);
  return true;
}

// The library keeps global state, so it is opened once for the whole suite and shared by the five
// endings, while our own tables are registered and forgotten around each one.
class GaviotaOracle : public testing::TestWithParam<PieceType> {
 protected:
  static void SetUpTestSuite() {
    for (const GaviotaFolder& f : kFolders) {
      const std::string dir = std::string(MORVIK_GAVIOTA_DIR) + "/" + f.folder;
      if (!std::filesystem::exists(dir + "/kqk.gtb." + std::string("cp") + std::to_string(f.scheme))) continue;
      paths_ = tbpaths_init();
      // Adding a path can move the list, so the returned pointer replaces the old one.
      paths_ = tbpaths_add(paths_, dir.c_str());
      tb_init(0, f.scheme, paths_);
      tbcache_init(uint64_t{16} << 20, 10);
      ready_ = tb_is_initialized() && (tb_availability() & 1);
      return;
    }
  }
  // Closes in the reverse order of the set-up, so the path list given to tb_init goes last. A null
  // paths_ means that no folder was found and nothing was opened.
  static void TearDownTestSuite() {
    if (!paths_) return;
    tbcache_done();
    tb_done();
    paths_ = tbpaths_done(paths_);
  }
  void SetUp() override { test_support::PrepareEngineForTest(); }
  void TearDown() override { test_support::ForgetTables(); }

  static const char** paths_;
  static bool ready_;
};
const char** GaviotaOracle::paths_ = nullptr;
bool GaviotaOracle::ready_ = false;

TEST_P(GaviotaOracle, EveryPositionScoresAsTheOutsideTablesSay) {
  if (!ready_) GTEST_SKIP() << "the Gaviota tables of the gaviotatb package are missing under " << MORVIK_GAVIOTA_DIR;
  const std::string packed = test_support::FixtureTables("packed");
  MORVIK_NEED_FIXTURES(packed);
  test_support::RegisterTables(packed);
  const PieceType man = GetParam();
  SearchBlock* block = CreateSearchBlock();
  int compared = 0, differing = 0;
  std::string first_difference;
  for (Color holder : {white, black}) {
    // The holder has king and man against a bare king, so both colour assignments of the ending
    // are covered.
    const PieceType types[3] = {king, man, king};
    const Color colours[3] = {holder, holder, static_cast<Color>(holder ^ 1)};
    const PieceCode codes[3] = {CodeOf(colours[0], king), CodeOf(colours[1], man), CodeOf(colours[2], king)};
    // All 64 * 64 * 64 placements are tried without using symmetry, so mirrored positions test our
    // index mapping too.
    for (Square a = 0; a < 64; a++)
      for (Square m = 0; m < 64; m++)
        for (Square c = 0; c < 64; c++) {
          const Square squares[3] = {a, m, c};
          if (a == m || a == c || m == c) continue;
          if (man == pawn && (RankOf(m) == 0 || RankOf(m) == 7)) continue;
          test_support::PlaceMen(block, codes, squares, 3);
          for (Color side : {white, black}) {
            // The side that has just moved may not stand in check. The loops have no separate test
            // for adjacent kings, so this line has to drop them.
            if (IsInCheck(block, side ^ 1)) continue;
            int ours = 0, outside = 0;
            const bool found = ProbeTablebaseScore(block, 1, side, &ours) == 1;
            const bool known = GaviotaScore(squares, types, colours, side, &outside);
            // A missing answer on either side stops the test at once, while differing scores are
            // counted to the end.
            ASSERT_TRUE(found) << "no probe at " << a << " " << m << " " << c;
            ASSERT_TRUE(known) << "no outside answer at " << a << " " << m << " " << c;
            compared++;
            // The count rises only on a difference, and the text is kept for the first one: the
            // three squares, our score, then the library's.
            if (ours != outside && differing++ == 0)
              first_difference = std::to_string(a) + " " + std::to_string(m) + " " + std::to_string(c) + ": " +
                                 std::to_string(ours) + " against " + std::to_string(outside);
          }
        }
  }
  DestroySearchBlock(block);
  EXPECT_EQ(differing, 0) << first_difference;
  // Guards against an empty success: if the filters above dropped nearly everything, zero
  // differences would prove nothing.
  EXPECT_GT(compared, 100000);
}

INSTANTIATE_TEST_SUITE_P(ThreeMen, GaviotaOracle, testing::Values(pawn, knight, bishop, rook, queen),
                         [](const testing::TestParamInfo<PieceType>& info) {
                           // The piece type indexes the string, with "?" filling place 0: pawn is
                           // 1 and gives "kpk".
                           return std::string("k") + "?pnbrq"[info.param] + "k";
                         });

#else

// Without the library the suite still appears in the results, as skipped.
TEST(GaviotaOracle, NeedsTheLibrary) {
  GTEST_SKIP() << "libgaviotatb-dev is missing: no outside tables to compare with";
}

#endif

}  // namespace
