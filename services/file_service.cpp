/*
 * Lists folders, opens files, and measures and writes them for names in drive-and-backslash form,
 * over a host with slash-separated paths. A name goes through resolveName, then hostDirectory
 * walks its folders to a host path, and findFiles or openBinary matches the last component against
 * visibleEntries, so both see the same names. An opened handle is kept in the shared
 * OpenFileTable, where fileLength and putByte find it by number; the open has to come first.
 * Refusals are raised as ServiceFailure with a code and the operation.
 */
#include "services/file_service.h"

#include <algorithm>
#include <limits>

namespace kromatik {

namespace {

// Must equal the length of what listingEntry returns (8 + 4 + 6), since findFiles breaks its rows
// by it.
constexpr int kEntryWidth = 18;
constexpr char kCurrentDrive = 'C';

std::vector<std::string> splitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The index runs one past the end so that the last part is stored without a closing slash. Empty
  // parts are dropped: "/a//b/" gives "a" and "b", and "/" gives none.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string upperCase(std::string text) {
  // Changes ASCII letters only, whatever the locale; other bytes stay as they are.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The directory must not be empty, because back() needs a character. A root of "/" gets no second
// slash.
std::string joinHost(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The 18 characters of one listing entry.
std::string listingEntry(const std::string& name, bool directory) {
  std::string base = name, extension;
  if (name != "." && name != "..") {
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
      base = name.substr(0, dot);
      extension = name.substr(dot);
    }
  } else {
    // The dot entries stand in the extension's field, after eight blanks.
    extension = name;
    base.clear();
  }
  // Pads short fields and cuts long ones, so the width holds for any name: "README.TXT" becomes
  // "README", two blanks, ".TXT" and six blanks.
  base.resize(8, ' ');
  extension.resize(4, ' ');
  return base + extension + (directory ? "<DIR> " : "      ");
}

}  // namespace

class FileService::Drives final : public DriveTable {
 public:
  explicit Drives(HostFileSystem& host) : host_(host) {}
  char currentDrive() const override { return kCurrentDrive; }
  std::optional<std::vector<std::string>> currentDirectory(char drive) const override {
    // No value means the drive has no root; an empty list means its current directory is the root
    // itself.
    if (!host_.driveRoot(drive)) return std::nullopt;
    std::vector<std::string> parts = splitHostPath(host_.currentDirectory(drive));
    for (std::string& part : parts) part = upperCase(part);
    return parts;
  }

 private:
  HostFileSystem& host_;
};

FileService::FileService(HostFileSystem& host, Console& console, OpenFileTable& files)
    : host_(host), console_(console), files_(files) {}

// A folder that cannot be read gives an empty list, just as an empty one does. Host names without
// a short form are left out.
std::vector<std::pair<std::string, HostEntry>> FileService::visibleEntries(const std::string& directory,
                                                                           bool root) {
  std::vector<std::pair<std::string, HostEntry>> visible;
  const std::optional<std::vector<HostEntry>> entries = host_.list(directory);
  if (!entries) return visible;
  for (const HostEntry& entry : *entries) {
    if (entry.name == "." || entry.name == "..") {
      if (!root) visible.emplace_back(entry.name, entry);
      continue;
    }
    if (entry.hidden) continue;
    if (std::optional<std::string> name = shortNameOf(entry.name)) visible.emplace_back(*name, entry);
  }
  // Sorted by name so the listing is the same on every run; of two host
  // names that differ only in letter case, the one first in byte order wins.
  std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  // unique drops only neighbours and keeps the first, so it relies on the sort just before it.
  visible.erase(std::unique(visible.begin(), visible.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                visible.end());
  return visible;
}

// Gives the folder that holds the last component, which is left for the caller to match. No value
// means a missing drive root or a component that is no visible folder.
std::optional<std::string> FileService::hostDirectory(const ResolvedName& name) {
  std::optional<std::string> root = host_.driveRoot(name.drive);
  if (!root) return std::nullopt;
  std::string directory = *root;
  const std::vector<std::string> current = splitHostPath(host_.currentDirectory(name.drive));
  // These leading components came from the current directory, so the host's own spelling is used
  // without a search, and a hidden folder there does no harm.
  for (std::size_t i = 0; i < name.currentPrefix && i < current.size(); ++i)
    directory = joinHost(directory, current[i]);
  for (std::size_t i = name.currentPrefix; i + 1 < name.components.size(); ++i) {
    const auto entries = visibleEntries(directory, false);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
      return e.first == name.components[i] && e.second.directory;
    });
    if (it == entries.end()) return std::nullopt;
    directory = joinHost(directory, it->second.name);
  }
  return directory;
}

