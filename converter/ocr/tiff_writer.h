// One-page TIFF files for the engine: the CCITT fax data of a PDF image behind
// a TIFF header, and each page of a multi-page TIFF as a file of its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scrivo::ocr {

enum TiffType : std::uint16_t { kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };
std::uint32_t TiffTypeSize(std::uint16_t type);  // 0 for types it does not know

struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = kTiffLong;
  std::uint32_t count = 1;
  std::vector<std::uint8_t> value;  // count values in the file's byte order
};

// A SHORT or LONG entry of one value, little-endian.
TiffEntry TiffValue(std::uint16_t tag, std::uint16_t type, std::uint32_t value);

// A TIFF of one page in the given byte order: `entries` (any order; their
// values already in that order) and the strips or tiles `chunks`, whose
// offsets and byte counts go under `offsetsTag` (273 strips, 324 tiles) and
// `countsTag` (279, 325).
std::vector<std::uint8_t> WriteTiffPage(bool bigEndian, std::vector<TiffEntry> entries,
                                        const std::vector<std::span<const std::uint8_t>>& chunks,
                                        std::uint16_t offsetsTag = 273, std::uint16_t countsTag = 279);

// CCITT fax data as a one-strip TIFF: `k` as the PDF filter gives it (< 0
// Group 4, 0 Group 3 one-dimensional, > 0 Group 3 two-dimensional);
// `inverted` when its 1 bits are the white ones.
std::vector<std::uint8_t> WrapFaxData(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                      int k, bool inverted);

}  // namespace scrivo::ocr
