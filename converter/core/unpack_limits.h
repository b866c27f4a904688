// The zip layer's rules for what a container may unpack, for every kind of
// container (archives, mail, embedded objects): a member stops when the
// bytes it would take are beyond the budget its top-level document has left
// (ConvertOptions::unpackBudget), or when the container unpacks to more than
// platform::zip::kMaxInflateRatio times its own size once past
// platform::zip::kInflateRatioFloor: the bound every inflate keeps.
#pragma once

#include <cstdint>

#include "platform/zip/inflate.h"

namespace scrivo {

inline bool BeyondUnpackRatio(std::uint64_t unpacked, std::uint64_t packed) {
  return platform::zip::InflatesTooFar(unpacked, packed);
}

}  // namespace scrivo