void FileService::findFiles(std::string_view pattern) {
  const Drives drives(host_);
  const ResolvedName name = resolveName(pattern, drives);
  std::string header{name.drive, ':', '\\'};
  const std::vector<std::string> current = *drives.currentDirectory(name.drive);
  for (std::size_t i = 0; i < current.size(); ++i) header += (i ? "\\" : "") + current[i];
  console_.printText(header);
  console_.newLine();

  // A name that ends in a folder, with nothing after it, lists everything in that folder.
  const std::string wanted = name.components.back().empty() ? "*.*" : name.components.back();
  const std::optional<std::string> directory = hostDirectory(name);
  if (!directory) throw ServiceFailure(kFileNotFound, Operation::kFindFiles);
  const bool root = name.components.size() == 1;
  bool any = false;
  for (const auto& [shortName, entry] : visibleEntries(*directory, root)) {
    if (!matchesPattern(shortName, wanted)) continue;
    any = true;
    // A read-only directory is listed without the "<DIR>" mark.
    const bool plainDirectory = entry.directory && !entry.readOnly;
    console_.printText(listingEntry(shortName, plainDirectory));
    // Ends the row when another entry would reach the line's width. With 80 columns, three entries
    // give 54 + 18 = 72 and the row goes on; four give 72 + 18 = 90 and it ends.
    if (console_.currentColumn() - 1 + kEntryWidth >= Console::kLineWidth) console_.newLine();
  }
  if (!any) throw ServiceFailure(kFileNotFound, Operation::kFindFiles);
  console_.newLine();
  const std::uint64_t free = host_.freeBytes(*directory);
  // Limited before the cast, so that a huge count cannot turn negative.
  console_.printNumber(static_cast<std::int64_t>(std::min<std::uint64_t>(free, std::numeric_limits<std::int64_t>::max())));
  console_.printText("Bytes free");
  console_.newLine();
}

void FileService::openBinary(std::string_view nameText, int fileNumber) {
  if (nameText.empty()) throw ServiceFailure(kBadFileNameOrNumber, Operation::kOpenBinary);
  const Drives drives(host_);
  const ResolvedName name = resolveName(nameText, drives);
  if (name.pattern) throw ServiceFailure(kBadFileName, Operation::kOpenBinary);
  // The order of the checks decides which failure is reported: a pattern with file number 0 raises
  // kBadFileName.
  if (fileNumber < 1 || fileNumber > 255) throw ServiceFailure(kBadFileNameOrNumber, Operation::kOpenBinary);
  if (files_.find(fileNumber)) throw ServiceFailure(kFileAlreadyOpen, Operation::kOpenBinary);

  const std::optional<std::string> directory = hostDirectory(name);
  if (!directory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  const std::string& wanted = name.components.back();
  if (wanted.empty()) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  // The entry the listing shows for this name, by the same match; the host
  // decides on what it opened whether that is a writable file.
  std::optional<std::string> hostName;
  // Passing true for root leaves out "." and "..", so neither can be picked as the file.
  for (const auto& [shortName, entry] : visibleEntries(*directory, true)) {
    if (!matchesPattern(shortName, wanted)) continue;
    hostName = entry.name;
    break;
  }
  // A new file gets the canonical short name and nothing else.
  if (!hostName && shortNameOf(wanted) != wanted) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  const std::string hostPath = joinHost(*directory, hostName.value_or(wanted));
  OpenOutcome outcome = OpenOutcome::kOpened;
  // Tried even when no visible entry matched; a file is created only if the host then reports that
  // none is there.
  std::unique_ptr<HostFile> handle = host_.open(hostPath, outcome);
  if (outcome == OpenOutcome::kNoDirectory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  if (outcome == OpenOutcome::kNoFile) {
    host_.create(hostPath);
    handle = host_.open(hostPath, outcome);
    if (!handle) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  }
  OpenFileRecord record;
  record.number = static_cast<std::uint8_t>(fileNumber);
  // Asked before the move below, which leaves handle empty.
  record.device = handle->isCharacterDevice();
  record.handle = std::move(handle);
  record.resolvedPath = name.path();
  files_.add(std::move(record));
}

OpenFileRecord& FileService::record(int fileNumber) {
  OpenFileRecord* found = files_.find(fileNumber);
  if (!found) throw ServiceFailure(kBadFileNameOrNumber, Operation::kFileLength);
  return *found;
}

std::int64_t FileService::fileLength(int fileNumber) { return record(fileNumber).handle->length(); }

void FileService::putByte(int fileNumber, std::int64_t position, std::string_view text) {
  // Positions count from 1 and host offsets from 0, hence the "position - 1" below.
  if (position < 1) throw ServiceFailure(kBadRecordNumber, Operation::kPutByte);
  OpenFileRecord& file = record(fileNumber);
  if (file.mode != OpenFileRecord::Mode::kBinary) throw ServiceFailure(kBadFileMode, Operation::kPutByte);
  // Empty text writes nothing and leaves file.position alone, but only after the number and mode
  // have been checked.
  if (text.empty()) return;
  const std::size_t written = file.handle->writeAt(position - 1, std::string(text));
  if (written < text.size()) throw ServiceFailure(kDiskFull, Operation::kPutByte);
  // The offset just past the last byte written: 3 bytes at position 73 give 72 + 3 = 75.
  file.position = position - 1 + static_cast<std::int64_t>(written);
  if (file.position > std::numeric_limits<std::int32_t>::max())
    throw ServiceFailure(kBadRecordNumber, Operation::kPutByte);
}

}  // namespace kromatik
