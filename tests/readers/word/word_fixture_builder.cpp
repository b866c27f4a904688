/*
 * Writes the byte structures of native Word files that the reader tests assemble: a zero-filled
 * stream with FIB fields at fixed offsets, piece-table (Clx) entries, Word 6 and Word 97 property
 * pages, bin tables and a font table. All multi-byte values go little-endian through the
 * testsupport helpers. Offsets inside pages and tables are computed from the number of runs or
 * entries, so callers give only bounds, fcs and property bytes. operator+ joins the parts into one
 * table stream, in the order the tests then point the FIB at.
 */
#include "tests/readers/word/word_fixture_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/compound_file_writer.h"

namespace wordtest {

using testsupport::PutU16le;
using testsupport::PutU32le;

// Bytes not written stay zero, so other FIB fields read as 0; tests patch further fields (such as
// the language at offset 6) with PutU16le or PutU32le afterwards.
Bytes WordStream(const FibFields& f, std::size_t size) {
  Bytes s(std::max<std::size_t>(size, 1024), 0);
  PutU16le(s, 0x00, f.wIdent);
  PutU16le(s, 0x02, f.nFib);
  PutU16le(s, 0x04, f.nProduct);
  PutU16le(s, 0x0A, f.flags);
  PutU32le(s, 0x18, f.fcMin);
  PutU32le(s, 0x1C, f.fcMac);
  PutU32le(s, 0x1A2, f.fcClx);
  PutU32le(s, 0x1A6, f.lcbClx);
  return s;
}

void Place(Bytes& stream, std::size_t at, const Bytes& text) {
  // resize zero-fills any gap between the old end and at, so text may be placed past the end of a
  // 1024-byte stream.
  if (stream.size() < at + text.size()) stream.resize(at + text.size());
  std::copy(text.begin(), text.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes Utf16le(std::u16string_view text) {
  Bytes out;
  for (const char16_t u : text) testsupport::AppendU16le(out, u);
  return out;
}

Bytes Raw(std::string_view text) { return {text.begin(), text.end()}; }

Bytes PieceList(const std::vector<Piece>& pieces) {
  Bytes body;
  std::uint32_t cp = 0;
  testsupport::AppendU32le(body, cp);
  // cp holds the running character count, so pieces of 4 and 5 characters give the cp list 0, 4,
  // 9: always one entry more than there are pieces.
  for (const Piece& p : pieces) testsupport::AppendU32le(body, cp += p.chars);
  for (const Piece& p : pieces) {
    // Each descriptor takes 8 bytes: a zero 16-bit word, the fc, another zero word; a one-piece
    // list is 1 + 4 + 8 + 8 = 21 bytes in all.
    testsupport::AppendU16le(body, 0);
    testsupport::AppendU32le(body, p.fc);
    testsupport::AppendU16le(body, 0);
  }
  Bytes entry{0x02};
  testsupport::AppendU32le(entry, static_cast<std::uint32_t>(body.size()));
  return entry + body;
}

Bytes PropertyEntry(std::uint16_t cb) {
  Bytes entry{0x01};
  testsupport::AppendU16le(entry, cb);
  entry.resize(entry.size() + cb, 0xFF);  // would be an unknown entry if walked
  return entry;
}

Bytes Word6PapxPage(const std::vector<std::uint32_t>& bounds, const std::vector<Bytes>& properties) {
  constexpr std::size_t kBxBytes = 7;  // the properties' word offset, then a 6-byte height
  Bytes page(512, 0);
  const std::size_t runs = properties.size();
  for (std::size_t i = 0; i <= runs; ++i) PutU32le(page, 4 * i, bounds.at(i));
  page[511] = static_cast<std::uint8_t>(runs);
  // Properties start after the runs + 1 bounds and the 7-byte BX entries; with 2 runs that is 12 +
  // 14 = 26.
  std::size_t free = 4 * (runs + 1) + kBxBytes * runs;
  for (std::size_t i = 0; i < runs; ++i) {
    // An empty property leaves its BX offset at 0, which the header describes as the default
    // properties.
    if (properties[i].empty()) continue;
    // Rounds up to an even offset, because the BX stores a word offset (free / 2).
    free += free % 2;
    const std::size_t words = (properties[i].size() + 1) / 2;
    // Byte 511 holds the run count, so the last property byte may be at most 510.
    if (free + 1 + 2 * words > 511) throw std::length_error("Word6PapxPage: properties do not fit");
    page[4 * (runs + 1) + kBxBytes * i] = static_cast<std::uint8_t>(free / 2);
    // The count byte gives the length in words: 4 bytes give 2 words, written at 26, with the
    // bytes at 27..30, and free moves on to 31 and then 32.
    page[free] = static_cast<std::uint8_t>(words);
    std::copy(properties[i].begin(), properties[i].end(), page.begin() + static_cast<std::ptrdiff_t>(free + 1));
    free += 1 + 2 * words;
  }
  return page;
}

Bytes Word6BinTable(const std::vector<std::uint32_t>& fcs, const std::vector<std::uint16_t>& pages) {
  Bytes plc;
  for (const std::uint32_t fc : fcs) testsupport::AppendU32le(plc, fc);
  for (const std::uint16_t pn : pages) testsupport::AppendU16le(plc, pn);
  return plc;
}

Bytes ChpxPage(const std::vector<std::uint32_t>& bounds, const std::vector<Bytes>& properties) {
  Bytes page(512, 0);
  const std::size_t runs = properties.size();
  for (std::size_t i = 0; i <= runs; ++i) PutU32le(page, 4 * i, bounds.at(i));
  page[511] = static_cast<std::uint8_t>(runs);
  // Properties from the end of the page backwards, each on a word boundary.
  std::size_t free = 510;
  for (std::size_t i = 0; i < runs; ++i) {
    if (properties[i].empty()) continue;
    // Puts the count byte below the previous block, rounded down to even: a 3-byte property with
    // free at 510 gives at = 506, with its bytes at 507..509.
    const std::size_t at = (free - 1 - properties[i].size()) & ~std::size_t{1};
    // The block must stay above the bounds and the one-byte offsets of the runs.
    if (at < 4 * (runs + 1) + runs) throw std::length_error("ChpxPage: properties do not fit");
    page[4 * (runs + 1) + i] = static_cast<std::uint8_t>(at / 2);
    page[at] = static_cast<std::uint8_t>(properties[i].size());
    std::copy(properties[i].begin(), properties[i].end(), page.begin() + static_cast<std::ptrdiff_t>(at + 1));
    free = at;
  }
  return page;
}

Bytes BinTable(const std::vector<std::uint32_t>& fcs, const std::vector<std::uint32_t>& pages) {
  Bytes plc;
  for (const std::uint32_t fc : fcs) testsupport::AppendU32le(plc, fc);
  for (const std::uint32_t pn : pages) testsupport::AppendU32le(plc, pn);
  return plc;
}

Bytes FontTable(const std::vector<std::u16string>& names) {
  Bytes sttb;
  // The table opens with the name count, then a zero 16-bit word.
  testsupport::AppendU16le(sttb, static_cast<std::uint16_t>(names.size()));
  testsupport::AppendU16le(sttb, 0);
  for (const std::u16string& name : names) {
    Bytes ffn(39, 0);  // family, weight, charset, panose, signature
    for (const char16_t c : name) testsupport::AppendU16le(ffn, c);
    testsupport::AppendU16le(ffn, 0);
    // The length byte counts the 39 fixed bytes plus the UTF-16 name and its terminator: "Arial"
    // gives 39 + 12 = 51.
    sttb.push_back(static_cast<std::uint8_t>(ffn.size()));
    sttb.insert(sttb.end(), ffn.begin(), ffn.end());
  }
  return sttb;
}

// a is taken by value, so the result is a new buffer; chains such as clx + bin + fonts build a
// table stream left to right.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace wordtest
