// The TSV format: tab-separated fields, each with the usual escapes (\t,
// \n, \r, \\, and \xHH for any other control byte and for a byte that is
// no part of a UTF-8 character, and for U+FEFF, which at a log's start
// would be taken for its byte-order mark), so a field never holds a raw
// tab or line end. --apply's row is FILE, BEFORE, AFTER, "written" or "not
// written" (or a restore's "already as it was"), and the file's identity,
// DEVICE:INODE (older logs have no fifth field, or no fourth); a failed
// file's is FILE, two empty fields and the reason; both are read back here.
#pragma once

#include <string>
#include <string_view>

#include "app/scripts/batch_log.h"

namespace kromatik {

std::string tsvField(std::string_view text);

std::string tsvApplyLine(const ApplyLine& line);
// A failed file's row with fields empty fields between its name and the reason.
std::string tsvFailureLine(std::string_view file, int empty, std::string_view reason);
// The name lies in the line, or in name where the line escapes it;
// firstTab is where the line's first tab stands.
LogLine readTsvApplyLine(std::string_view line, std::size_t firstTab, std::string& name);

}  // namespace kromatik
