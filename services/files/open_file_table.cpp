/*
 * Keeps the open records in a map keyed by file number, so closeAll goes through them in ascending
 * order of number.
 */
#include "services/files/open_file_table.h"

#include <utility>

namespace kromatik {

OpenFileRecord* OpenFileTable::find(int number) {
  auto it = records_.find(number);
  return it == records_.end() ? nullptr : &it->second;
}

void OpenFileTable::add(OpenFileRecord record) {
  const int number = record.number;
  // A record already held under this number is replaced, and its old handle destroyed.
  records_[number] = std::move(record);
}

void OpenFileTable::closeAll(const std::function<void(const ServiceFailure&)>& onFailure) {
  while (!records_.empty()) {
    auto node = records_.extract(records_.begin());
    try {
      node.mapped().handle->close();
    } catch (const ServiceFailure& failure) {
      if (!onFailure) throw;
      onFailure(failure);
    }
  }
}

}  // namespace kromatik
