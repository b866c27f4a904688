// Rich Text Format to plain UTF-8 text in one forward scan. Keeps the text of
// the document body, field results, \'hh escapes (decoded through the
// document's \ansicpg or the current font's \fcharset; Shift_JIS for
// charset 128), \uN characters (skipping exactly \ucN fallback characters),
// the special characters (\tab, \emdash, \rquote, ...) and paragraph breaks
// (CR LF; \line and table rows too, cells separated by a tab); then the
// footnotes, the endnotes and the text of shapes (\shptxt), as a Word
// document gives its stories. Drops hidden text (\v) and tracked deletions
// (\deleted), pictures, embedded objects, field instructions, the font,
// colour and style tables, other ignorable destinations ({\*\...}) and
// list-number texts. The document information gives the metadata. Never
// fails; the text is never more than three times as long as the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "converter/core/read_result.h"

namespace scrivo::word {

std::string ReadRtf(std::span<const std::uint8_t> data);
// The same through the text sink, with the document information's metadata.
ReadResult ReadRtfDocument(std::span<const std::uint8_t> data);

// Views into the scanned data.
struct ControlWord {
  std::string_view word;       // letters, or the one character of a control symbol
  std::string_view parameter;  // digits and '-' after the letters
  std::size_t consumed = 0;  // bytes after the backslash that belong to it
};

// The control word starting right after a backslash at `at`. The blank that
// may end it is not counted.
ControlWord ReadControlWord(std::span<const std::uint8_t> data, std::size_t at);

// Two hexadecimal digits as one byte; a first digit that is no hex digit
// counts as 0, a second one makes the result the first digit times 16.
std::uint8_t HexByte(char high, char low);

}  // namespace scrivo::word
