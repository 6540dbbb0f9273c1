// Driver files named by host paths, for the command line: each is opened
// with the same checks as the interactive open (a regular file, writable,
// not locked, decided on the file that was opened), its colour bytes are
// read or written in place, and it is closed again at once.
#pragma once

#include <array>
#include <cstdint>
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

  // The colours, read and nothing else. Raises 53 when nothing is there,
  // 76 when a folder of the path is not, 70 when another program holds it
  // locked, 75 when it is read-only or not a regular file, and the host's
  // codes of a failed read.
  DriverFileState read(const std::string& path);
  // Writes the six colour bytes into a 96-byte file, unless dryRun, and
  // returns what it held before; a file of another length is not written.
  // Raises as read, and 61 or the host's codes of a failed write.
  DriverFileState write(const std::string& path, const ColourBytes& colours, bool dryRun);
  PathKind kindOf(const std::string& path);

 private:
  std::unique_ptr<HostFile> open(const std::string& path);
  static DriverFileState stateOf(HostFile& file);

  HostFileSystem& host_;
};

}  // namespace kromatik
