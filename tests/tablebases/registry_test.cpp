// Registration of table files in temporary directories: the name forms, the order of the
// directories, plain before packed, symmetric tables, chunks, files past 2^32 bytes, and the
// material tree; every table side has its indexer and count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"
#include "tablebases/directory.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"

namespace {

using test_support::EntryCount;
using test_support::TempDirectory;

// These are subscripts into tablebase_directory, whose tables count from 1. The tests use them
// without a lookup by name, and the material tree test expects the same numbers as leaf values, so
// a new order of the directory must be carried over here.
constexpr int kKrk = 4, kKqk = 5, kKpkp = 6, kKnkn = 8;

// A plain side of the table, all draws.
void WritePlainSide(const std::string& name, const char* table, int side) {
  // The file length is the entry count itself, which fits only a table of one byte per position; a
  // wide table needs the count times BytesPerEntry.
  test_support::WriteSparseFile(name, EntryCount(table, side));
}

void WritePackedSide(const std::string& name, const char* table, int side) {
  test_support::WriteBytes(name, test_support::PackZeroTable(EntryCount(table, side)));
}

// A null result means that the slot has no registered file. The side is 0 for White to move (.nbw)
// and 1 for Black (.nbb).
const char* RegisteredName(int table, int side, int chunk = 0) {
  return tablebase_directory[table].file_name[side][chunk];
}

// A death test's child runs the test again in a directory of its own and ends inside the scan,
// before that directory's destructor: the child removes it as it exits.
void RemoveAtExit(const std::string& path) {
  // std::atexit takes a plain function pointer, so the lambda cannot capture the path and reads it
  // from this static. The static is constructed before the handler is registered, so it is still
  // alive when the handler runs.
  static std::string kept;
  kept = path;
  std::atexit([] {
    // With an error code remove_all reports a failure instead of throwing. An exception leaving an
    // exit handler would terminate the child, and the exit status the death test waits for would
    // be lost.
    std::error_code ignored;
    std::filesystem::remove_all(kept, ignored);
  });
}

class Registry : public testing::Test {
 protected:
  // The directory is global, so names registered by one test would otherwise still be there for
  // the next.
  void TearDown() override { test_support::ForgetTables(); }
};

TEST_F(Registry, EveryNameFormOfAFiveManTableIsFound) {
  struct Form {
    const char* file;
    bool packed;
  };
  const Form forms[] = {{"kqk.nbw", false},
                        {"kqk.nbw.emd", true},
                        {"kqk_nbw.emd", true},
                        {"kqk_nbw_emd", true},
                        {"kqknbw.emd", true}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.file);
    // Each form gets an empty directory with one file in it, so a registered name can only come
    // from the form under test.
    TempDirectory dir;
    if (form.packed) WritePackedSide(dir / form.file, "kqk", 0);
    else WritePlainSide(dir / form.file, "kqk", 0);
    // The result counts men, kings included: kqk has three.
    EXPECT_EQ(test_support::RegisterTables(dir.Path()), 3);
    ASSERT_NE(RegisteredName(kKqk, 0), nullptr);
    EXPECT_EQ(std::string(RegisteredName(kKqk, 0)), dir / form.file);
    EXPECT_EQ(tablebase_directory[kKqk].packed_decoder[0][0] != nullptr, form.packed);
    EXPECT_EQ(RegisteredName(kKqk, 1), nullptr);
    // The count belongs to one scan: it is still 1 after the second, third and fourth packed form.
    EXPECT_EQ(packed_files_found, form.packed ? 1 : 0);
  }
}

TEST_F(Registry, SixManTablesTakeFewerNameForms) {
  const int kbnkbn = FindTableByName("kbnkbn"), krnkbn = FindTableByName("krnkbn");
  struct Form {
    const char* table;
    int index;
    const char* file;
    bool found;
  };
  const Form forms[] = {{"kbnkbn", kbnkbn, "kbnkbn_nbw.emd", true},   // unchunked: forms 3 and 4
                        {"kbnkbn", kbnkbn, "kbnkbn_nbw_emd", true},
                        {"kbnkbn", kbnkbn, "kbnkbnnbw.emd", false},   // form 5: tables 1-145 only
                        {"krnkbn", krnkbn, "krnkbn.0_nbw.emd", false}, // chunked: forms 1 and 2 only
                        {"krnkbn", krnkbn, "krnkbn.0.nbw.emd", true}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.file);
    TempDirectory dir;
    const bool chunked = tablebase_directory[form.index].table_flags & ChunkedFiles;
    // The unpacked size has to be right, or the scan would end the program instead of passing over
    // a name. A chunk holds 2^30 positions of two bytes, so the product on the next line comes to
    // one full chunk; an unchunked file covers the whole side.
    const uint64_t positions = chunked ? kChunkBytes / 2 : EntryCount(form.table, 0);
    test_support::WriteBytes(dir / form.file, test_support::PackZeroTable(positions * BytesPerEntry(tablebase_directory[form.index])));
    test_support::RegisterTables(dir.Path());
    EXPECT_EQ(RegisteredName(form.index, 0) != nullptr, form.found);
  }
}

