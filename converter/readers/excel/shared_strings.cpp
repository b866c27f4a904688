/*
 * Keeps shared strings back to back in one block, with a start offset per string, and parses an
 * SST record and its CONTINUE segments into that store. ReadSharedStrings reads each string's
 * header (character count, flags, then an optional run count and extended size), decodes the
 * characters through ContinuedData and skips the formatting bytes. At the first cut-off it stops
 * and names the string.
 */
#include "converter/readers/excel/shared_strings.h"

#include "converter/readers/excel/biff_text.h"

namespace scrivo::excel {
namespace {

constexpr std::uint8_t kUtf16 = 0x01;
constexpr std::uint8_t kExtended = 0x04;
constexpr std::uint8_t kRichText = 0x08;
constexpr std::uint64_t kRunBytes = 4;

}  // namespace

void SharedStrings::Add(std::string_view text) {
  starts_.push_back(block_.size());
  block_.append(text);
}

std::string_view SharedStrings::At(std::size_t index) const {
  if (index >= starts_.size()) return {};
  // The last string ends at the block's end: starts 0 and 3 with a block of 5 bytes give string 1
  // the bytes 3 to 5.
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : block_.size();
  return std::string_view(block_).substr(starts_[index], end - starts_[index]);
}

bool ReadSharedStrings(const std::vector<platform::ByteSpan>& segments, SharedStrings& store,
                       std::string& why) {
  ContinuedData data(segments);
  const auto total = data.U32();  // all references, not needed
  const auto unique = data.U32();
  if (!total || !unique) {
    why = "shared string table too short for its counts";
    return false;
  }
  std::string text;
  // Each string takes at least three bytes, so a count larger than the data
  // ends at the missing CONTINUE below.
  for (std::uint32_t i = 0; i < *unique; ++i) {
    if (!data.EnsureData()) {
      why = "shared string " + std::to_string(i) + " of " + std::to_string(*unique) +
            ": CONTINUE record missing";
      return false;
    }
    const auto chars = data.U16();
    const auto flags = data.U8();
    if (!chars || !flags) {
      why = "shared string " + std::to_string(i) + ": header cut off";
      return false;
    }
    std::uint16_t runs = 0;
    std::uint32_t extended = 0;
    if (*flags & kRichText) {
      const auto v = data.U16();
      if (!v) {
        why = "shared string " + std::to_string(i) + ": run count cut off";
        return false;
      }
      runs = *v;
    }
    if (*flags & kExtended) {
      const auto v = data.U32();
      if (!v) {
        why = "shared string " + std::to_string(i) + ": extended size cut off";
        return false;
      }
      extended = *v;
    }
    text.clear();
    const bool complete = data.ReadChars(*chars, (*flags & kUtf16) != 0, EightBit::kLatin1, text);
    // Stored even when its characters are cut off, so the partial text stays in the store before
    // the failure is reported.
    store.Add(text);
    // Each rich-text run takes 4 bytes: 3 runs and 10 extended bytes skip 22 bytes.
    if (!complete || !data.Skip(runs * kRunBytes + extended)) {
      why = "shared string " + std::to_string(i) + ": characters or formatting cut off";
      return false;
    }
  }
  return true;
}

}  // namespace scrivo::excel
