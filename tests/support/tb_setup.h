// Test-only set-up of the tablebases: the fixture tables of the build, temporary table
// directories, registration with a cache of a chosen size.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tablebases/cache.h"
#include "tablebases/directory.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"

namespace test_support {

// The folder of the solved fixture tables ("plain" or "packed"), or "" when the fixture step
// has not written them.
inline std::string FixtureTables(const char* kind) {
  const std::string dir = std::string(MORVIK_TB_FIXTURES) + "/" + kind;
  return std::filesystem::exists(std::string(MORVIK_TB_FIXTURES) + "/complete") ? dir : "";
}

#define MORVIK_NEED_FIXTURES(dir)                                                                  \
  if ((dir).empty()) GTEST_SKIP() << "the fixture tables are missing (ctest runs tbgen first): " \
                                  << MORVIK_TB_FIXTURES

// The area of the test cache; the cache keeps the slots it was given.
inline std::vector<uint8_t>& TestCacheArea() {
  static std::vector<uint8_t> area;
  return area;
}

// Registers the tables of tbpath with a cache of that many bytes, as "egtb" does; the men of
// the largest table found.
inline int RegisterTables(const std::string& tbpath, uint64_t cache_bytes = uint64_t{8} << 20) {
  const int men = ScanTablebasePaths(tbpath.c_str());
  TestCacheArea().assign(cache_bytes, 0);
  SetTablebaseCache(TestCacheArea().data(), cache_bytes);
  tb_probe_men = men;
  tablebase_settings.tb_ready = men > 0;
  return men;
}

// Drops every registration and the cache.
inline void ForgetTables() {
  ScanTablebasePaths(nullptr);
  SetTablebaseCache(nullptr, 0);
  tb_probe_men = 0;
  tablebase_settings.tb_ready = 0;
}

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/morvik_tb_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// A file of that length that holds zeros, sparse where the file system allows.
inline void WriteSparseFile(const std::string& name, uint64_t length) {
  const int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
  close(fd);
}

inline void WriteBytesAt(const std::string& name, uint64_t offset, const std::vector<uint8_t>& bytes) {
  const int fd = open(name.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

inline uint64_t EntryCount(const char* table, int side) {
  const TableIndexing* indexing = FindTableIndexing(table);
  return indexing ? indexing->entry_count[side] : 0;
}

}  // namespace test_support
