// Short DOS-style names resolved to an absolute upper-case path: drive,
// current directory, "." and "..", refused characters, the 8.3 form and
// wildcards. Pure parsing; the drives are asked through DriveTable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kromatik {

class DriveTable {
 public:
  virtual ~DriveTable() = default;
  virtual char currentDrive() const = 0;
  // The drive's current directory as components below its root; nothing
  // when the drive does not exist.
  virtual std::optional<std::vector<std::string>> currentDirectory(char drive) const = 0;
};

struct ResolvedName {
  static constexpr std::size_t kMaxLength = 129;

  char drive = 'C';
  // Below the root; the last one is the file name (empty when the name
  // ended in a separator or named only a drive or directory).
  std::vector<std::string> components;
  // How many leading components are the drive's current directory itself.
  std::size_t currentPrefix = 0;
  bool pattern = false;

  // "C:\DIR\NAME.EXT"
  std::string path() const;
};

// Raises 64 (a refused character, a bad dot, too long, beyond the root) or
// 68 (no such drive).
ResolvedName resolveName(std::string_view name, const DriveTable& drives);

// Whether a host name is a valid short name the program can see, and its
// upper-case form.
std::optional<std::string> shortNameOf(std::string_view hostName);

// A short name's two fields, the extension without its dot; "." and ".."
// are all base.
struct ShortNameFields {
  std::string base, extension;
};
ShortNameFields splitShortName(std::string_view name);

// Matches an upper-case short name against a pattern component by the
// 8.3 fields: '*' fills the rest of its field with '?', '?' matches any
// character or the field's padding.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace kromatik
