// The zip layer's rules for what a container may unpack, for every kind of
// container (archives, mail, embedded objects): a member stops when the
// bytes it would take are beyond the budget its top-level document has left
// (ConvertOptions::unpackBudget), or when the container unpacks to more than
// ZipArchive::kMaxRatio times its own size once past ZipArchive::kRatioFloor.
#pragma once

#include <cstdint>

#include "platform/zip/zip_archive.h"

namespace scrivo {

inline bool BeyondUnpackRatio(std::uint64_t unpacked, std::uint64_t packed) {
  using platform::zip::ZipArchive;
  return unpacked > ZipArchive::kRatioFloor && unpacked / ZipArchive::kMaxRatio > packed;
}

}  // namespace scrivo
