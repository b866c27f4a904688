// Text as workbooks store it: 8-bit or UTF-16 characters, and strings that
// run on across CONTINUE records, each continued piece starting with a fresh
// flag byte (bit 0: UTF-16). Everything comes out as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/readers/excel/code_pages.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo::excel {

// Appends `bytes` as UTF-8: UTF-16LE units when `utf16` (an odd last byte is
// ignored, a lone surrogate becomes U+FFFD), else 8-bit characters of `eightBit`.
void AppendChars(std::string& out, platform::ByteSpan bytes, bool utf16, EightBit eightBit);

// The data of one record followed by its CONTINUE records, read as one.
class ContinuedData {
 public:
  explicit ContinuedData(std::vector<platform::ByteSpan> segments)
      : segments_(std::move(segments)) {}

  // Moves past a used-up segment (a boundary between two items); false when
  // no data is left at all.
  bool EnsureData();
  // Integers never straddle a boundary; nullopt when the segment ends first.
  std::optional<std::uint8_t> U8();
  std::optional<std::uint16_t> U16();
  std::optional<std::uint32_t> U32();
  // Skips bytes across boundaries; false when the data ends first.
  bool Skip(std::uint64_t n);
  // Appends `count` characters, the first piece in the width `utf16` says,
  // each continued piece after its flag byte. False when the data ends first;
  // the characters read so far are appended anyway.
  bool ReadChars(std::size_t count, bool utf16, EightBit eightBit, std::string& out);

  std::size_t SegmentIndex() const { return segment_; }

 private:
  std::size_t Left() const;
  bool NextSegment();

  std::vector<platform::ByteSpan> segments_;
  std::size_t segment_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace scrivo::excel