TEST_F(Registry, FirstDirectoryWinsSideBySide) {
  TempDirectory a, b;
  WritePlainSide(a / "kqk.nbw", "kqk", 0);
  WritePackedSide(b / "kqk.nbw.emd", "kqk", 0);
  WritePlainSide(b / "kqk.nbb", "kqk", 1);
  // White's side lies in both directories and Black's only in the second. The search runs for each
  // side separately, so one table can take its two files from different places.
  test_support::RegisterTables(a.Path() + "," + b.Path());
  EXPECT_EQ(std::string(RegisteredName(kKqk, 0)), a / "kqk.nbw");
  EXPECT_EQ(std::string(RegisteredName(kKqk, 1)), b / "kqk.nbb");
  // With the order reversed, the packed file of the first directory beats the plain one of the
  // second: directory order counts before plain over packed. The path also tries the other
  // separator and a trailing slash, which must not show up doubled in the name.
  test_support::RegisterTables(b.Path() + "/;" + a.Path());
  EXPECT_EQ(std::string(RegisteredName(kKqk, 0)), b / "kqk.nbw.emd");
}

TEST_F(Registry, PlainFileBeforeCompressedOneOfTheSameSide) {
  TempDirectory dir;
  WritePlainSide(dir / "kqk.nbw", "kqk", 0);
  WritePackedSide(dir / "kqk.nbw.emd", "kqk", 0);
  test_support::RegisterTables(dir.Path());
  EXPECT_EQ(std::string(RegisteredName(kKqk, 0)), dir / "kqk.nbw");
  EXPECT_EQ(tablebase_directory[kKqk].packed_decoder[0][0], nullptr);
  // The packed file that was passed over is not counted either.
  EXPECT_EQ(packed_files_found, 0);
}

TEST_F(Registry, SymmetricTableIgnoresItsSecondFile) {
  TempDirectory dir;
  WritePlainSide(dir / "knkn.nbb", "knkn", 1);
  // Black's file alone leaves the table unfound, because a symmetric table is read from its White
  // file for both sides.
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 0);
  WritePlainSide(dir / "knkn.nbw", "knkn", 0);
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 4);
  EXPECT_EQ(std::string(RegisteredName(kKnkn, 0)), dir / "knkn.nbw");
  EXPECT_EQ(RegisteredName(kKnkn, 1), nullptr);
}

TEST_F(Registry, EmptyDirectoryNameLooksInTheWorkingDirectory) {
  TempDirectory dir;
  WritePlainSide(dir / "kqk.nbb", "kqk", 1);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  // The first path is a single empty name, the second two of them around the comma.
  for (const char* path : {"", ","}) {
    SCOPED_TRACE(std::string("tbpath \"") + path + "\"");
    EXPECT_EQ(test_support::RegisterTables(path), 3);
    ASSERT_NE(RegisteredName(kKqk, 1), nullptr);
    // The name has to stay bare: an empty directory joined with a slash would point to the root
    // directory.
    EXPECT_STREQ(RegisteredName(kKqk, 1), "kqk.nbb");
  }
  // The working directory belongs to the whole process, so it is put back before the temporary one
  // is removed.
  ASSERT_EQ(chdir(here), 0);
}

TEST_F(Registry, ResultIsTheMostMenOfTheTablesFound) {
  TempDirectory dir;
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 0);
  EXPECT_EQ(ScanTablebasePaths(nullptr), 0);
  WritePlainSide(dir / "kpkp.nbb", "kpkp", 1);
  // One side is enough for a table to count, here Black's file alone.
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 4);
  WritePlainSide(dir / "kppkp.nbb", "kppkp", 1);
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 5);
}

