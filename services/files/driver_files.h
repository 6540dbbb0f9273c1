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
#include <memory>
#include <string>

#include "host/host_files.h"

namespace kromatik {

// A driver file's two colours as stored: blue, green, red.
struct ColourBytes {
  std::array<std::uint8_t, 3> primary{}, secondary{};
  bool operator==(const ColourBytes&) const = default;
};

// What a driver file held: its length, its colours when it has the 96
// bytes of a driver file, and which file it is where the host says.
struct DriverFileState {
  std::int64_t length = 0;
  std::optional<ColourBytes> colours;
  std::optional<FileIdentity> identity;
};

// What stands at a path, to say why it was refused.
enum class PathKind : std::uint8_t { kMissing, kFolder, kReadOnly, kWritable };

// A driver file opened for writing and locked against other writers until
// it is closed, so that what was read of it stays true until it is written.
class HeldDriverFile {
 public:
  HeldDriverFile(std::unique_ptr<HostFile> file, DriverFileState state, std::string colourRun)
      : file_(std::move(file)), state_(std::move(state)), run_(std::move(colourRun)) {}
  const DriverFileState& state() const { return state_; }
  // Writes both colours in one write of bytes 72 to 78 (byte 75 as it was
  // read); where that write fails, even part way, the bytes as read are put
  // back, so the file never holds one new colour and one old. Raises the
  // host's codes, 61 for a write that stopped short.
  void write(const ColourBytes& colours);
  void close();

 private:
  std::unique_ptr<HostFile> file_;
  DriverFileState state_;
  std::string run_;  // bytes 72 to 78 as they are in the file
};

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
  // Opens the file for writing, locks it and reads what it holds. Raises
  // as read, 75 also for a read-only file.
  std::unique_ptr<HeldDriverFile> hold(const std::string& path);
  // The file the path reaches now, without opening it; nothing where none.
  std::optional<FileIdentity> identify(const std::string& path) { return host_.identityAt(path); }
  PathKind kindOf(const std::string& path);

 private:
  std::unique_ptr<HostFile> open(const std::string& path, FileAccess access);
  // The state and bytes 72 to 78 as read.
  static DriverFileState stateOf(HostFile& file, std::string& colourRun);

  HostFileSystem& host_;
};

}  // namespace kromatik
