// What the file service tests share: the code a step failed with, and a
// listing without its free-space figure.
#pragma once

#include <functional>
#include <string>

#include "core/service_failure.h"

namespace kromatik {

inline std::uint16_t failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ServiceFailure& failure) {
    return failure.code();
  }
  return 0;
}

inline std::string withoutFreeFigure(const std::string& listing) {
  const std::size_t end = listing.find(" Bytes free");
  if (end == std::string::npos) return listing;
  const std::size_t start = listing.find_last_not_of("0123456789", end - 1) + 1;
  return listing.substr(0, start) + "N" + listing.substr(end);
}

}  // namespace kromatik
