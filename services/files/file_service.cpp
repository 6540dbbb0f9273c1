#include "services/files/file_service.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>
#include <utility>

#include "core/ascii.h"
#include "services/files/folder_names.h"

namespace kromatik {

namespace {

constexpr int kEntryWidth = 18;

// The 18 characters of one listing entry.
// "." and ".." stand in the extension's field.
std::string listingEntry(const std::string& name, bool directory) {
  ShortNameFields fields = splitShortName(name);
  if (name == "." || name == "..") std::swap(fields.base, fields.extension);
  else if (!fields.extension.empty()) fields.extension.insert(0, ".");
  fields.base.resize(8, ' ');
  fields.extension.resize(4, ' ');
  return fields.base + fields.extension + (directory ? "<DIR> " : "      ");
}

bool holdsWildcard(const std::string& component) { return component.find_first_of("*?") != std::string::npos; }

}  // namespace

// The drives as names see them: a current directory is presented folder by
// folder through the short names (aliases included) its folders have, once
// per drive and operation.
class FileService::Drives final : public DriveTable {
 public:
  explicit Drives(FileService& files) : files_(files), presented_(files.presented_) {}
  char currentDrive() const override { return files_.host_.currentDrive(); }
  std::optional<std::vector<std::string>> currentDirectory(char drive) const override {
    const auto known = presented_.find(drive);
    if (known != presented_.end()) return known->second;
    std::optional<std::vector<std::string>> parts;
    if (const std::optional<std::string> root = files_.host_.driveRoot(drive)) {
      parts.emplace();
      std::string directory = *root;
      for (const std::string& folder : files_.host_.currentDirectory(drive)) {
        parts->push_back(files_.shortNameIn(directory, folder));
        directory = files_.host_.child(directory, folder);
      }
    }
    presented_.emplace(drive, parts);
    return parts;
  }

 private:
  FileService& files_;
  std::map<char, std::optional<std::vector<std::string>>>& presented_;
};

FileService::FileService(HostFileSystem& host, Console& console, OpenFileTable& files)
    : host_(host), console_(console), files_(files) {}

bool FileService::twinMayComeFirst(const std::string& directory, const std::string& hostName, const std::string& own) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < hostName.size(); ++i)
    if (upperCase(hostName[i]) != lowerCase(hostName[i])) letters.push_back(i);
  // Up to six letters, 63 questions at most: fewer than most folders'
  // names. With more, only where the folder is so large that reading it
  // costs more than asking for each spelling.
  constexpr std::size_t kMostLetters = 6;
  constexpr std::uint64_t kNamesAQuestion = 8;
  if (letters.size() > kMostLetters &&
      (letters.size() >= 20 || (std::uint64_t{1} << letters.size()) * kNamesAQuestion > host_.entriesAbout(directory)))
    return twinListed(directory, hostName, own);
  // Many questions are asked of the folder held open: each then takes the
  // path's last step only, not all of them again.
  const std::unique_ptr<FolderLook> folder = letters.size() > kMostLetters ? host_.lookIn(directory) : nullptr;
  for (unsigned spelling = 0; spelling < (1u << letters.size()); ++spelling) {
    std::string twin = hostName;
    for (std::size_t bit = 0; bit < letters.size(); ++bit) {
      char& c = twin[letters[bit]];
      c = (spelling >> bit & 1) ? upperCase(c) : lowerCase(c);
    }
    if (twin < hostName && (folder ? folder->mayHold(twin) : host_.mayHoldEntry(directory, twin))) return true;
  }
  return false;
}

// The folder read through, and only the names that could hold the short
// name compared with it: a case twin before the name in byte order, or an
// alias the host gave (another entry that has it, or the name's own that
// differs). A folder that cannot be read leaves the name its own, as the
// full working-out would.
bool FileService::twinListed(const std::string& directory, const std::string& hostName, const std::string& own) {
  const auto holds = [&](std::string_view name) {
    return name.size() == own.size() &&
           std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) { return upperCase(a) == b; });
  };
  bool twin = false;
  host_.forEachName(directory, [&](const FolderEntry& entry) {
    if (entry.name == hostName)
      twin = twin || (!entry.shortName.empty() && !holds(entry.shortName));
    else
      twin = twin || (entry.name < hostName && holds(entry.name)) || (!entry.shortName.empty() && holds(entry.shortName));
  });
  return twin;
}

std::string FileService::shortNameIn(const std::string& directory, const std::string& hostName) {
  // A host name that is a short name keeps it, unless a case twin before
  // it in byte order holds it too. In capitals it comes first of its
  // twins; with few letters, each spelling that would come before it is
  // asked for by name; with more, the folder is read for twins alone, and
  // nothing is worked out for its other names unless one is there.
  if (const std::optional<std::string> own = shortNameOf(hostName))
    if (*own == hostName || !twinMayComeFirst(directory, hostName, *own)) return *own;
  // Most aliases are settled by the names that share five characters; a
  // deep tail needs a second read that keeps more.
  for (const int depth : {2, 6}) {
    FolderNames names = FolderNames::ofHostName(hostName, depth);
    if (!host_.forEachName(directory, [&](const FolderEntry& entry) { names.add(entry); })) break;
    const std::vector<NamedEntry> found = names.selected();
    if (!found.empty()) return found.front().shortName;
    if (names.complete()) break;
  }
  // A folder that cannot be read still gets a short form.
  if (std::optional<std::string> own = shortNameOf(hostName)) return *own;
  const AliasBasis basis = aliasBasis(hostName);
  return basis.base + "~1" + (basis.extension.empty() ? "" : "." + basis.extension);
}

