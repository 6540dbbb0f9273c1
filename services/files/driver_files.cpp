#include "services/files/driver_files.h"

#include "core/service_failure.h"

namespace kromatik {

namespace {

std::string stored(const std::array<std::uint8_t, 3>& colour) { return std::string(colour.begin(), colour.end()); }

void copyTo(std::array<std::uint8_t, 3>& colour, const std::string& bytes) {
  for (std::size_t i = 0; i < colour.size() && i < bytes.size(); ++i) colour[i] = static_cast<std::uint8_t>(bytes[i]);
}

}  // namespace

std::unique_ptr<HostFile> DriverFiles::open(const std::string& path) {
  OpenOutcome outcome = OpenOutcome::kOpened;
  std::unique_ptr<HostFile> file = host_.open(path, outcome);
  if (outcome == OpenOutcome::kNoFile) {
    // Nothing there: the file, or already a folder on its way.
    const std::size_t slash = path.find_last_of("/\\");
    const bool folderMissing = slash != std::string::npos && slash > 0 && !host_.lookAt(path.substr(0, slash));
    throw ServiceFailure(folderMissing ? kPathNotFound : kFileNotFound, Operation::kOpenBinary);
  }
  if (outcome == OpenOutcome::kNoDirectory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  return file;
}

// The two 3-byte colours, and nothing else of the file, read.
DriverFileState DriverFiles::stateOf(HostFile& file) {
  DriverFileState state;
  state.length = file.length();
  if (state.length != kDriverFileSize) return state;
  ColourBytes colours;
  copyTo(colours.primary, file.readAt(kPrimaryOffset, 3));
  copyTo(colours.secondary, file.readAt(kSecondaryOffset, 3));
  state.colours = colours;
  return state;
}

DriverFileState DriverFiles::read(const std::string& path) {
  const std::unique_ptr<HostFile> file = open(path);
  const DriverFileState state = stateOf(*file);
  file->close();
  return state;
}

DriverFileState DriverFiles::write(const std::string& path, const ColourBytes& colours, bool dryRun) {
  const std::unique_ptr<HostFile> file = open(path);
  const DriverFileState before = stateOf(*file);
  if (before.colours && !dryRun) {
    for (const auto& [offset, colour] : {std::pair{kPrimaryOffset, &colours.primary}, std::pair{kSecondaryOffset, &colours.secondary}})
      if (file->writeAt(offset, stored(*colour)) < colour->size()) throw ServiceFailure(kDiskFull, Operation::kPutByte);
  }
  file->close();
  return before;
}

PathKind DriverFiles::kindOf(const std::string& path) {
  const std::optional<HostEntry> entry = host_.lookAt(path);
  if (!entry) return PathKind::kMissing;
  if (entry->directory) return PathKind::kFolder;
  return entry->readOnly ? PathKind::kReadOnly : PathKind::kWritable;
}

}  // namespace kromatik
