/*
 * Decodes workbook strings to UTF-8. AppendChars converts one contiguous run. ContinuedData walks
 * a record's data and its CONTINUE records as a list of segments, with an index and an offset.
 * Integers are read only within the current segment; Skip and ReadChars cross boundaries.
 * ReadChars takes each continued piece's width from that piece's flag byte and converts the
 * gathered pieces in one go.
 */
#include "converter/readers/excel/biff_text.h"

#include <algorithm>

#include "platform/unicode/utf8.h"

namespace scrivo::excel {

void AppendChars(std::string& out, platform::ByteSpan bytes, bool utf16, EightBit eightBit) {
  if (!utf16) {
    AppendEightBitAsUtf8(out, bytes, eightBit);
    return;
  }
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Little-endian: bytes 0x41 0x00 give unit 0x0041.
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  platform::unicode::AppendUtf16AsUtf8(out, units);
}

// Bytes left in the current segment, or 0 once the index is past the last one.
std::size_t ContinuedData::Left() const {
  return segment_ < segments_.size() ? segments_[segment_].size() - pos_ : 0;
}

// At the last segment the index is parked at the end, so Left becomes 0 and every later read
// fails.
bool ContinuedData::NextSegment() {
  if (segment_ + 1 >= segments_.size()) {
    segment_ = segments_.size();
    pos_ = 0;
    return false;
  }
  ++segment_;
  pos_ = 0;
  return true;
}

// Loops because a CONTINUE record can be empty; several may need passing.
bool ContinuedData::EnsureData() {
  while (segment_ < segments_.size() && Left() == 0) {
    if (!NextSegment()) return false;
  }
  return segment_ < segments_.size();
}

std::optional<std::uint8_t> ContinuedData::U8() {
  if (Left() < 1) return std::nullopt;
  return segments_[segment_][pos_++];
}

std::optional<std::uint16_t> ContinuedData::U16() {
  if (Left() < 2) return std::nullopt;
  const auto v = platform::U16le(segments_[segment_], pos_);
  pos_ += 2;
  return v;
}

std::optional<std::uint32_t> ContinuedData::U32() {
  if (Left() < 4) return std::nullopt;
  const auto v = platform::U32le(segments_[segment_], pos_);
  pos_ += 4;
  return v;
}

bool ContinuedData::Skip(std::uint64_t n) {
  while (n > 0) {
    if (!EnsureData()) return false;
    // The minimum is taken in 64 bits before narrowing, so a large n cannot be cut short by the
    // cast.
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, Left()));
    pos_ += step;
    n -= step;
  }
  return true;
}

bool ContinuedData::ReadChars(std::size_t count, bool utf16, EightBit eightBit, std::string& out) {
  const std::size_t firstWidth = utf16 ? 2 : 1;
  // Fast path when the whole string fits in this segment. For example, 10 UTF-16 characters need
  // Left() of at least 20.
  if (segment_ < segments_.size() && count <= Left() / firstWidth) {  // all in this record
    AppendChars(out, segments_[segment_].subspan(pos_, count * firstWidth), utf16, eightBit);
    pos_ += count * firstWidth;
    return true;
  }
  // The pieces are gathered first: a surrogate pair or a double-byte
  // character may be split by a CONTINUE boundary.
  std::u16string units;
  // 8-bit pieces other than Latin-1 are gathered as raw bytes so a Shift_JIS lead and trail byte
  // split by a boundary convert together. Latin-1 bytes go straight into units as code points.
  std::string bytes;
  const auto flush = [&] {
    if (!units.empty()) platform::unicode::AppendUtf16AsUtf8(out, units);
    if (!bytes.empty()) {
      AppendEightBitAsUtf8(
          out,
          platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
          eightBit);
    }
  };
  while (true) {
    const std::size_t width = utf16 ? 2 : 1;
    // Left()/width rounds down, so an odd byte at the end of a UTF-16 segment is not taken as part
    // of a character.
    const std::size_t take = std::min(count, Left() / width);
    if (take > 0) {
      const platform::ByteSpan piece = segments_[segment_].subspan(pos_, take * width);
      if (utf16) {
        for (std::size_t i = 0; i + 1 < piece.size(); i += 2)
          units.push_back(static_cast<char16_t>(piece[i] | (piece[i + 1] << 8)));
      } else if (eightBit == EightBit::kLatin1) {
        units.append(piece.begin(), piece.end());
      } else {
        bytes.append(piece.begin(), piece.end());
      }
      pos_ += take * width;
      count -= take;
    }
    if (count == 0) break;
    // The characters go on in the next CONTINUE, after a fresh flag byte.
    if (!NextSegment()) {
      flush();
      return false;
    }
    // The flag byte is the first byte of the new segment and is read before any characters.
    const auto flags = U8();
    if (!flags) {
      flush();
      return false;
    }
    // Only bit 0 is used; the width can change from piece to piece.
    utf16 = (*flags & 1) != 0;
  }
  flush();
  return true;
}

}  // namespace scrivo::excel