std::vector<std::pair<std::string, HostEntry>> FileService::matchingEntries(const std::string& directory,
                                                                            const std::string& pattern, bool root,
                                                                            HiddenNames hidden, Modes modes) {
  // The open that follows a search of the same name reads the folder once:
  // the last answer serves the very next question, if it is the same.
  Lookup last = std::exchange(lastLookup_, Lookup{});
  if (last.directory == directory && last.pattern == pattern && last.root == root && last.hidden == hidden)
    return last.entries;
  std::vector<std::pair<std::string, HostEntry>> entries;
  std::vector<NamedEntry> selected;
  // The names to look at where plain files are not: few in most folders,
  // and where they are many, every name is looked at.
  constexpr std::size_t kMostKeptToLook = 4096;
  bool lookAtEvery = modes == Modes::kEvery;
  std::unordered_set<std::string> toLook;
  {
    // The folder's names are let go once the selection is made: a listing
    // of a large folder holds each name once at a time.
    FolderNames names = FolderNames::matching(pattern, hidden);
    if (!host_.forEachName(directory, [&](const FolderEntry& entry) {
          names.add(entry);
          if (lookAtEvery || entry.plainFile) return;
          toLook.emplace(entry.name);
          if (toLook.size() > kMostKeptToLook) {
            lookAtEvery = true;
            toLook = {};
          }
        }))
      return entries;
    selected = names.selected();
  }
  // A subdirectory's "." and ".." take their places among the names.
  if (!root) {
    for (const char* dot : {".", ".."}) {
      if (!matchesPattern(dot, pattern)) continue;
      const NamedEntry entry{dot, dot};
      selected.insert(std::lower_bound(selected.begin(), selected.end(), entry,
                                       [](const NamedEntry& a, const NamedEntry& b) { return a.shortName < b.shortName; }),
                      entry);
    }
  }
  // Only the selected names are looked at: one by its path (a search for
  // one name), more in the folder held open, each then the path's last step
  // only.
  entries.reserve(selected.size());
  const auto mustLook = [&](const NamedEntry& name) {
    return lookAtEvery || name.hostName == "." || name.hostName == ".." || toLook.count(name.hostName) > 0;
  };
  const bool many = std::count_if(selected.begin(), selected.end(), mustLook) > 1;
  const std::unique_ptr<FolderLook> folder = many ? host_.lookIn(directory) : nullptr;
  for (NamedEntry& name : selected) {
    if (!mustLook(name)) {
      entries.emplace_back(std::move(name.shortName), HostEntry{std::move(name.hostName), false, false});
      continue;
    }
    if (std::optional<HostEntry> entry = folder ? folder->look(name.hostName) : host_.look(directory, name.hostName))
      entries.emplace_back(std::move(name.shortName), std::move(*entry));
  }
  // Only a name without wildcards is opened after it is looked up; a
  // listing is not kept.
  if (pattern.find_first_of("*?") == std::string::npos) lastLookup_ = Lookup{directory, pattern, root, hidden, entries};
  return entries;
}

std::optional<std::string> FileService::hostDirectory(const ResolvedName& name) {
  std::optional<std::string> root = host_.driveRoot(name.drive);
  if (!root) return std::nullopt;
  std::string directory = *root;
  const std::vector<std::string> current = host_.currentDirectory(name.drive);
  for (std::size_t i = 0; i < name.currentPrefix && i < current.size(); ++i) directory = host_.child(directory, current[i]);
  for (std::size_t i = name.currentPrefix; i + 1 < name.components.size(); ++i) {
    const std::string& wanted = name.components[i];
    if (holdsWildcard(wanted)) return std::nullopt;  // no folder's name holds one
    // Hiding decides what a search lists, never which folders a path names.
    const auto entries = matchingEntries(directory, wanted, false, HiddenNames::kSelected);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.first == wanted && e.second.directory; });
    if (it == entries.end()) return std::nullopt;
    directory = host_.child(directory, it->second.name);
  }
  return directory;
}

