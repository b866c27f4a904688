#include "converter/readers/excel/biff_text.h"

#include <algorithm>

#include "platform/cp932/cp932.h"

namespace scrivo::excel {

void AppendChars(std::string& out, platform::ByteSpan bytes, bool utf16, EightBit eightBit) {
  if (!utf16 &&
      (eightBit == EightBit::kCodePage ||
       std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; }))) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  std::u16string units;
  if (utf16) {
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
  } else {
    units.assign(bytes.begin(), bytes.end());
  }
  out += platform::cp932::FromUtf16(units);
}

std::size_t ContinuedData::Left() const {
  return segment_ < segments_.size() ? segments_[segment_].size() - pos_ : 0;
}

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
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, Left()));
    pos_ += step;
    n -= step;
  }
  return true;
}

bool ContinuedData::ReadChars(std::size_t count, bool utf16, EightBit eightBit, std::string& out) {
  while (true) {
    const std::size_t width = utf16 ? 2 : 1;
    const std::size_t take = std::min(count, Left() / width);
    if (take > 0) {
      AppendChars(out, segments_[segment_].subspan(pos_, take * width), utf16, eightBit);
      pos_ += take * width;
      count -= take;
    }
    if (count == 0) return true;
    // The characters go on in the next CONTINUE, after a fresh flag byte.
    if (!NextSegment()) return false;
    const auto flags = U8();
    if (!flags) return false;
    utf16 = (*flags & 1) != 0;
  }
}

}  // namespace scrivo::excel
