// Six-man tables through the probe: side files of the published sizes, sparse, with values
// planted at the indices of a few positions (wide, symmetric, chunked, indices past 2^32), read
// by those positions and by their colour-reversed images; en-passant targets that no capture
// could follow probe as the positions without them; "egtb" reports the six-man tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "notation/emit.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/tb_setup.h"
#include "tablebases/commands.h"
#include "tablebases/directory.h"
#include "tablebases/probe.h"

namespace {

using test_support::EntryCount;
using test_support::TempDirectory;

// A value planted at the index of the FEN's position (White holds the men named first): the
// 16-bit value of a wide table or the byte of a one-byte table, and its score for the side to move.
struct Planted {
  const char* table;
  const char* fen;
  int stored;
  int score;
};

const Planted kPlanted[] = {
    // kppkpp: wide and symmetric, one file of 3.8 GB serves both sides.
    {"kppkpp", "1k6/5p2/8/7p/2P5/8/P7/6K1 w - -", 32755, 32744},    // mate in 12
    {"kppkpp", "8/p2k4/8/1P6/7p/6P1/4K3/8 b - -", -32757, -32750},  // mated in 9
    {"kppkpp", "k7/8/7p/3pP3/8/P7/8/7K w - d6", 32764, 32762},      // mate in 3, after d7-d5
    // krbknp: wide, 17 chunk files with White to move and 16 with Black.
    {"krbknp", "8/8/8/3k4/2n5/8/1p6/R1B4K w - -", 32747, 32728},    // mate in 20, chunk 0
    {"krbknp", "8/3K4/8/8/2n5/8/1p6/R1B4k w - -", -32751, -32738},  // mated in 15, chunk 13
    {"krbknp", "3K3k/8/8/8/2n5/8/1p6/R1B5 w - -", 32567, 32368},    // mate in 200, chunk 16
    {"krbknp", "7k/8/8/8/2n5/8/1p6/R1B1K3 b - -", 32760, 32754},    // mate in 7, chunk 0
    {"krbknp", "8/3K4/8/8/2n5/8/1p6/R1B4k b - -", -32700, -32636},  // mated in 66, chunk 13
    {"krbknp", "8/8/8/2n5/8/8/1p6/R1Bk3K b - -", -32765, -32766},   // mated in 1, chunk 15
    // krbnkn: one byte per position, both files longer than 4 GB.
    {"krbnkn", "8/8/8/2n5/8/8/8/RNB2k1K w - -", -128, 32514},       // mate in 127
    {"krbnkn", "8/8/8/2nK4/8/8/8/RNB4k w - -", 100, 32714},         // mate in 27, index past 2^32
    {"krbnkn", "7K/8/2B2n2/8/3k4/4R3/5N2/8 b - -", -50, -32616},    // mated in 76, index past 2^32
};

// A set-up target that no capture could follow (the pawn's start square is taken), the value
// of the same men without it, and a value of its own where the target's index would read.
struct FalseTarget {
  const char* table;
  const char* fen;
  Square target;
  int stored, score;
  int stored_at_target_index;
};

const FalseTarget kFalseTargets[] = {
    // d7-d5 cannot have been played: a Black pawn stands on d7.
    {"kppkpp", "k7/3p4/8/3pP3/8/P7/8/7K w - d6", D6, 32741, 32716, 32766},  // mate in 26
    // e2-e4 cannot have been played: a White pawn stands on e2.
    {"kpppkp", "8/k7/8/8/3pP3/8/P3P3/7K b - e3", E3, -32740, -32716, 32766},  // mated in 26
};

constexpr int kPublishedChunks[2] = {17, 16};  // krbknp
constexpr uint64_t kSparseProbeBytes = uint64_t{1} << 34;
constexpr uint64_t kMostBytesOfAHole = uint64_t{1} << 20;

// Whether a file of 16 GB that holds nothing takes (almost) no room in the directory.
bool MakesSparseFiles(const std::string& dir) {
  const std::string name = dir + "/sparse_probe";
  const int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) return false;
  struct stat status {};
  const bool sparse = ftruncate(fd, static_cast<off_t>(kSparseProbeBytes)) == 0 && fstat(fd, &status) == 0 &&
                      static_cast<uint64_t>(status.st_blocks) * 512 < kMostBytesOfAHole;
  close(fd);
  unlink(name.c_str());
  return sparse;
}

