// The Windows file system under the real Win32 file API (wine in CI).
#include "host/windows/windows_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/service_failure.h"
#include "host/windows/wide_text.h"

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

namespace kromatik {

// A name is reached exactly or not at all: one that is not WTF-8 (a
// Latin-1 byte from a list or a Linux log) or that holds an unpaired
// surrogate never opens the file whose name has U+FFFD in its place.
TEST(WindowsNames, ANameNoWindowsFileHasReachesNoLookAlike) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring folder = std::wstring(base) + L"kromatik-names-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::string narrowFolder = utf8From(folder);
  for (const auto& [lookAlike, asked] : {std::pair{std::wstring(L"caf\uFFFD.drv"), std::string("caf\xe9.drv")},
                                         {std::wstring(L"x\uFFFDy.drv"), std::string("x\xed\xa0\x80y.drv")}}) {
    const std::wstring made = folder + L"\\" + lookAlike;
    const HANDLE handle = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, std::string(96, 'r').data(), 96, &written, nullptr);
    CloseHandle(handle);
    WindowsFileSystem files;
    OpenOutcome outcome = OpenOutcome::kOpened;
    std::unique_ptr<HostFile> opened;
    try {
      opened = files.open(narrowFolder + "\\" + asked, outcome);
    } catch (const ServiceFailure&) {
      // Refused outright is as good as not there.
    }
    EXPECT_EQ(opened, nullptr) << asked << " opened its look-alike";
    EXPECT_FALSE(files.lookAt(narrowFolder + "\\" + asked).has_value()) << asked;
    EXPECT_FALSE(files.identityAt(narrowFolder + "\\" + asked).has_value()) << asked;
    DeleteFileW(made.c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

// The names a folder lists come back as the host spells them, and reach
// their files again.
TEST(WindowsNames, AListedNameReachesItsFile) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring folder = std::wstring(base) + L"kromatik-listed-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring made = folder + L"\\caf\u00e9 \U0001F600.drv";
  const HANDLE handle = CreateFileW(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  WindowsFileSystem files;
  std::vector<std::string> names;
  ASSERT_TRUE(files.forEachName(utf8From(folder), [&](const FolderEntry& entry) { names.emplace_back(entry.name); }));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "caf\xc3\xa9 \xf0\x9f\x98\x80.drv");
  EXPECT_TRUE(files.lookAt(utf8From(folder) + "\\" + names[0]).has_value());
  DeleteFileW(made.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace kromatik