void FileService::findFiles(std::string_view pattern) {
  // A search starts the look at a name afresh; the open after it sees the
  // current directories as the search did.
  presented_.clear();
  const Drives drives(*this);
  const ResolvedName name = resolveName(pattern, drives);
  std::string header{name.drive, ':', '\\'};
  const std::vector<std::string> current = *drives.currentDirectory(name.drive);
  for (std::size_t i = 0; i < current.size(); ++i) header += (i ? "\\" : "") + current[i];
  console_.printText(header);
  console_.newLine();

  const std::string wanted = name.components.back().empty() ? "*.*" : name.components.back();
  const std::optional<std::string> directory = hostDirectory(name);
  if (!directory) throw ServiceFailure(kFileNotFound, Operation::kFindFiles);
  const bool root = name.components.size() == 1;
  bool any = false;
  // A listing shows no file's permissions; a name without wildcards is
  // looked at in full, as the open that follows takes its answer.
  const Modes modes = wanted.find_first_of("*?") == std::string::npos ? Modes::kEvery : Modes::kNoFileModes;
  for (const auto& [shortName, entry] : matchingEntries(*directory, wanted, root, HiddenNames::kSkipped, modes)) {
    any = true;
    const bool plainDirectory = entry.directory && !entry.readOnly;
    console_.printText(listingEntry(shortName, plainDirectory));
    if (console_.currentColumn() - 1 + kEntryWidth >= Console::kLineWidth) console_.newLine();
  }
  if (!any) throw ServiceFailure(kFileNotFound, Operation::kFindFiles);
  console_.newLine();
  const std::uint64_t free = host_.freeBytes(*directory);
  console_.printNumber(static_cast<std::int64_t>(std::min<std::uint64_t>(free, std::numeric_limits<std::int64_t>::max())));
  console_.printText("Bytes free");
  console_.newLine();
}

void FileService::openBinary(std::string_view nameText, int fileNumber) {
  if (nameText.empty()) throw ServiceFailure(kBadFileNameOrNumber, Operation::kOpenBinary);
  const Drives drives(*this);
  const ResolvedName name = resolveName(nameText, drives);
  if (name.pattern) throw ServiceFailure(kBadFileName, Operation::kOpenBinary);
  if (fileNumber < 1 || fileNumber > 255) throw ServiceFailure(kBadFileNameOrNumber, Operation::kOpenBinary);
  if (files_.find(fileNumber)) throw ServiceFailure(kFileAlreadyOpen, Operation::kOpenBinary);

  const std::optional<std::string> directory = hostDirectory(name);
  if (!directory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  const std::string& wanted = name.components.back();
  if (wanted.empty()) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  // The entry the listing shows for this name, by the same match; the host
  // decides on what it opened whether that is a writable file. An entry
  // gone since the search is looked for again, and a file is created only
  // through the create rule, whatever the folder did meanwhile.
  const bool root = name.components.size() == 1;
  OpenOutcome outcome = OpenOutcome::kOpened;
  std::unique_ptr<HostFile> handle;
  for (int look = 0; look < 2 && !handle; ++look) {
    const auto entries = matchingEntries(*directory, wanted, root);
    if (entries.empty()) {
      handle = createShortNamed(*directory, wanted);
      break;
    }
    handle = host_.open(host_.child(*directory, entries.front().second.name), outcome);
    if (outcome == OpenOutcome::kNoDirectory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  }
  if (!handle) throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  OpenFileRecord record;
  record.number = static_cast<std::uint8_t>(fileNumber);
  record.handle = std::move(handle);
  record.resolvedPath = name.path();
  files_.add(std::move(record));
}

std::unique_ptr<HostFile> FileService::createShortNamed(const std::string& directory, const std::string& wanted) {
  // A new file gets the canonical short name, never an alias's.
  if (shortNameOf(wanted) != wanted || wanted.find('~') != std::string::npos)
    throw ServiceFailure(kPathFileAccess, Operation::kOpenBinary);
  const std::string hostPath = host_.child(directory, wanted);
  OpenOutcome outcome = OpenOutcome::kOpened;
  std::unique_ptr<HostFile> handle = host_.open(hostPath, outcome);
  if (outcome == OpenOutcome::kNoDirectory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  if (outcome == OpenOutcome::kNoFile) {
    host_.create(hostPath);
    handle = host_.open(hostPath, outcome);
  }
  return handle;
}

OpenFileRecord& FileService::record(int fileNumber) {
  OpenFileRecord* found = files_.find(fileNumber);
  if (!found) throw ServiceFailure(kBadFileNameOrNumber, Operation::kFileLength);
  return *found;
}

std::int64_t FileService::fileLength(int fileNumber) { return record(fileNumber).handle->length(); }

void FileService::putByte(int fileNumber, std::int64_t position, std::string_view text) {
  if (position < 1) throw ServiceFailure(kBadRecordNumber, Operation::kPutByte);
  OpenFileRecord& file = record(fileNumber);
  if (file.mode != OpenFileRecord::Mode::kBinary) throw ServiceFailure(kBadFileMode, Operation::kPutByte);
  if (text.empty()) return;
  const std::size_t written = file.handle->writeAt(position - 1, std::string(text));
  if (written < text.size()) throw ServiceFailure(kDiskFull, Operation::kPutByte);
  file.position = position - 1 + static_cast<std::int64_t>(written);
  if (file.position > std::numeric_limits<std::int32_t>::max())
    throw ServiceFailure(kBadRecordNumber, Operation::kPutByte);
}

}  // namespace kromatik