// The men of the root position: White's list, then Black's, each kind in ascending square
// order (the probe fills them from the highest square down).
std::pair<TablePieceList, TablePieceList> ListsOfRoot() {
  constexpr int kFirstSlot[] = {0, 0, 3, 6, 9, 12, 15};  // by piece type
  TablePieceList lists[2];
  for (TablePieceList& list : lists)
    for (int32_t& square : list.squares) square = -1;
  int used[2][7] = {};
  const Position& p = RootBlock()->position;
  for (Square s = 0; s < 64; s++) {
    if (p.board[s] == 0) continue;
    const int list = p.board[s] > 0 ? 0 : 1;
    const int type = std::abs(p.board[s]);
    lists[list].squares[kFirstSlot[type] + used[list][type]++] = s;
  }
  return {lists[0], lists[1]};
}

// The index of the root position in its table side (White holds the men named first).
uint64_t RootIndex(const char* table, int enpassant_square) {
  const TableIndexing* indexing = FindTableIndexing(table);
  const auto [whites, blacks] = ListsOfRoot();
  const PositionIndexer indexer = game.side_to_move == white ? indexing->index_white : indexing->index_black;
  return indexer(whites, blacks, enpassant_square, 0);
}

int EnPassantOfRoot() {
  const int target = RootBlock()->ply_state[0].enpassant_target;
  return target ? target : kNoEnPassantSquare;
}

// The side files of the tables above, created once with every planted value.
class SixManTables {
 public:
  static SixManTables& Get() {
    static SixManTables tables;
    return tables;
  }
  bool Sparse() const { return sparse_; }
  const std::string& Path() const { return dir_.Path(); }

 private:
  SixManTables() {
    sparse_ = MakesSparseFiles(dir_.Path());
    if (!sparse_) return;
    BuildIndexSupportTables();
    for (const char* table : {"kppkpp", "krbknp", "krbnkn", "kpppkp"}) WriteSides(table);
    for (const Planted& p : kPlanted) {
      test_support::SetPosition(p.fen);
      Plant(p.table, game.side_to_move == white ? 0 : 1, RootIndex(p.table, EnPassantOfRoot()), p.stored);
    }
    for (const FalseTarget& t : kFalseTargets) {
      test_support::SetPosition(t.fen);
      const int side = game.side_to_move == white ? 0 : 1;
      Plant(t.table, side, RootIndex(t.table, kNoEnPassantSquare), t.stored);
      Plant(t.table, side, RootIndex(t.table, t.target), t.stored_at_target_index);
    }
  }

  // The file of a side's chunk, named as registration looks for it.
  std::string FileOf(const TablebaseDescriptor& table, int side, int chunk) const {
    std::string name = dir_ / table.table_name;
    if (table.table_flags & ChunkedFiles)
      name += std::string(".") + static_cast<char>(chunk < 10 ? '0' + chunk : 'a' + chunk - 10);
    return name + (side == 0 ? ".nbw" : ".nbb");
  }

  void WriteSides(const char* name) {
    const TablebaseDescriptor& table = tablebase_directory[FindTableByName(name)];
    const uint64_t bytes = BytesPerEntry(table);
    for (int side = 0; side < ((table.table_flags & SymmetricMaterial) ? 1 : 2); side++) {
      uint64_t rest = EntryCount(name, side) * bytes;
      for (int chunk = 0; rest > 0; chunk++) {
        const uint64_t length = (table.table_flags & ChunkedFiles) && rest > kChunkBytes ? kChunkBytes : rest;
        test_support::WriteSparseFile(FileOf(table, side, chunk), length);
        rest -= length;
      }
    }
  }

  // Writes only the bytes of the value; one index takes one value.
  void Plant(const char* name, int side, uint64_t index, int value) {
    const TablebaseDescriptor& table = tablebase_directory[FindTableByName(name)];
    side = FileSideOf(table, side);
    ASSERT_LT(index, EntryCount(name, side)) << name;
    ASSERT_TRUE(planted_.emplace(std::string(name) + std::to_string(side) + ":" + std::to_string(index), value).second)
        << name << " side " << side << " index " << index << " is planted twice";
    const uint64_t bytes = BytesPerEntry(table);
    const uint64_t chunk_positions = (table.table_flags & ChunkedFiles) ? kChunkBytes / bytes : index + 1;
    const int chunk = static_cast<int>(index / chunk_positions);
    const uint64_t offset = index % chunk_positions * bytes;
    std::vector<uint8_t> data{static_cast<uint8_t>(value & 0xFF)};
    if (bytes == 2) data.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    test_support::WriteBytesAt(FileOf(table, side, chunk), offset, data);
  }