TEST_F(Registry, ChunkedSideEndsAtTheFirstMissingChunk) {
  const int krnkbn = FindTableByName("krnkbn");
  const TablebaseDescriptor& table = tablebase_directory[krnkbn];
  ASSERT_EQ(table.table_flags, WideEntries | ChunkedFiles);
  TempDirectory dir;
  const uint64_t chunk_bytes = kChunkBytes;  // 2^30 positions of two bytes
  test_support::WriteSparseFile(dir / "krnkbn.1.nbw", chunk_bytes);
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 0) << "no chunk 0";
  test_support::WriteSparseFile(dir / "krnkbn.0.nbw", chunk_bytes);
  test_support::WriteSparseFile(dir / "krnkbn.3.nbw", chunk_bytes);
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 6);
  EXPECT_NE(RegisteredName(krnkbn, 0, 0), nullptr);
  EXPECT_NE(RegisteredName(krnkbn, 0, 1), nullptr);
  EXPECT_EQ(RegisteredName(krnkbn, 0, 2), nullptr);
  EXPECT_EQ(RegisteredName(krnkbn, 0, 3), nullptr) << "not looked for after the gap";

  // A middle chunk of the remainder's size is as good as a full one.
  const uint64_t remainder = EntryCount("krnkbn", 0) % (kChunkBytes / 2) * 2;
  // The remainder is what is left after the last full chunk, two bytes for each position. Filling
  // the gap at chunk 2 also makes chunk 3 reachable, which has been on disk all along.
  test_support::WriteSparseFile(dir / "krnkbn.2.nbw", remainder);
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 6);
  EXPECT_NE(RegisteredName(krnkbn, 0, 2), nullptr);
  EXPECT_NE(RegisteredName(krnkbn, 0, 3), nullptr);

  // Position 2^30 + 5 is the sixth of chunk 1: two bytes, low first.
  test_support::WriteBytesAt(dir / "krnkbn.1.nbw", 10, {0x34, 0x12});
  // Offset 10 is position 5 of chunk 0. Its bytes, low first, make 0xFFFE, which is -2 as a signed
  // 16-bit number.
  test_support::WriteBytesAt(dir / "krnkbn.0.nbw", 10, {0xFE, 0xFF});
  test_support::RegisterTables(dir.Path());
  EXPECT_EQ(FetchTableValue(krnkbn, 0, (uint64_t{1} << 30) + 5), 0x1234);
  EXPECT_EQ(FetchTableValue(krnkbn, 0, 5), -2);
  // The same position in chunk 2 lies in a hole of the sparse file, which reads as zero; a fetch
  // from the wrong chunk would return one of the planted values.
  EXPECT_EQ(FetchTableValue(krnkbn, 0, (uint64_t{1} << 30) * 2 + 5), 0);
}

TEST_F(Registry, PlainFileOfMoreThanFourGigabytes) {
  const int kbnkbn = FindTableByName("kbnkbn");
  const uint64_t entries = EntryCount("kbnkbn", 0);
  // Below 2^32 entries an index cut to 32 bits would still be right, and the test would show
  // nothing.
  ASSERT_GT(entries, uint64_t{1} << 32);
  TempDirectory dir;
  test_support::WriteSparseFile(dir / "kbnkbn.nbw", entries);
  test_support::WriteBytesAt(dir / "kbnkbn.nbw", entries - 10, {100});
  EXPECT_EQ(test_support::RegisterTables(dir.Path()), 6);
  // A positive one-byte value is moved up by 32640 when fetched, so the stored 100 comes back as
  // 32740. A stored 0 stays 0, as the neighbouring entry shows below.
  EXPECT_EQ(FetchTableValue(kbnkbn, 0, entries - 10), 100 + 32640);
  EXPECT_EQ(FetchTableValue(kbnkbn, 1, entries - 10), 100 + 32640) << "both sides read the one file";
  EXPECT_EQ(FetchTableValue(kbnkbn, 0, entries - 11), 0);
  // The entry count is the first index past the end, and it must be refused, not read.
  EXPECT_EQ(FetchTableValue(kbnkbn, 0, entries), kValueNotAvailable);
}

TEST_F(Registry, EveryTableSideGetsItsIndexerAndCount) {
  // A scan without a path registers no files but still fills in indexers and counts, so they do
  // not depend on what is on disk.
  ScanTablebasePaths(nullptr);
  int most_chunks = 0;
  for (int k = 1; k <= kTableCount; k++) {
    const TablebaseDescriptor& table = tablebase_directory[k];
    SCOPED_TRACE(table.table_name);
    const TableIndexing* indexing = FindTableIndexing(table.table_name);
    ASSERT_NE(indexing, nullptr);
    EXPECT_EQ(table.index_white, indexing->index_white);
    EXPECT_EQ(table.index_black, indexing->index_black);
    EXPECT_NE(table.index_white, nullptr);
    EXPECT_NE(table.index_black, nullptr);
    for (int side = 0; side < 2; side++) {
      EXPECT_EQ(table.entry_count[side], indexing->entry_count[side]);
      EXPECT_GT(table.entry_count[side], 0u) << "side " << side;
      most_chunks = std::max(most_chunks, ChunkCountOf(table, side));
    }
    if (table.table_flags & SymmetricMaterial) {
      EXPECT_EQ(table.entry_count[0], table.entry_count[1]) << "one file serves both sides";
    }
  }
  EXPECT_EQ(most_chunks, 17) << "of the 18 chunk slots";
}

