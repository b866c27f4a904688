#include "converter/readers/word/word_table_rows.h"

#include <algorithm>
#include <optional>

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

using platform::ByteSpan;

constexpr std::size_t kFkpBytes = 512;
constexpr std::size_t kBxPapBytes = 13;
constexpr std::uint16_t kSprmRowEnd = 0x2417;       // sprmPFTtp
constexpr std::uint16_t kSprmInnerRowEnd = 0x244C;  // sprmPFInnerTtp
constexpr std::uint16_t kSprmTableDefinition = 0xD608;
constexpr std::uint16_t kSprmOldTableDefinition = 0xD606;
constexpr std::uint16_t kSprmChangeTabs = 0xC615;

// The bytes of one sprm's operand after its two-byte code, or nullopt when
// its size cannot be told.
std::optional<std::size_t> OperandBytes(std::uint16_t sprm, ByteSpan prls, std::size_t at) {
  switch (sprm >> 13) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 4:
    case 5:
      return 2;
    case 3:
      return 4;
    case 7:
      return 3;
    default:
      break;
  }
  if (sprm == kSprmTableDefinition || sprm == kSprmOldTableDefinition) {
    const auto cb = platform::U16le(prls, at);
    if (!cb || *cb == 0) return std::nullopt;
    return std::size_t{2} + *cb - 1;
  }
  if (at >= prls.size()) return std::nullopt;
  const std::uint8_t cb = prls[at];
  if (sprm == kSprmChangeTabs && cb == 255) return std::nullopt;
  return std::size_t{1} + cb;
}

// True when the properties (an istd, then sprms) mark a row end.
bool EndsRow(ByteSpan grpprl) {
  std::size_t at = 2;  // past the style index
  while (at + 2 <= grpprl.size()) {
    const std::uint16_t sprm = *platform::U16le(grpprl, at);
    at += 2;
    if ((sprm == kSprmRowEnd || sprm == kSprmInnerRowEnd) && at < grpprl.size()) {
      if (grpprl[at] != 0) return true;
    }
    const auto operand = OperandBytes(sprm, grpprl, at);
    if (!operand) return false;
    at += *operand;
  }
  return false;
}

// Appends the row ends of one PapxFkp page.
void ReadPage(ByteSpan page, std::vector<std::uint32_t>& ends) {
  const std::size_t runs = page[kFkpBytes - 1];
  const std::size_t bxAt = 4 * (runs + 1);
  if (bxAt + runs * kBxPapBytes > kFkpBytes - 1) return;
  for (std::size_t i = 0; i < runs; ++i) {
    const std::size_t papxAt = 2 * std::size_t{page[bxAt + i * kBxPapBytes]};
    if (papxAt == 0 || papxAt >= kFkpBytes - 1) continue;  // default properties
    std::size_t size = 2 * std::size_t{page[papxAt]};
    std::size_t grpprlAt = papxAt + 1;
    if (size == 0) {
      size = 2 * std::size_t{page[papxAt + 1]};
      ++grpprlAt;
    } else {
      --size;
    }
    const auto grpprl = platform::Slice(page.first(kFkpBytes - 1), grpprlAt, size);
    if (grpprl && EndsRow(*grpprl)) ends.push_back(*platform::U32le(page, 4 * (i + 1)));
  }
}

}  // namespace

std::vector<std::uint32_t> RowEndPositions(ByteSpan stream, ByteSpan table, std::uint32_t fcPlcfBtePapx,
                                           std::uint32_t lcbPlcfBtePapx) {
  std::vector<std::uint32_t> ends;
  const auto plc = platform::Slice(table, fcPlcfBtePapx, lcbPlcfBtePapx);
  if (!plc || plc->size() < 4) return ends;
  const std::size_t pages = (plc->size() - 4) / 8;
  // Each page is read once, so that a list naming one page over and over
  // costs no more than the stream holds.
  std::vector<bool> seen(stream.size() / kFkpBytes + 1);
  for (std::size_t i = 0; i < pages; ++i) {
    const std::uint32_t pn = *platform::U32le(*plc, 4 * (pages + 1) + 4 * i) & 0x3FFFFF;
    const auto page = platform::Slice(stream, std::size_t{pn} * kFkpBytes, kFkpBytes);
    if (!page || seen[pn]) continue;
    seen[pn] = true;
    ReadPage(*page, ends);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  return ends;
}

}  // namespace scrivo::word
