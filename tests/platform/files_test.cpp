// Opening the files the engine is told to open: a regular file opens as with std::fopen; a
// FIFO, a socket or a device is refused at once instead of holding the open until a partner
// comes; a directory opens for reading, as std::fopen opens it, for the callers that tell it
// apart; and a command file may still be a FIFO, which reads as ended without a writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/descriptors.h"
#include "platform/files.h"
#include "support/deadline.h"
#include "support/text_files.h"

namespace {

using test_support::Deadline;

// An open that waits for a partner would block the test: the program then ends with a message.
constexpr int kOpenDeadlineSeconds = 30;

class FileKinds : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::TempPath("kinds");
    std::filesystem::create_directory(folder_);
    test_support::WriteText(Name("plain"), "one line\n");
    ASSERT_EQ(mkfifo(Name("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Name("folder"));
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Name("socket");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    close(socket_);
    std::filesystem::remove_all(folder_);
  }
  std::string Name(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  int socket_ = -1;
};

TEST_F(FileKinds, OnlyWhatCannotHoldTheOpenIsOpened) {
  enum Outcome { kOpens, kRefused, kFails };
  const struct {
    const char* name;
    const char* mode;
    Outcome outcome;
  } cases[] = {
      {"plain", "r", kOpens},     {"plain", "rb+", kOpens},  {"plain", "a", kOpens},
      {"plain", "w", kOpens},     {"new", "w", kOpens},      {"new2", "ab+", kOpens},
      {"fifo", "r", kRefused},    {"fifo", "rb", kRefused},  {"fifo", "rb+", kRefused},
      {"fifo", "w", kRefused},    {"fifo", "a", kRefused},   {"fifo", "w+", kRefused},
      {"socket", "r", kRefused},  {"socket", "w", kRefused}, {"/dev/null", "r", kRefused},
      {"/dev/null", "w", kRefused}, {"folder", "r", kOpens},  {"folder", "w", kFails},
      {"absent", "r", kFails},    {"absent", "r+", kFails},  {"plain", "x", kFails},
  };
  Deadline deadline("opening the kinds of file", kOpenDeadlineSeconds);
  for (const auto& c : cases) {
    const std::string name = c.name[0] == '/' ? c.name : Name(c.name);
    SCOPED_TRACE(name + " " + c.mode);
    int refused = -1;
    FILE* file = OpenFileWithoutWaiting(name.c_str(), c.mode, &refused);
    EXPECT_EQ(file != nullptr, c.outcome == kOpens);
    EXPECT_EQ(refused, c.outcome == kRefused ? 1 : 0);
    EXPECT_EQ(StreamIsRegularFile(file), c.outcome == kOpens && std::strcmp(c.name, "folder") != 0 ? 1 : 0);
    if (file) std::fclose(file);
  }
  EXPECT_EQ(test_support::ReadText(Name("plain")), "") << "\"w\" empties a regular file as std::fopen does";
  EXPECT_TRUE(test_support::Exists(Name("new")));
  EXPECT_FALSE(test_support::Exists(Name("absent")));
}

TEST_F(FileKinds, AStreamReadsAndWritesAsAnOrdinaryOne) {
  FILE* file = OpenFileWithoutWaiting(Name("plain").c_str(), "a");
  ASSERT_NE(file, nullptr);
  std::fputs("two\n", file);
  std::fclose(file);
  file = OpenFileWithoutWaiting(Name("plain").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[32];
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "one line\n");
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "two\n");
  std::fclose(file);
  // The descriptor blocks again once open.
  const int descriptor = OpenFileForReading(Name("plain").c_str());
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
  close(descriptor);
}

TEST_F(FileKinds, TableFilesMustBeRegular) {
  Deadline deadline("opening table files", kOpenDeadlineSeconds);
  const struct {
    const char* name;
    bool opens;
    int not_regular;
  } cases[] = {{"plain", true, 0}, {"fifo", false, 1}, {"folder", false, 1}, {"socket", false, 0}, {"absent", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int not_regular = -1;
    const int descriptor = OpenFileForReading(Name(c.name).c_str(), &not_regular);
    EXPECT_EQ(descriptor >= 0, c.opens);
    // A socket cannot be opened at all; it is no file that is there to be read.
    EXPECT_EQ(not_regular, c.not_regular);
    if (descriptor >= 0) close(descriptor);
  }
}

TEST_F(FileKinds, ACommandFileThatIsAFifoWithoutAWriterReadsAsEnded) {
  Deadline deadline("opening a FIFO as a command file", kOpenDeadlineSeconds);
  const int descriptor = OpenReadDescriptor(Name("fifo").c_str());
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
  char byte;
  EXPECT_EQ(ReadDescriptor(descriptor, &byte, 1), 0);
  CloseDescriptor(descriptor);
  // With a writer, its lines arrive.
  const int reader = OpenReadDescriptor(Name("fifo").c_str());
  const int writer = open(Name("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "ping\n", 5), 5);
  close(writer);
  char text[8] = {};
  EXPECT_EQ(ReadDescriptor(reader, text, sizeof text - 1), 5);
  EXPECT_STREQ(text, "ping\n");
  CloseDescriptor(reader);
}

}  // namespace