TEST_F(Registry, FileThatFailsItsCheckEndsTheProgram) {
  // In this style the child starts the test program afresh instead of carrying on from a fork of
  // the running process.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  struct Bad {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> broken = test_support::PackZeroTable(EntryCount("kqk", 0));
  // A flipped bit leaves the file's length unchanged, so the length cannot give the damage away.
  broken[100] ^= 1;
  // This file is packed correctly but holds one entry too few, so it is the unpacked size that is
  // wrong.
  std::vector<uint8_t> short_packed = test_support::PackZeroTable(EntryCount("kqk", 0) - 1);
  const Bad cases[] = {
      {"plain side of the wrong size", "kqk.nbw", std::vector<uint8_t>(EntryCount("kqk", 0) + 1, 0)},
      {"compressed side of the wrong size", "kqk.nbw.emd", short_packed},
      {"checksum", "kqk.nbw.emd", broken},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    test_support::WriteBytes(dir / c.file, c.bytes);
    // The child has to leave by a normal exit with status 1; that also runs the handler that
    // removes its directory.
    EXPECT_EXIT(
        {
          RemoveAtExit(dir.Path());
          ScanTablebasePaths(dir.Path().c_str());
        },
        testing::ExitedWithCode(1), "");
  }
}

TEST(MaterialTree, LeavesOfTheReversedTables) {
  PrepareTablebaseDirectory();
  BuildMaterialTree();
  for (int k : {kKrk, kKqk, kKpkp}) ASSERT_TRUE(RecordMaterialKey(tablebase_directory[k]));
  // A positive entry means that White holds the men named first, a negative one that Black does,
  // and 0 that no table is recorded for these men. The counts of kpkp are the same with colours
  // exchanged, so both cases share one leaf, which holds the reversed entry.
  struct Leaf {
    const char* what;
    int counts[kMaterialLevels];  // White's pawns .. queens, then Black's
    int entry;
  };
  const Leaf leaves[] = {
      {"White rook", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, kKrk},
      {"Black rook", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, -kKrk},
      {"White queen", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, kKqk},
      {"pawn each", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -kKpkp},
      {"bare kings", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"five men", {1, 1, 1, 1, 0, 0, 0, 0, 0, 1}, 0},
      {"four knights", {0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Leaf& leaf : leaves) EXPECT_EQ(FindMaterialEntry(leaf.counts), leaf.entry) << leaf.what;
}

TEST(MaterialTree, NamesCountTheirMen) {
  int counts[kMaterialKinds];
  // Counting stops at the k, so only the rook and the pawn count here. The counts run pawn,
  // knight, bishop, rook, queen.
  EXPECT_EQ(CountNamePieces(counts, "rpkbn"), 2);
  EXPECT_EQ(std::vector<int>(counts, counts + kMaterialKinds), (std::vector<int>{1, 0, 0, 1, 0}));
  // Without a k the whole name is counted, and the counts of the call before are cleared first.
  EXPECT_EQ(CountNamePieces(counts, "qqn"), 3);
  EXPECT_EQ(std::vector<int>(counts, counts + kMaterialKinds), (std::vector<int>{0, 1, 0, 0, 2}));
}

TEST(TableDirectory, FlagCombinationsOfTheFourHundredFortyTables) {
  PrepareTablebaseDirectory();
  int combinations[8] = {};
  // The flags serve directly as the subscript, which works as long as they fit in three bits, 0 to
  // 7. The eight expected counts add up to 440, so a table whose flags change shows up in two of
  // them.
  for (int k = 1; k <= kTableCount; k++) combinations[tablebase_directory[k].table_flags]++;
  EXPECT_EQ(std::vector<int>(combinations, combinations + 8), (std::vector<int>{264, 14, 8, 1, 95, 3, 54, 1}));
  EXPECT_STREQ(tablebase_directory[1].table_name, "kpk");
  EXPECT_STREQ(tablebase_directory[36].table_name, "kppkp");
  // Table 146 is the first beyond the range 1-145 that takes the fifth name form.
  EXPECT_STREQ(tablebase_directory[146].table_name, "knnknn");
  EXPECT_STREQ(tablebase_directory[440].table_name, "kqqpkq");
  EXPECT_EQ(tablebase_directory[FindTableByName("kpkp")].table_flags, 0) << "two files, though the men are alike";
}

}  // namespace
