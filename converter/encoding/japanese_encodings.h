// Conversions between Shift_JIS (the converter's working text) and the other
// Japanese encodings scrivo reads or writes, and the guess of a plain text's
// encoding. None of them fails: invalid input is passed through or replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scrivo::encoding {

using Bytes = std::span<const std::uint8_t>;

enum Code : int { kDetect = 0, kShiftJis = 1, kJis = 2, kEucJp = 3, kUtf8 = 4, kUtf16 = 5 };

struct DetectSwitches {
  bool userAreaLead = true;   // a high byte above 0xEF after a pending lead means EUC-JP
  bool halfWidthKana = true;  // lone 0xA1..0xDF bytes mean EUC-JP
};

// Code 1..5 for the text. UTF-8 allows a rare invalid byte (see the .cpp).
int DetectEncoding(Bytes data, DetectSwitches switches = {});
// UTF-16 without a byte-order mark: NUL bytes in nearly every second position.
// Sets `bigEndian` when the NULs come first in each pair.
bool LooksLikeBomlessUtf16(Bytes data, bool* bigEndian = nullptr);
// The whole text is valid UTF-8 and holds at least one multi-byte sequence.
bool IsMultibyteUtf8(Bytes data);

// How much a decoded character speaks for the reading that gave it, as
// DetectEncoding weighs readings: kana, Japanese punctuation and common kanji
// for a Japanese one; accented letters beside ASCII letters and Western
// punctuation for a Western one; rarely used blocks against either.
int CharacterPoints(char32_t cp, bool besideLetter);

// JIS X 0208 row/cell bytes -> Shift_JIS pair, in place; pairs outside
// 0x21..0x7E become the black square 0x81 0xA1.
void JisPairToSjis(std::uint8_t& first, std::uint8_t& second);
// The Shift_JIS pair (lead << 8 | trail) of every JIS pair, indexed by
// (row - 0x21) * 94 + (cell - 0x21): a look-up for loops over many cells.
const std::uint16_t* JisPairTable();

// Each stops at a NUL byte.
std::string JisToSjis(Bytes data);
std::string EucToSjis(Bytes data);

struct Utf16Text {
  std::u16string units;
  bool truncated = false;  // the data ended inside a character (that character is left out)
};
Utf16Text Utf8ToUtf16(Bytes data);
// UTF-8 -> Shift_JIS: '?' for a character without a form and for each
// invalid or cut sequence.
std::string Utf8ToSjis(Bytes data);

// Shift_JIS -> EUC-JP / JIS (ISO-2022-JP style escapes). The IBM extensions
// take the code of the same character in JIS X 0208 or the NEC rows (row 13,
// the NEC-selected rows 89..92), as nkf writes them; a character with no code
// there becomes '?' (in ASCII, for JIS). A NUL is an ordinary byte.
std::string ToEuc(std::string_view sjis);
std::string ToJis(std::string_view sjis);

}  // namespace scrivo::encoding
