// The two encodings a reader's text comes in, and a text tagged with its own.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace scrivo {

// kAsAsked, only in a format row: the reader hands over UTF-8 when
// ConvertOptions::unicodeOutput is set and Shift_JIS otherwise (a Unicode
// source whose Japanese output should not go through UTF-8 on the way).
enum class TextEncoding : std::uint8_t { kShiftJis, kUtf8, kAsAsked };

// A document's text together with its encoding, as the converter hands it to
// the driver.
struct DocumentText {
  std::string bytes;
  TextEncoding encoding = TextEncoding::kShiftJis;

  // Compares the bytes only (tests compare a text with its expected bytes).
  friend bool operator==(const DocumentText& text, std::string_view bytes) { return text.bytes == bytes; }
  friend std::ostream& operator<<(std::ostream& out, const DocumentText& text) {
    return out << (text.encoding == TextEncoding::kUtf8 ? "utf-8:" : "shift_jis:") << text.bytes;
  }
};

}  // namespace scrivo
