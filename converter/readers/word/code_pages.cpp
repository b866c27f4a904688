/*
 * Detects Shift_JIS by checking each high byte against the platform's cp932 lead-byte and code
 * tables, and turns legacy bytes into UTF-8 through cp932 or the Windows-1252 table.
 */
#include "converter/readers/word/code_pages.h"

#include "platform/cp932/cp932.h"

namespace scrivo::word {

bool LooksLikeShiftJis(ByteSpan bytes) {
  bool pair = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    // A lead byte at the very end has no trail byte, so the text fails.
    if (!platform::cp932::IsLeadByte(b) || i + 1 == bytes.size()) return false;
    if (!platform::cp932::DecodeCode(static_cast<std::uint16_t>(b << 8 | bytes[i + 1])))
      return false;
    pair = true;
    ++i;
  }
  return pair;
}

std::string LegacyTextToUtf8(ByteSpan bytes, bool shiftJis) {
  if (shiftJis) {
    return platform::cp932::ToUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  AppendSingleByte(bytes, SingleByteHighHalf(kWesternCodePage), out);
  return out;
}

}  // namespace scrivo::word
