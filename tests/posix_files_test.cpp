// The file service on the real POSIX file system: what only a real disk
// has (links, FIFOs, sparse files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/posix/posix_files.h"
#include "services/files/file_service.h"
#include "tests/fake_terminal.h"
#include "tests/file_test_helpers.h"

namespace kromatik {

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder that is drive C:.
class PosixFileServiceTest : public testing::Test {
 protected:
  // Runs after the members are built, so host_ already exists when the variable is set.
  void SetUp() override {
    char pattern[] = "/tmp/krXXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    root_ = mkdtemp(pattern);
    setenv("KROMATIK_DRIVE_C", root_.c_str(), 1);
    fs::current_path(root_);
  }
  void TearDown() override {
    // Leaves the folder first, so that the process is not left in a deleted working directory.
    fs::current_path("/");
    fs::remove_all(root_);
    unsetenv("KROMATIK_DRIVE_C");
  }
  void makeFile(const std::string& name, std::size_t size) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << std::string(size, '\0');
  }
  std::string output() {
    // Without the flush, text still held by the console would turn up in a later call's result.
    console_.flush();
    return std::exchange(terminal_.stream, "");
  }

  std::string root_;
  // Members are built in this order, and console_ and files_ take the ones above them.
  FakeTerminal terminal_{true, false};
  FakePrinter printer_;
  Console console_{terminal_, printer_};
  OpenFileTable table_;
  PosixFileSystem host_;
  FileService files_{host_, console_, table_};
};

}  // namespace

TEST_F(PosixFileServiceTest, WhatTheSearchDoesNotSee) {
  makeFile(".car.drv", 96);
  makeFile("real.drv", 96);
  fs::create_symlink(root_ + "/nowhere.drv", root_ + "/dangle.drv");
  fs::create_symlink(root_ + "/real.drv", root_ + "/link.drv");
  mkfifo((root_ + "/fifo.drv").c_str(), 0666);
  files_.findFiles("*.drv");
  EXPECT_EQ(withoutFreeFigure(output()), "C:\\\r\nLINK    .DRV      REAL    .DRV      \r\n N Bytes free\r\n");
  EXPECT_EQ(failureOf([&] { files_.findFiles("fifo.drv"); }), kFileNotFound);
}

TEST_F(PosixFileServiceTest, ALengthBeyond32BitsIsReportedInFull) {
  const int fd = open((root_ + "/big.drv").c_str(), O_CREAT | O_WRONLY, 0666);
  // Cut to 32 bits this length would be 96, a believable size for a small file.
  ASSERT_EQ(ftruncate(fd, (std::int64_t{4} << 30) + 96), 0);  // sparse
  close(fd);
  files_.openBinary("big.drv", 1);
  EXPECT_EQ(files_.fileLength(1), (std::int64_t{4} << 30) + 96);
  // A float cannot hold 4294967396 - 4 exactly and rounds it to 4294967296, so the check is only
  // that it is not 96.
  EXPECT_NE(static_cast<float>(files_.fileLength(1)), 96.0f);
}

}  // namespace kromatik
