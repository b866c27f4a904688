#include "converter/readers/word/word_table_rows.h"

#include <algorithm>
#include <array>
#include <optional>

#include "converter/readers/word/word_sprms.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

using platform::ByteSpan;

constexpr std::size_t kFkpBytes = 512;
constexpr std::uint16_t kSprmRowEnd = 0x2417;       // sprmPFTtp
constexpr std::uint16_t kSprmInnerRowEnd = 0x244C;  // sprmPFInnerTtp

// True when the properties (an istd, then sprms) mark a row end.
bool EndsRow97(ByteSpan grpprl) {
  std::size_t at = 2;  // past the style index
  while (at + 2 <= grpprl.size()) {
    const std::uint16_t sprm = *platform::U16le(grpprl, at);
    at += 2;
    if ((sprm == kSprmRowEnd || sprm == kSprmInnerRowEnd) && at < grpprl.size()) {
      if (grpprl[at] != 0) return true;
    }
    const auto operand = SprmOperandBytes(sprm, grpprl, at);
    if (!operand) return false;
    at += *operand;
  }
  return false;
}

// Word 6 sprms have one-byte codes and sizes that the code alone does not
// tell; these are the paragraph and table sprms a paragraph's properties may
// hold. Any other code ends the walk, as its size is unknown.
constexpr std::uint8_t kSprm6RowEnd = 25;  // sprmPFTtp
constexpr std::int8_t kUnknown = 0;
constexpr std::int8_t kCounted = -1;  // a count byte, then that many bytes

constexpr std::array<std::int8_t, 256> Word6OperandSizes() {
  std::array<std::int8_t, 256> size{};
  const auto set = [&size](int first, int last, std::int8_t bytes) {
    for (int code = first; code <= last; ++code) size[static_cast<std::size_t>(code)] = bytes;
  };
  set(2, 2, 1);      // style
  set(3, 3, kCounted);
  set(4, 11, 1);     // level, alignment, keep flags, page break, border codes
  set(12, 12, kCounted);  // list numbering
  set(13, 14, 1);
  set(15, 15, kCounted);  // tab changes
  set(16, 19, 2);    // indents
  set(20, 20, 4);    // line spacing
  set(21, 22, 2);    // space before and after
  set(23, 23, kCounted);  // tab changes
  set(24, 25, 1);    // in table, row end
  set(26, 28, 2);    // frame position and width
  set(29, 29, 1);
  set(30, 36, 2);    // old-style borders, frame distance
  set(37, 37, 1);
  set(38, 43, 2);    // borders
  set(44, 44, 1);
  set(45, 49, 2);    // frame height, drop cap, shading, frame distances
  set(50, 51, 1);    // locked, widow control
  set(182, 184, 2);  // row alignment, left edge, cell gap
  set(185, 186, 1);  // row cannot split, header row
  set(187, 187, 12); // table borders
  set(189, 189, 2);  // row height
  return size;
}
constexpr std::array<std::int8_t, 256> kWord6OperandSizes = Word6OperandSizes();

bool EndsRow6(ByteSpan grpprl) {
  std::size_t at = 2;  // past the style index
  while (at < grpprl.size()) {
    const std::uint8_t sprm = grpprl[at++];
    if (sprm == kSprm6RowEnd && at < grpprl.size() && grpprl[at] != 0) return true;
    const std::int8_t size = kWord6OperandSizes[sprm];
    if (size == kUnknown) return false;
    if (size == kCounted) {
      // Tab changes counted as 255 have a size of their own making.
      if (at >= grpprl.size() || grpprl[at] == 255) return false;
      at += std::size_t{1} + grpprl[at];
    } else {
      at += static_cast<std::size_t>(size);
    }
  }
  return false;
}

// How one version lays out its bin table and FKP pages.
struct Layout {
  std::size_t pnBytes;    // a page number in the bin table
  std::uint32_t pnMask;   // the bits of it that number the page
  std::size_t bxBytes;    // a paragraph entry after the fcs of a page
  bool countsOwnByte;     // a properties size of 2 * cb - 1 (and cb 0: the next byte)
  bool (*endsRow)(ByteSpan grpprl);
};

constexpr Layout kWord97{4, 0x3FFFFF, 13, true, EndsRow97};
constexpr Layout kWord6{2, 0xFFFF, 7, false, EndsRow6};

// Appends the row ends of one PapxFkp page.
void ReadPage(ByteSpan page, const Layout& layout, std::vector<std::uint32_t>& ends) {
  const std::size_t runs = page[kFkpBytes - 1];
  const std::size_t bxAt = 4 * (runs + 1);
  if (bxAt + runs * layout.bxBytes > kFkpBytes - 1) return;
  const ByteSpan body = page.first(kFkpBytes - 1);
  for (std::size_t i = 0; i < runs; ++i) {
    const std::size_t papxAt = 2 * std::size_t{page[bxAt + i * layout.bxBytes]};
    if (papxAt == 0 || papxAt >= body.size()) continue;  // default properties
    std::size_t size = 2 * std::size_t{page[papxAt]};
    std::size_t grpprlAt = papxAt + 1;
    if (layout.countsOwnByte) {
      if (size == 0) {
        if (papxAt + 1 >= body.size()) continue;
        size = 2 * std::size_t{page[papxAt + 1]};
        ++grpprlAt;
      } else {
        --size;
      }
    }
    const auto grpprl = platform::Slice(body, grpprlAt, size);
    if (grpprl && layout.endsRow(*grpprl)) ends.push_back(*platform::U32le(page, 4 * (i + 1)));
  }
}

std::vector<std::uint32_t> ReadBinTable(ByteSpan stream, std::optional<ByteSpan> plc, const Layout& layout) {
  std::vector<std::uint32_t> ends;
  if (!plc || plc->size() < 4) return ends;
  const std::size_t pages = (plc->size() - 4) / (4 + layout.pnBytes);
  // Each page is read once, so that a list naming one page over and over
  // costs no more than the stream holds.
  std::vector<bool> seen(stream.size() / kFkpBytes + 1);
  for (std::size_t i = 0; i < pages; ++i) {
    const std::size_t pnAt = 4 * (pages + 1) + layout.pnBytes * i;
    const std::uint32_t pn =
        (layout.pnBytes == 4 ? *platform::U32le(*plc, pnAt) : *platform::U16le(*plc, pnAt)) & layout.pnMask;
    const auto page = platform::Slice(stream, std::size_t{pn} * kFkpBytes, kFkpBytes);
    if (!page || seen[pn]) continue;
    seen[pn] = true;
    ReadPage(*page, layout, ends);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  return ends;
}

}  // namespace

std::vector<std::uint32_t> RowEndPositions(ByteSpan stream, ByteSpan table, std::uint32_t fcPlcfBtePapx,
                                           std::uint32_t lcbPlcfBtePapx) {
  return ReadBinTable(stream, platform::Slice(table, fcPlcfBtePapx, lcbPlcfBtePapx), kWord97);
}

std::vector<std::uint32_t> Word6RowEndPositions(ByteSpan stream, std::uint32_t fcPlcfBtePapx,
                                                std::uint32_t lcbPlcfBtePapx) {
  return ReadBinTable(stream, platform::Slice(stream, fcPlcfBtePapx, lcbPlcfBtePapx), kWord6);
}

}  // namespace scrivo::word
