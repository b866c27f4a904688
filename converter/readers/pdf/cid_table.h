// Adobe-Japan1 CIDs of Japanese fonts to Shift_JIS codes, for Identity fonts
// that carry no ToUnicode map.
#pragma once

#include <cstdint>
#include <span>

namespace scrivo::pdf {

inline constexpr std::uint32_t kCidTableSize = 9000;
inline constexpr std::uint16_t kUnmappedCid = 0x81A0;  // white square

struct CidRange {
  std::uint16_t firstCode;  // Shift_JIS code of the first CID
  std::uint16_t firstCid;
  std::uint16_t count;
};

// The ranges in the order they apply; a later range overrides an earlier one.
std::span<const CidRange> CidRanges();
// Shift_JIS code of CID c (c < kCidTableSize); kUnmappedCid for CIDs no range covers.
std::uint16_t CidToShiftJis(std::uint32_t cid);

}  // namespace scrivo::pdf
