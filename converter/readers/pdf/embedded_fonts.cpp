/*
 * Finds a TrueType font's 'cmap' table through its table directory, ranks the Unicode subtables,
 * and walks the chosen format 4 segments or format 12 groups, recording each glyph's code point
 * with Map. It also scans a Type 1 font's cleartext for "dup code /name" lines. Bytes reads
 * big-endian values and gives 0 past the end, so truncated fonts yield zeros or skipped records,
 * never out-of-range reads.
 */
#include "converter/readers/pdf/embedded_fonts.h"

#include <algorithm>

namespace scrivo::pdf {
namespace {

// Glyph indices are 16-bit.
constexpr std::size_t kMaxGlyphs = 65536;
// Code points a cmap subtable may map in all, against overlapping segments.
constexpr std::size_t kMaxMappings = std::size_t{1} << 18;

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  // Compares n with size - at, so at + n cannot overflow.
  bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::uint32_t U16(std::size_t at) const { return Has(at, 2) ? (std::uint32_t{b_[at]} << 8) | b_[at + 1] : 0; }
  std::uint32_t U32(std::size_t at) const { return Has(at, 4) ? (U16(at) << 16) | U16(at + 2) : 0; }

 private:
  std::span<const std::uint8_t> b_;
};

// Glyph 0, glyphs from 65536 up and code points outside 1..0x10FFFF are dropped; the vector grows
// with zeros up to gid.
void Map(std::vector<char32_t>& glyphs, std::uint32_t gid, std::uint32_t cp) {
  if (gid == 0 || gid >= kMaxGlyphs || cp == 0 || cp > 0x10FFFF) return;
  if (gid >= glyphs.size()) glyphs.resize(gid + 1, 0);
  if (glyphs[gid] == 0) glyphs[gid] = cp;  // the first (lowest) code point wins
}

void ReadFormat4(const Bytes& b, std::size_t at, std::vector<char32_t>& glyphs) {
  // The header holds the segment count doubled. With 2 segments, ends lie at at+14, starts at
  // at+20 (after a two-byte pad), deltas at at+24 and range offsets at at+28.
  const std::size_t segments = b.U16(at + 6) / 2;
  const std::size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    offsets = deltas + 2 * segments;
  if (!b.Has(offsets, 2 * segments)) return;
  std::size_t budget = kMaxMappings;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::uint32_t end = b.U16(ends + 2 * s), start = b.U16(starts + 2 * s);
    const std::uint32_t delta = b.U16(deltas + 2 * s), rangeOffset = b.U16(offsets + 2 * s);
    // Code 0xFFFF is skipped, which leaves out the closing sentinel segment.
    for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      // One budget covers all segments, so overlapping or huge segments stop after kMaxMappings
      // codes in all.
      if (budget-- == 0) return;
      std::uint32_t gid;
      if (rangeOffset == 0) {
        gid = (c + delta) & 0xFFFF;
      } else {
        // A range offset counts bytes from its own slot in the offsets array.
        const std::size_t where = offsets + 2 * s + rangeOffset + 2 * (c - start);
        gid = b.U16(where);
        if (gid != 0) gid = (gid + delta) & 0xFFFF;
      }
      Map(glyphs, gid, c);
    }
  }
}

void ReadFormat12(const Bytes& b, std::size_t at, std::vector<char32_t>& glyphs) {
  const std::size_t groups = b.U32(at + 12);
  std::size_t budget = kMaxMappings;
  // Stops at the first group that does not fit wholly in the buffer.
  for (std::size_t g = 0; g < groups && b.Has(at + 16 + 12 * g, 12); ++g) {
    const std::size_t rec = at + 16 + 12 * g;
    const std::uint32_t first = b.U32(rec), last = b.U32(rec + 4), gid = b.U32(rec + 8);
    for (std::uint32_t c = first; c <= last && c <= 0x10FFFF; ++c) {
      if (budget-- == 0) return;
      Map(glyphs, gid + (c - first), c);
    }
  }
}

}  // namespace

std::vector<char32_t> TrueTypeGlyphUnicode(std::span<const std::uint8_t> font) {
  const Bytes b(font);
  std::vector<char32_t> glyphs;
  const std::size_t tables = b.U16(4);
  std::size_t cmap = 0;
  // Each 16-byte table record holds its tag first and its offset at byte 8.
  for (std::size_t i = 0; i < tables && b.Has(12 + 16 * i, 16); ++i) {
    if (b.U32(12 + 16 * i) == 0x636D6170) cmap = b.U32(12 + 16 * i + 8);  // 'cmap'
  }
  if (cmap == 0 || !b.Has(cmap, 4)) return glyphs;
  // Windows Unicode (full repertoire first), then the Unicode platform.
  std::size_t best = 0;
  int bestRank = 0;
  const std::size_t subtables = b.U16(cmap + 2);
  for (std::size_t i = 0; i < subtables && b.Has(cmap + 4 + 8 * i, 8); ++i) {
    const std::size_t rec = cmap + 4 + 8 * i;
    const std::uint32_t platform = b.U16(rec), encoding = b.U16(rec + 2);
    // Ties keep the earlier subtable, since only a higher rank replaces it.
    const int rank = platform == 3 && encoding == 10 ? 3 : platform == 3 && encoding == 1 ? 2 : platform == 0 ? 1 : 0;
    if (rank > bestRank) {
      bestRank = rank;
      // Subtable offsets are relative to the start of the cmap table.
      best = cmap + b.U32(rec + 4);
    }
  }
  // Formats other than 4 and 12 leave the result empty.
  if (bestRank == 0 || !b.Has(best, 2)) return glyphs;
  const std::uint32_t format = b.U16(best);
  if (format == 4) ReadFormat4(b, best, glyphs);
  if (format == 12) ReadFormat12(b, best, glyphs);
  return glyphs;
}

std::array<std::string, 256> Type1BuiltInEncoding(std::string_view font) {
  std::array<std::string, 256> names;
  // The encoding lies in the cleartext part, before the encrypted one.
  font = font.substr(0, font.find("eexec"));
  const std::size_t encoding = font.find("/Encoding");
  if (encoding == std::string_view::npos) return names;
  std::size_t p = encoding;
  while ((p = font.find("dup ", p)) != std::string_view::npos) {
    p += 4;
    std::size_t q = p;
    int code = 0;
    while (q < font.size() && q - p < 4 && font[q] >= '0' && font[q] <= '9') code = code * 10 + (font[q++] - '0');
    if (q == p || code > 255) continue;
    while (q < font.size() && (font[q] == ' ' || font[q] == '\t')) ++q;
    if (q >= font.size() || font[q] != '/') continue;
    const std::size_t nameStart = ++q;
    // A name ends at white space or a delimiter.
    while (q < font.size() && q - nameStart < 64 && std::string_view(" \t\r\n\f/[]{}()<>%").find(font[q]) == std::string_view::npos) ++q;
    // A later entry for the same code replaces an earlier one; names are cut at 64 characters.
    names[static_cast<std::size_t>(code)] = std::string(font.substr(nameStart, q - nameStart));
    p = q;
  }
  return names;
}

}  // namespace scrivo::pdf
