// Driver files named by host paths, for the command line: each is opened
// with the same checks as the interactive open (a regular file, writable,
// not locked, decided on the file that was opened), its colour bytes are
// read or written in place, and it is closed again at once. A file is
// written by one write of bytes 72 to 78, so that whatever stops the
// program it is left either as it was or with both colours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/host_files.h"

namespace kromatik {

// A driver file's two colours as stored: blue, green, red.
struct ColourBytes {
  std::array<std::uint8_t, 3> primary{}, secondary{};
  bool operator==(const ColourBytes&) const = default;
};

// What a driver file held: its length, and its colours when it has the 96
// bytes of a driver file.
struct DriverFileState {
  std::int64_t length = 0;
  std::optional<ColourBytes> colours;
};

// What stands at a path, to say why it was refused.
enum class PathKind : std::uint8_t { kMissing, kFolder, kReadOnly, kWritable };

class DriverFiles {
 public:
  static constexpr std::int64_t kDriverFileSize = 96;
  static constexpr std::int64_t kPrimaryOffset = 72;
  static constexpr std::int64_t kSecondaryOffset = 76;

  explicit DriverFiles(HostFileSystem& host) : host_(host) {}

  // The colours, read and nothing else, under a lock shared with other
  // readers. Raises 53 when nothing is there, 76 when a folder of the path
  // is not, 70 when another program holds it locked, 75 when it is not a
  // regular file, and the host's codes of a failed read.
  DriverFileState read(const std::string& path);
  // Opens the file for writing and reads what it holds; for a 96-byte file
  // decide is given its colours and says what to write (and may say so on
  // standard output first), or nothing to leave it as it is. Nothing is written on a dry run, nor
  // when decide raises. Returns what the file held before; a file of
  // another length is not decided on. Raises as read, 75 also for a
  // read-only file, and 61 or the host's codes of a failed write.
  using Decision = std::function<std::optional<ColourBytes>(const ColourBytes& before)>;
  DriverFileState write(const std::string& path, bool dryRun, const Decision& decide);
  PathKind kindOf(const std::string& path);

 private:
  std::unique_ptr<HostFile> open(const std::string& path, FileAccess access);
  // The state and bytes 72 to 78 as read.
  static DriverFileState stateOf(HostFile& file, std::string& colourRun);

  HostFileSystem& host_;
};

}  // namespace kromatik
