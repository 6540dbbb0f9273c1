/*
 * Turns a path into an open driver file and its two colours, for a single look or for a later
 * change. Both read and hold go through open, which reports a missing file or folder as a
 * ServiceFailure, then through stateOf, which hands back the raw bytes beside the decoded state.
 * Those bytes go on to HeldDriverFile, whose write uses them as the base of the new run and as the
 * copy to restore.
 */
#include "services/files/driver_files.h"

#include "core/service_failure.h"

#include <algorithm>

namespace kromatik {

namespace {

constexpr std::size_t kColourRun = 7;  // bytes 72 to 78: primary, the byte between, secondary

void copyTo(std::array<std::uint8_t, 3>& colour, const std::string& bytes, std::size_t from) {
  for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<std::uint8_t>(bytes[from + i]);
}

}  // namespace

std::unique_ptr<HostFile> DriverFiles::open(const std::string& path, FileAccess access) {
  OpenOutcome outcome = OpenOutcome::kOpened;
  std::unique_ptr<HostFile> file =
      access == FileAccess::kReadWrite ? host_.open(path, outcome) : host_.openToRead(path, outcome);
  if (outcome == OpenOutcome::kNoFile) {
    // Nothing there: the file, or already a folder on its way.
    const std::size_t slash = path.find_last_of("/\\");
    // For "a/b" the folder "a" is looked at; a bare name, or one directly under a leading slash,
    // counts as a missing file.
    const bool folderMissing = slash != std::string::npos && slash > 0 && !host_.lookAt(path.substr(0, slash));
    throw ServiceFailure(folderMissing ? kPathNotFound : kFileNotFound, Operation::kOpenBinary);
  }
  if (outcome == OpenOutcome::kNoDirectory) throw ServiceFailure(kPathNotFound, Operation::kOpenBinary);
  return file;
}

// The two 3-byte colours, and nothing else of the file, read in one.
DriverFileState DriverFiles::stateOf(HostFile& file, std::string& colourRun) {
  DriverFileState state;
  state.length = file.length();
  state.identity = file.identity();
  // Any other length is no error here: the colours stay unset and colourRun empty, for the caller
  // to check.
  if (state.length != kDriverFileSize) return state;
  colourRun = file.readAt(kPrimaryOffset, kColourRun);
  if (colourRun.size() < kColourRun) return state;  // shortened meanwhile: no colours to speak of
  ColourBytes colours;
  copyTo(colours.primary, colourRun, 0);
  // 76 - 72 = 4, so the secondary colour is characters 4 to 6 of the run and character 3 belongs
  // to neither.
  copyTo(colours.secondary, colourRun, kSecondaryOffset - kPrimaryOffset);
  state.colours = colours;
  return state;
}

DriverFileState DriverFiles::read(const std::string& path) {
  const std::unique_ptr<HostFile> file = open(path, FileAccess::kRead);
  std::string colourRun;
  const DriverFileState state = stateOf(*file, colourRun);
  file->close();
  return state;
}

std::unique_ptr<HeldDriverFile> DriverFiles::hold(const std::string& path) {
  std::unique_ptr<HostFile> file = open(path, FileAccess::kReadWrite);
  std::string run;
  DriverFileState state = stateOf(*file, run);
  return std::make_unique<HeldDriverFile>(std::move(file), std::move(state), std::move(run));
}

// Needs a state with colours: only then does run_ hold the full seven bytes that the copies below
// index into.
void HeldDriverFile::write(const ColourBytes& colours) {
  std::string run = run_;
  std::copy(colours.primary.begin(), colours.primary.end(), run.begin());
  std::copy(colours.secondary.begin(), colours.secondary.end(),
            run.begin() + (DriverFiles::kSecondaryOffset - DriverFiles::kPrimaryOffset));
  const auto putBack = [&] {
    try {
      file_->writeAt(DriverFiles::kPrimaryOffset, run_);
    } catch (const ServiceFailure&) {
      // The failure that led here is the one to report.
    }
  };
  std::size_t stored = 0;
  try {
    stored = file_->writeAt(DriverFiles::kPrimaryOffset, run);
  } catch (const ServiceFailure&) {
    putBack();  // whatever the error, some of the bytes may be in
    throw;
  }
  // A stop after 5 of 7 bytes would leave the new primary beside a mostly old secondary.
  if (stored < run.size()) {
    putBack();
    throw ServiceFailure(kDiskFull, Operation::kPutByte);
  }
  // Replaced only after a full write, so a later write that fails restores these colours, not the
  // first ones.
  run_ = std::move(run);
}

void HeldDriverFile::close() { file_->close(); }

PathKind DriverFiles::kindOf(const std::string& path) {
  const std::optional<HostEntry> entry = host_.lookAt(path);
  if (!entry) return PathKind::kMissing;
  if (entry->directory) return PathKind::kFolder;
  return entry->readOnly ? PathKind::kReadOnly : PathKind::kWritable;
}

}  // namespace kromatik