  TempDirectory dir_;
  bool sparse_ = false;
  std::map<std::string, int> planted_;
};

class SixManProbe : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    PrepareTablebaseDirectory();
    if (!SixManTables::Get().Sparse())
      GTEST_SKIP() << "the file system of /tmp makes no sparse files: six-man side files would fill it";
  }
  void TearDown() override { test_support::ForgetTables(); }
  static int ProbeRoot(int* score) { return ProbeTablebaseScore(RootBlock(), 1, game.side_to_move, score); }
  // The root position with colours exchanged and the board turned, as the next ply sees it.
  static void ReverseColours() {
    FlipPosition(RootBlock());
    RootBlock()->ply_state[1] = RootBlock()->ply_state[0];
  }
};

TEST_F(SixManProbe, RegistrationTakesInWideChunkedAndSymmetricSides) {
  EXPECT_EQ(test_support::RegisterTables(SixManTables::Get().Path()), 6);
  const TablebaseDescriptor& kppkpp = tablebase_directory[FindTableByName("kppkpp")];
  EXPECT_NE(kppkpp.file_name[0][0], nullptr);
  EXPECT_EQ(kppkpp.file_name[1][0], nullptr) << "a symmetric table has one file";
  const TablebaseDescriptor& krbknp = tablebase_directory[FindTableByName("krbknp")];
  for (int side = 0; side < 2; side++) {
    EXPECT_EQ(ChunkCountOf(krbknp, side), kPublishedChunks[side]);
    for (int chunk = 0; chunk < kChunkSlots; chunk++)
      EXPECT_EQ(krbknp.file_name[side][chunk] != nullptr, chunk < kPublishedChunks[side])
          << "side " << side << " chunk " << chunk;
  }
  for (const char* name : {"krbnkn", "kpppkp"}) {
    const TablebaseDescriptor& table = tablebase_directory[FindTableByName(name)];
    EXPECT_NE(table.file_name[0][0], nullptr) << name;
    EXPECT_NE(table.file_name[1][0], nullptr) << name;
  }
}

TEST_F(SixManProbe, PlantedValuesReachThePositionsAndTheirColourReversedImages) {
  test_support::RegisterTables(SixManTables::Get().Path());
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.fen);
    test_support::SetPosition(p.fen);
    const bool names_target = std::string(p.fen).find(" - -") == std::string::npos;
    EXPECT_EQ(RootBlock()->ply_state[1].enpassant_target != 0, names_target) << "the target as set up";
    int score = 0;
    ASSERT_EQ(ProbeRoot(&score), 1);
    EXPECT_EQ(score, p.score);
    ReverseColours();
    score = 0;
    ASSERT_EQ(ProbeRoot(&score), 1) << "Black holding the men named first";
    EXPECT_EQ(score, p.score) << "Black holding the men named first";
  }
}

TEST_F(SixManProbe, TargetThatNoCaptureCouldFollowProbesAsNoTarget) {
  test_support::RegisterTables(SixManTables::Get().Path());
  for (const FalseTarget& t : kFalseTargets) {
    SCOPED_TRACE(t.fen);
    test_support::SetPosition(t.fen);
    int score = 0;
    ASSERT_EQ(ProbeRoot(&score), 1) << "as set up";
    EXPECT_EQ(score, t.score) << "as set up";
    // The target at the probed ply, whatever the set-up kept.
    RootBlock()->ply_state[0].enpassant_target = static_cast<uint8_t>(t.target);
    RootBlock()->ply_state[1] = RootBlock()->ply_state[0];
    score = 0;
    ASSERT_EQ(ProbeRoot(&score), 1);
    EXPECT_EQ(score, t.score);
    ReverseColours();
    score = 0;
    ASSERT_EQ(ProbeRoot(&score), 1) << "colours reversed";
    EXPECT_EQ(score, t.score) << "colours reversed";
  }
}

TEST_F(SixManProbe, EgtbReportsSixManTablesFound) {
  verbosity_mask = kInitialVerbosityMask;
  const std::string path = SixManTables::Get().Path();
  const char* words[] = {"egtb"};
  const std::string output =
      test_support::OutputOf([&] { RunEgtbCommand(RootBlock(), white, 1, path.c_str(), 1, words); });
  verbosity_mask = 0;
  EXPECT_NE(output.find("6 piece tablebase files found\n"), std::string::npos) << output;
  EXPECT_EQ(tb_probe_men, 6);
  EXPECT_EQ(tablebase_settings.tb_ready, 1);
}

}  // namespace
