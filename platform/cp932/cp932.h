// Code page 932 (Shift_JIS as Windows defines it) <-> UTF-16, table driven.
// The tables come from the system's iconv CP932 data (scripts/gen-cp932-tables.py);
// nothing here depends on the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp932 {

inline constexpr char kReplacement = '?';

// A byte that starts a two-byte character (0x81..0x9F, 0xE0..0xFC).
constexpr bool IsLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The CP932 code of one UTF-16 unit: one byte (< 0x100) or lead << 8 | trail;
// nullopt when the unit has no CP932 form.
std::optional<std::uint16_t> EncodeUnit(char16_t unit);
// The UTF-16 unit of one CP932 code (a single byte, or lead << 8 | trail);
// nullopt when the code is undefined.
std::optional<char16_t> DecodeCode(std::uint16_t code);

// The whole UTF-16 -> CP932 table for converters' inner loops: 65536 codes as
// in EncodeUnit, kNoCode where a unit has no CP932 form.
inline constexpr std::uint16_t kNoCode = 0xFFFF;
const std::uint16_t* EncodeTable();

// UTF-16 -> CP932. A character without a CP932 form becomes one '?' (a
// surrogate pair included); nothing is dropped.
std::string FromUtf16(std::u16string_view text);
// The same, appended to `out`.
void AppendFromUtf16(std::string& out, std::u16string_view text);
// CP932 -> UTF-16. An undefined byte or pair becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);
// CP932 -> UTF-8, through ToUtf16.
std::string ToUtf8(std::string_view text);
// UTF-16 -> UTF-8 (lone surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);

// Shift_JIS pair -> JIS X 0208 code (row/cell bytes 0x21..0x7E each), or 0 when
// the pair lies outside the JIS X 0208 rows (the rule of the C run time's
// _mbcjmstojis).
constexpr std::uint16_t SjisToJis(std::uint8_t lead, std::uint8_t trail) {
  // JIS X 0208 has 94 rows: Shift_JIS leads 0x81..0x9F and 0xE0..0xEF.
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) return 0;
  if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return 0;
  unsigned row = (lead <= 0x9F ? lead - 0x81u : lead - 0xC1u) * 2u + 0x21u;
  unsigned cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x7Eu;
  } else {
    cell = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  }
  return static_cast<std::uint16_t>((row << 8) | cell);
}

}  // namespace platform::cp932
