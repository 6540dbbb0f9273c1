// Arbitrary names through resolveName: every result is a valid resolved path,
// every failure one of its codes.
#include <cstdlib>

#include "services/files/resolve_name.h"
#include "core/service_failure.h"
#include "tests/fake_drives.h"

namespace {

// Checks one path part for the 8.3 form. An empty part passes only in last place, so an empty part
// in the middle of a path ends the run.
bool validComponent(const std::string& part, bool last) {
  if (part.empty()) return last;
  const std::size_t dot = part.find('.');
  const std::size_t base = dot == std::string::npos ? part.size() : dot;
  // For README.TXT the dot is at 6, so the stem has 6 characters and the extension 10 - 6 - 1 = 3.
  // A second dot fails, while a trailing dot with nothing after it passes.
  if (base > 8 || (dot != std::string::npos && (part.size() - dot - 1 > 3 || part.find('.', dot + 1) != std::string::npos)))
    return false;
  for (char c : part) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned copy keeps bytes from 0x80 up out of the control-character test, where a signed
    // char would be negative and fail.
    if (u < 0x20 || (c >= 'a' && c <= 'z') || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  const std::string name(reinterpret_cast<const char*>(data), size);
  try {
    const ResolvedName resolved = resolveName(name, FakeDrives());
    const std::string path = resolved.path();
    if (path.size() > ResolvedName::kMaxLength || path[1] != ':' || path[2] != '\\') std::abort();
    // FakeDrives has a directory for C and D only, so a name on another drive has to end in a
    // failure, not a result.
    if (resolved.drive != 'C' && resolved.drive != 'D') std::abort();
    for (std::size_t i = 0; i < resolved.components.size(); ++i)
      if (!validComponent(resolved.components[i], i + 1 == resolved.components.size())) std::abort();
  } catch (const ServiceFailure& failure) {
    if (failure.code() != kBadFileName && failure.code() != kDeviceUnavailable) std::abort();
  }
  return 0;
}
