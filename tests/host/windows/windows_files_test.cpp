// The Windows file system under the real Win32 file API (wine in CI).
#include "host/windows/windows_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/service_failure.h"

namespace kromatik {

namespace {

// A fresh folder of the test's own, removed at the end.
class WindowsFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    folder_ = std::string(base) + "kromatik-test-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  std::string makeFile() {
    file_ = folder_ + "\\car.drv";
    const HANDLE handle = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, std::string(96, 'r').data(), 96, &written, nullptr);
    CloseHandle(handle);
    return file_;
  }

  std::string folder_, file_;
  WindowsFileSystem files_;
};

}  // namespace

// Decided on the opened handle's attributes, whatever the account may do.
TEST_F(WindowsFilesTest, AReadOnlyFileIsNeverOpenedForWriting) {
  const std::string path = makeFile();
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  OpenOutcome outcome = OpenOutcome::kOpened;
  try {
    files_.open(path, outcome);
    ADD_FAILURE() << "a read-only file was opened for writing";
  } catch (const ServiceFailure& failure) {
    EXPECT_EQ(failure.code(), kPathFileAccess);
  }
}

// A drive mapped to a whole drive's root has the working directory too.
TEST_F(WindowsFilesTest, ADriveMappedToADriveRootHasTheWorkingDirectory) {
  const std::string drive = folder_.substr(0, 3);  // "C:\" or "Z:\"
  _putenv_s("KROMATIK_DRIVE_D", drive.c_str());
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  const std::vector<std::string> current = files_.currentDirectory('D');
  SetCurrentDirectoryA(before);
  _putenv_s("KROMATIK_DRIVE_D", "");
  ASSERT_FALSE(current.empty()) << "the root instead of the working directory";
  EXPECT_EQ(current.back(), folder_.substr(folder_.rfind('\\') + 1));
}

}  // namespace kromatik
