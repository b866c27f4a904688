// Rich Text Format to plain Shift_JIS text in one forward scan. Keeps printable
// characters, \'hh escapes, \uN characters and paragraph breaks (CR LF); drops
// pictures, embedded objects, everything before the first \par or \plain
// (font, colour and style tables) and list-number texts. Never fails; the
// text is never longer than the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scrivo::word {

std::string ReadRtf(std::span<const std::uint8_t> data);

// Views into the scanned data.
struct ControlWord {
  std::string_view word;       // letters, or the one character of a control symbol
  std::string_view parameter;  // digits and '-' after the letters
  std::size_t consumed = 0;  // bytes after the backslash that belong to it
};

// The control word starting right after a backslash at `at`.
ControlWord ReadControlWord(std::span<const std::uint8_t> data, std::size_t at);

// Two hexadecimal digits as one byte; a first digit that is no hex digit
// counts as 0, a second one makes the result the first digit times 16.
std::uint8_t HexByte(char high, char low);

}  // namespace scrivo::word
