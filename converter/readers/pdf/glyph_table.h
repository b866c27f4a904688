// The Latin glyph set of PDF's standard text encodings: for each glyph name an
// ASCII-only (or Shift_JIS) output text and its codes in the Standard,
// MacRoman, WinAnsi and PDFDoc encodings (0 = no code). Plus the code and
// name lookups built from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace scrivo::pdf {

struct GlyphRecord {
  const char* name;
  const char* text;  // null: the glyph has no output text
  std::uint8_t standard;
  std::uint8_t macRoman;
  std::uint8_t winAnsi;
  std::uint8_t pdfDoc;  // kept for completeness; nothing reads it
};

// 229 rows in ASCII order of the glyph names.
std::span<const GlyphRecord> GlyphRecords();

enum class LatinEncoding { kStandard, kMacRoman, kWinAnsi };
// Output text of code 1..255 in one of the encodings; null when none.
const char* CodeText(LatinEncoding encoding, std::uint8_t code);
// Output text of a glyph name (without "/"); null when unknown or textless.
const char* GlyphText(std::string_view name);

}  // namespace scrivo::pdf
