#include "host/windows/windows_files.h"

#include <windows.h>

#include <cstdlib>

#include "core/path_parts.h"
#include "host/windows/wide_text.h"
#include "host/windows/win32_codes.h"

namespace kromatik {

namespace {

// A path as the Win32 calls take it, exactly (see wide_text.h). Where no
// Windows name is spelled so (bytes that are no WTF-8), a name no file can
// have, for '|' is refused in every name: every call then finds nothing
// there, as for any name that is not there, and never a look-alike.
std::wstring pathFor(const std::string& path) {
  std::optional<std::wstring> wide = wideName(path);
  return wide ? std::move(*wide) : std::wstring(L"|");
}

// A file's volume serial number and its index on the volume.
std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class WindowsFile final : public HostFile {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  ~WindowsFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  std::int64_t length() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) raiseWin32Error(GetLastError(), HostAction::kMeasure, Operation::kFileLength);
    return size.QuadPart;
  }
  std::size_t writeAt(std::int64_t offset, const std::string& bytes) override {
    OVERLAPPED at{};
    // The 64-bit offset is split into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh
    // 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at))
      raiseWin32Error(GetLastError(), HostAction::kWrite, Operation::kPutByte);
    return written;
  }
  // Returns the bytes that were there, which may be fewer than count: 20 bytes asked at offset 90
  // of a 100-byte file give 10. At or past the end ReadFile fails with ERROR_HANDLE_EOF; that
  // counts as an empty read, not an error.
  std::string readAt(std::int64_t offset, std::size_t count) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    std::string bytes(count, '\0');
    DWORD got = 0;
    if (!ReadFile(handle_, bytes.data(), static_cast<DWORD>(count), &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
      raiseWin32Error(GetLastError(), HostAction::kMeasure, Operation::kFileLength);
    bytes.resize(got);
    return bytes;
  }

  std::optional<FileIdentity> identity() override { return identityOf(handle_); }

  // Unlike the destructor, this reports a failed close. The member is cleared first, so a failure
  // here does not make the destructor close the same handle again, and a second call does nothing.
  void close() override {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
      raiseWin32Error(GetLastError(), HostAction::kClose, Operation::kCloseAll);
  }

 private:
  HANDLE handle_;
};

std::string fullPath(const std::string& path) {
  const std::wstring wide = pathFor(path);
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, buffer, nullptr);
  return n == 0 || n >= MAX_PATH * 4 ? std::string() : utf8From(std::wstring_view(buffer, n));
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(pathFor(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

char WindowsFileSystem::currentDrive() {
  const std::string here = fullPath(".");
  // Clearing bit 0x20 makes the letter upper case: 'd' (0x64) becomes 'D' (0x44). A working
  // directory without a drive letter, such as a network share, gives 'C'.
  return here.size() >= 2 && here[1] == ':' ? static_cast<char>(here[0] & ~0x20) : 'C';
}

std::optional<std::string> WindowsFileSystem::driveRoot(char drive) {
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const std::string setting = std::string("KROMATIK_DRIVE_") + drive;
  if (const char* mapped = std::getenv(setting.c_str())) {
    const std::string root = fullPath(mapped);
    return !root.empty() && isFolder(root) ? std::optional<std::string>(root) : std::nullopt;
  }
  const std::string root = std::string(1, drive) + ":\\";
  const UINT type = GetDriveTypeW(pathFor(root).c_str());
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return std::nullopt;
  return root;
}

// Gives the folder names below the drive's root. The list is empty at the root itself, for an
// absent drive, and when the directory lies outside the root.
std::vector<std::string> WindowsFileSystem::currentDirectory(char drive) {
  const std::optional<std::string> root = driveRoot(drive);
  if (!root) return {};
  // "D:" alone is that drive's own current directory; a mapped drive has
  // the working directory, when that lies inside it, even when it is mapped
  // to a whole drive.
  const bool mapped = std::getenv((std::string("KROMATIK_DRIVE_") + drive).c_str()) != nullptr;
  const std::string here = fullPath(mapped ? std::string(".") : std::string(1, drive) + ":");
  // A working directory that cannot be named is no folder, never the root.
  if (here.empty()) throw ServiceFailure(kPathNotFound);
  std::string base = *root;
  // The closing backslash makes the prefix end at a folder boundary: with root C:\work, C:\work\a
  // yields "a", while C:\workshop does not match. C:\work itself is shorter than the prefix and
  // gives the empty list.
  if (base.back() != '\\') base += '\\';
  if (here.size() < base.size() || _strnicmp(here.c_str(), base.c_str(), base.size()) != 0) return {};
  return folderNames(here.substr(base.size()), '\\');
}

std::string WindowsFileSystem::child(const std::string& directory, const std::string& name) {
  return !directory.empty() && directory.back() == '\\' ? directory + name : directory + "\\" + name;
}

bool WindowsFileSystem::forEachName(const std::string& directory,
                                    const std::function<void(const FolderEntry& entry)>& visit) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(pathFor(child(directory, "*")).c_str(), FindExInfoStandard, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = utf8From(found.cFileName);
    if (name == "." || name == "..") continue;
    const std::string shortName = utf8From(found.cAlternateFileName);
    const DWORD attributes = found.dwFileAttributes;
    visit(FolderEntry{name, (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0, shortName,
                      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

// Its folders ignore case: a name asked for finds its own entry under any
// spelling, so the answer would tell nothing; the folder is read instead.
bool WindowsFileSystem::mayHoldEntry(const std::string&, const std::string&) { return true; }

// lookAt puts the whole path in the entry's name, so it is replaced here by the bare name asked
// for.
std::optional<HostEntry> WindowsFileSystem::look(const std::string& directory, const std::string& name) {
  std::optional<HostEntry> entry = lookAt(child(directory, name));
  if (entry) entry->name = name;
  return entry;
}

std::optional<HostEntry> WindowsFileSystem::lookAt(const std::string& path) {
  const std::string name = path;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(pathFor(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return std::nullopt;
  return HostEntry{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                   (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

namespace {

std::unique_ptr<HostFile> openChecked(const std::string& path, OpenOutcome& outcome, FileAccess access) {
  const bool writing = access == FileAccess::kReadWrite;
  outcome = OpenOutcome::kOpened;
  // A writer lets others read the file while it is open, but no one else
  // write it; a reader lets others read too, and is refused while another
  // program has it open for writing.
  const HANDLE handle = CreateFileW(pathFor(path).c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A name no file can have ('*', '?', '<' ...) names none, as on POSIX,
    // where such a name is merely absent.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME) {
      outcome = OpenOutcome::kNoFile;
      return nullptr;
    }
    if (error == ERROR_PATH_NOT_FOUND) {
      outcome = OpenOutcome::kNoDirectory;
      return nullptr;
    }
    raiseWin32Error(error, HostAction::kOpen, Operation::kOpenBinary);
  }
  auto file = std::make_unique<WindowsFile>(handle);
  // Decided on what was opened: only a file on a disk that is not read-only
  // is ever written, whatever the account may do.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary, Refusal::kNotRegularFile);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary, Refusal::kFolder);
  if (writing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary, Refusal::kReadOnlyFile);
  return file;
}

}  // namespace

// Asks for write access as well, so a file marked read-only is refused here and can only be had
// through openToRead.
std::unique_ptr<HostFile> WindowsFileSystem::open(const std::string& path, OpenOutcome& outcome) {
  return openChecked(path, outcome, FileAccess::kReadWrite);
}

std::unique_ptr<HostFile> WindowsFileSystem::openToRead(const std::string& path, OpenOutcome& outcome) {
  return openChecked(path, outcome, FileAccess::kRead);
}

void WindowsFileSystem::create(const std::string& path) {
  const HANDLE handle = CreateFileW(pathFor(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raiseWin32Error(GetLastError(), HostAction::kCreate, Operation::kOpenBinary);
  CloseHandle(handle);
}

std::optional<FileIdentity> WindowsFileSystem::identityAt(const std::string& path) {
  const HANDLE handle = CreateFileW(pathFor(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOf(handle);
  CloseHandle(handle);
  return identity;
}

std::uint64_t WindowsFileSystem::freeBytes(const std::string& directory) {
  ULARGE_INTEGER free{};
  if (!GetDiskFreeSpaceExW(pathFor(directory).c_str(), &free, nullptr, nullptr)) return 0;
  return free.QuadPart;
}

}  // namespace kromatik
