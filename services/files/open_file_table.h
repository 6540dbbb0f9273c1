// The files the program has open, by file number 1 to 255. The table owns
// its records: the file service adds them, closeAll destroys them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/host_files.h"
#include "core/service_failure.h"

namespace kromatik {

struct OpenFileRecord {
  // Binary is the only mode files are opened in; putByte still checks it.
  enum class Mode : std::uint8_t { kBinary };
  std::uint8_t number = 0;
  std::unique_ptr<HostFile> handle;
  Mode mode = Mode::kBinary;
  std::int64_t position = 0;
  std::string resolvedPath;
};

class OpenFileTable {
 public:
  OpenFileRecord* find(int number);
  void add(OpenFileRecord record);
  bool empty() const { return records_.empty(); }

  // Closes every file. A close that fails drops its record first; without a
  // handler the failure is raised, with one the handler gets it and the
  // closing goes on with the remaining files.
  void closeAll(const std::function<void(const ServiceFailure&)>& onFailure = {});

 private:
  std::map<int, OpenFileRecord> records_;
};

}  // namespace kromatik
