// The file service on the real POSIX file system: what only a real disk
// has (links, FIFOs, sparse files).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  void SetUp() override {
    char pattern[] = "/tmp/krXXXXXX";
    root_ = mkdtemp(pattern);
    setenv("KROMATIK_DRIVE_C", root_.c_str(), 1);
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path("/");
    fs::remove_all(root_);
    unsetenv("KROMATIK_DRIVE_C");
  }
  void makeFile(const std::string& name, std::size_t size) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << std::string(size, '\0');
  }
  std::string output() {
    console_.flush();
    return std::exchange(terminal_.stream, "");
  }

  std::string root_;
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
  // Folders: one shown as a folder, one read-only shown as a name, and a
  // link to a folder as the folder it reaches.
  fs::create_directory(root_ + "/sub.drv");
  fs::create_directory(root_ + "/ro.drv");
  fs::permissions(root_ + "/ro.drv", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory_symlink(root_ + "/sub.drv", root_ + "/to.drv");
  files_.findFiles("*.drv");
  EXPECT_EQ(withoutFreeFigure(output()),
            "C:\\\r\nLINK    .DRV      REAL    .DRV      RO      .DRV      SUB     .DRV<DIR> \r\n"
            "TO      .DRV<DIR> \r\n N Bytes free\r\n");
  EXPECT_EQ(failureOf([&] { files_.findFiles("fifo.drv"); }), kFileNotFound);
}

TEST_F(PosixFileServiceTest, ALengthBeyond32BitsIsReportedInFull) {
  const int fd = open((root_ + "/big.drv").c_str(), O_CREAT | O_WRONLY, 0666);
  ASSERT_EQ(ftruncate(fd, (std::int64_t{4} << 30) + 96), 0);  // sparse
  close(fd);
  files_.openBinary("big.drv", 1);
  EXPECT_EQ(files_.fileLength(1), (std::int64_t{4} << 30) + 96);
  EXPECT_NE(static_cast<float>(files_.fileLength(1)), 96.0f);
}

// A working directory that cannot be named is never taken for another
// folder: the root's CAR.DRV is left alone.
TEST_F(PosixFileServiceTest, AVanishedWorkingDirectoryIsPathNotFound) {
  makeFile("CAR.DRV", 96);
  fs::create_directory(root_ + "/gone");
  fs::current_path(root_ + "/gone");
  fs::remove(root_ + "/gone");
  EXPECT_EQ(failureOf([&] { files_.findFiles("CAR.DRV"); }), kPathNotFound);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(failureOf([&] { files_.openBinary("CAR.DRV", 1); }), kPathNotFound);
  EXPECT_TRUE(table_.empty());
}

// A file another program holds locked, by either kind of lock, is refused
// and not written; the program's own lock lasts while the file is open.
TEST_F(PosixFileServiceTest, AFileLockedElsewhereIsRefused) {
  makeFile("car.drv", 96);
  const std::string path = root_ + "/car.drv";
  const auto lockedBy = [&](const std::function<bool(int)>& lock) {
    const int fd = open(path.c_str(), O_RDWR);
    EXPECT_TRUE(lock(fd));
    const std::uint16_t code = failureOf([&] { files_.openBinary("car.drv", 1); });
    close(fd);
    table_.closeAll();
    return code;
  };
  EXPECT_EQ(lockedBy([](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }), kPermissionDenied);
  EXPECT_EQ(lockedBy([](int fd) {
              struct flock whole {};
              whole.l_type = F_WRLCK;
              return fcntl(fd, F_OFD_SETLK, &whole) == 0;
            }),
            kPermissionDenied);
  // A record lock of another process.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    const char byte = lockf(fd, F_TLOCK, 0) == 0 ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_EQ(failureOf([&] { files_.openBinary("car.drv", 1); }), kPermissionDenied);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Unlocked, it opens; while open, it is held against others.
  files_.openBinary("car.drv", 1);
  const int other = open(path.c_str(), O_RDWR);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  table_.closeAll();
}

// A folder held open answers as the host does by path, in a folder that
// can be read and in one that can only be searched (which only root opens;
// anyone else's answers then go by path).
TEST_F(PosixFileServiceTest, AFolderHeldOpenAnswersAsItsPathsDo) {
  makeFile("file.drv", 96);
  fs::create_symlink(root_ + "/nowhere.drv", root_ + "/dangle.drv");
  fs::create_directory(root_ + "/sub");
  fs::create_directory(root_ + "/shut");
  makeFile("shut/inner.drv", 96);
  fs::permissions(root_ + "/shut", fs::perms::owner_exec);
  // Readable again however the test ends, so that the folder can be removed.
  const auto readable = [&](void*) { fs::permissions(root_ + "/shut", fs::perms::owner_all); };
  const std::unique_ptr<void, decltype(readable)> restore(this, readable);
  for (const std::string& folder : {root_, root_ + "/shut"}) {
    const std::unique_ptr<FolderLook> held = host_.lookIn(folder);
    for (const char* name : {"file.drv", "dangle.drv", "sub", "inner.drv", "missing.drv"}) {
      EXPECT_EQ(held->mayHold(name), host_.mayHoldEntry(folder, name)) << folder << " " << name;
      const std::optional<HostEntry> byPath = host_.look(folder, name), byFolder = held->look(name);
      ASSERT_EQ(byFolder.has_value(), byPath.has_value()) << folder << " " << name;
      if (byPath) {
        EXPECT_EQ(byFolder->name, byPath->name);
        EXPECT_EQ(byFolder->directory, byPath->directory);
        EXPECT_EQ(byFolder->readOnly, byPath->readOnly);
      }
    }
  }
  EXPECT_TRUE(host_.lookIn(root_)->mayHold("dangle.drv"));   // any kind of entry
  EXPECT_FALSE(host_.lookIn(root_)->look("dangle.drv"));     // but a dangling link is not there
  EXPECT_TRUE(host_.lookIn(root_ + "/shut")->look("inner.drv"));
}

// A name's path is put together in place where it is short and built whole
// where it is long: the answers are the same on either side of the bound,
// with the folder's slash given or not.
TEST_F(PosixFileServiceTest, ANameIsAskedForAlikeHoweverLongItsPath) {
  const std::string name = "f.drv";
  for (const std::size_t total : {100, 254, 255, 256, 257, 600}) {
    // Folders nested until the folder, a slash and the name make total bytes.
    std::string folder = root_;
    while (folder.size() + 1 + name.size() < total) {
      const std::size_t room = total - folder.size() - 1 - name.size();
      folder += "/" + std::string(room <= 201 ? room - 1 : std::min<std::size_t>(200, room - 3), 'd');
    }
    ASSERT_EQ(folder.size() + 1 + name.size(), total);
    fs::create_directories(folder);
    std::ofstream(folder + "/" + name) << "x";
    EXPECT_TRUE(host_.mayHoldEntry(folder, name)) << total;
    EXPECT_TRUE(host_.mayHoldEntry(folder + "/", name)) << total + 1;
    EXPECT_FALSE(host_.mayHoldEntry(folder, "g.drv")) << total;
    EXPECT_FALSE(host_.mayHoldEntry(folder + "/", "g.drv")) << total + 1;
    fs::remove_all(folder.substr(0, folder.find('/', root_.size() + 1)));
  }
}

}  // namespace kromatik
