// Builds small native Word streams for tests: a file information block with
// the fields the reader looks at, text at fcMin, piece tables (Clx) with any
// mix of entries, the paragraph property pages of Word 6, and the character
// property pages and font table of Word 97.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wordtest {

using Bytes = std::vector<std::uint8_t>;

struct FibFields {
  std::uint16_t wIdent = 0xA5EC;
  std::uint16_t nFib = 193;
  std::uint16_t nProduct = 0;
  std::uint16_t flags = 0;
  std::uint32_t fcMin = 0x400;
  std::uint32_t fcMac = 0x400;
  std::uint32_t fcClx = 0;
  std::uint32_t lcbClx = 0;
};

// A stream of `size` bytes (at least 1024) with the FIB written into it.
Bytes WordStream(const FibFields& fib, std::size_t size = 1024);
// Writes `text` at `at`, growing the stream when needed.
void Place(Bytes& stream, std::size_t at, const Bytes& text);

Bytes Utf16le(std::u16string_view text);
Bytes Raw(std::string_view text);

struct Piece {
  std::uint32_t chars;  // characters the piece covers
  std::uint32_t fc;     // descriptor fc as stored (bit 30: 8-bit text at fc/2)
};
// A type-2 entry: 0x02, lcb, cp list, descriptors.
Bytes PieceList(const std::vector<Piece>& pieces);
// A type-1 entry with `cb` bytes of property data.
Bytes PropertyEntry(std::uint16_t cb);
Bytes operator+(Bytes a, const Bytes& b);

// A Word 6 paragraph FKP page: run i covers the stream bytes from bounds[i]
// to bounds[i + 1] and has properties[i] (a two-byte istd, then one-byte
// sprms), or the default properties when that is empty.
Bytes Word6PapxPage(const std::vector<std::uint32_t>& bounds, const std::vector<Bytes>& properties);
// A Word 6 bin table: the fcs, then one 16-bit page number per page.
Bytes Word6BinTable(const std::vector<std::uint32_t>& fcs, const std::vector<std::uint16_t>& pages);

// A Word 97 character FKP page: run i covers the stream bytes from bounds[i]
// to bounds[i + 1] and has the sprms properties[i], or none when empty.
Bytes ChpxPage(const std::vector<std::uint32_t>& bounds, const std::vector<Bytes>& properties);
// A Word 97 bin table: the fcs, then one 32-bit page number per page.
Bytes BinTable(const std::vector<std::uint32_t>& fcs, const std::vector<std::uint32_t>& pages);
// A font table (SttbfFfn) naming the fonts in order.
Bytes FontTable(const std::vector<std::u16string>& names);

}  // namespace wordtest
