// The JSON format: one array of objects. --apply's object is
//   {"file": NAME, "before": "#RRGGBB/#RRGGBB", "after": ..., "written": true}
// with "file_hex", the name's exact bytes, beside a name that is not
// UTF-8; a failed file's is {"file": NAME, "error": REASON}. Read back
// here with a JSON parser, in any layout and key order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/scripts/batch_log.h"

namespace kromatik {

// "file": NAME, and "file_hex" where the name is not UTF-8.
std::string jsonFileFields(std::string_view file);

std::string jsonApplyObject(const ApplyLine& line);

struct JsonLogReading {
  LogReading reading;
  std::size_t objects = 0;  // the array's objects read whole, understood or not
  bool whole = false;       // the document is JSON to its end
};
JsonLogReading readJsonApplyLog(std::string_view log);

}  // namespace kromatik
