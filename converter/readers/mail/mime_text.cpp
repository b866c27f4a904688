/*
 * Turns the text layers of mail into UTF-8. DecodeTransfer undoes base64 or quoted-printable.
 * ToUtf8 maps a charset name to the Japanese converters (all of which pass through Shift_JIS and
 * the CP932 table), to a single-byte page table, or to detection. DecodeHeaderText decodes encoded
 * words with these same functions and sends raw text through detection; no state is kept between
 * calls.
 */
#include "converter/readers/mail/mime_text.h"

#include <charconv>
#include <cstdint>

#include "converter/encoding/japanese_encodings.h"
#include "converter/core/paths.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/single_byte_pages.h"
#include "platform/unicode/utf8.h"

namespace scrivo::mail {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Maps a base64 character to its 6-bit value; -1 marks a character that carries no data, which
// DecodeBase64 skips.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;  // '-' and '_': the URL-safe alphabet some writers use
  if (c == '/' || c == '_') return 63;
  return -1;
}

// JIS and EUC-JP are first turned into Shift_JIS, so every Japanese path ends in the CP932
// conversion; any other code, such as a UTF-8 guess, keeps the bytes as UTF-8 with invalid
// sequences repaired.
std::string FromJapanese(std::string_view bytes, int code) {
  const auto data = platform::AsBytes(bytes);
  switch (code) {
    case encoding::kJis:
      return platform::cp932::ToUtf8(encoding::JisToSjis(data));
    case encoding::kEucJp:
      return platform::cp932::ToUtf8(encoding::EucToSjis(data));
    case encoding::kShiftJis:
      return platform::cp932::ToUtf8(bytes);
    default:
      return platform::unicode::RepairUtf8(std::string(bytes));
  }
}

// Text whose charset says nothing useful: valid UTF-8 without JIS escapes
// stays, the rest goes by the detection.
std::string Detected(std::string_view bytes) {
  // ISO-2022-JP is 7-bit and so passes as valid UTF-8; the ESC check keeps it from being taken as
  // UTF-8.
  if (bytes.find('\x1B') == std::string_view::npos && platform::unicode::IsValidUtf8(bytes)) return std::string(bytes);
  int code = encoding::DetectEncoding(platform::AsBytes(bytes));
  // FromJapanese has no UTF-16 branch, so a UTF-16 guess is read as Shift_JIS rather than falling
  // to its UTF-8 repair.
  if (code == encoding::kUtf16) code = encoding::kShiftJis;
  return FromJapanese(bytes, code);
}

// The code page number of "windows-1251", "cp1251", "iso-8859-1" (as its
// Windows superset) and the like; 0 when the name is none of these.
int SingleBytePage(std::string_view name) {
  auto number = [](std::string_view digits) {
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc{} && end == digits.data() + digits.size() ? value : 0;
  };
  if (name == "us-ascii" || name == "ascii" || name == "iso-8859-1" || name == "latin1" || name == "iso-8859-15" ||
      name == "iso_8859-1" || name == "l1") {
    return 1252;  // what mail programs send as ISO-8859-1 is Windows-1252 in practice
  }
  if (name.starts_with("windows-")) return number(name.substr(8));
  if (name.starts_with("cp")) return number(name.substr(2));
  if (name.starts_with("x-mac-roman") || name == "macintosh") return 10000;
  return 0;
}

}  // namespace

// Four characters make 24 bits and three bytes; the first "=" ends the decoding, so nothing after
// padding is read.
std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;  // line breaks and stray characters
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>((bits >> 16) & 0xFF);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits, one byte: "TQ" is 19 and 16, 19*64+16 = 1232, shifted by
  // 4 gives 77, "M"; three hold 18 bits, two bytes.
  if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
  if (count == 3) {
    out += static_cast<char>((bits >> 10) & 0xFF);
    out += static_cast<char>((bits >> 2) & 0xFF);
  }
  return out;
}

// In a header (RFC 2047 Q encoding) "_" stands for a space; otherwise bytes pass unchanged except
// "=" sequences.
std::string DecodeQuotedPrintable(std::string_view text, bool inHeader) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inHeader && c == '_') {
      out += ' ';
      continue;
    }
    if (c != '=') {
      out += c;
      continue;
    }
    // A soft line break ("=" at the end of a line, perhaps after blanks).
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    // CRLF is consumed as one break; "=", blanks, then a line break produce nothing.
    if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
      if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    // An "=" followed only by blanks up to the end of the text ends the output there, dropping the
    // "=" and those blanks.
    if (j == text.size()) break;
    // "=3D" gives 3*16+13 = 61, the byte "="; both digits must be hexadecimal, so "=G1" stays as
    // written.
    if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    out += c;  // an "=" that escapes nothing stays
  }
  return out;
}

// The name is compared in lower case, so "BASE64" decodes too; any other name leaves the body as
// it is.
std::string DecodeTransfer(std::string_view body, std::string_view transferEncoding) {
  const std::string name = ToLowerAscii(transferEncoding);
  if (name == "base64") return DecodeBase64(body);
  if (name == "quoted-printable") return DecodeQuotedPrintable(body);
  return std::string(body);
}

std::string ToUtf8(std::string_view bytes, std::string_view charset) {
  std::string name = ToLowerAscii(charset);
  if (const std::size_t star = name.find('*'); star != std::string::npos) name.resize(star);  // RFC 2231 language
  if (name == "utf-8" || name == "utf8") return platform::unicode::RepairUtf8(std::string(bytes));
  if (name.starts_with("iso-2022-jp") || name == "csiso2022jp" || name == "jis") {
    return FromJapanese(bytes, encoding::kJis);
  }
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis" || name == "x-sjis" || name == "windows-31j" ||
      name == "cp932" || name == "ms932" || name == "ms_kanji" || name == "csshiftjis" || name == "x-ms-cp932") {
    return FromJapanese(bytes, encoding::kShiftJis);
  }
  if (name == "euc-jp" || name == "x-euc-jp" || name == "eucjp" || name == "cseucpkdfmtjapanese") {
    return FromJapanese(bytes, encoding::kEucJp);
  }
  // A known page whose table the platform does not hold falls through to detection below.
  if (const int page = SingleBytePage(name); page != 0) {
    const bool ascii = name == "us-ascii" || name == "ascii";
    // 8-bit or JIS text labelled US-ASCII was written by a program that did
    // not say what it wrote.
    if (ascii && (bytes.find('\x1B') != std::string_view::npos || !platform::unicode::IsValidUtf8(bytes) ||
                  encoding::IsMultibyteUtf8(platform::AsBytes(bytes)))) {
      return Detected(bytes);
    }
    if (const char16_t* high = platform::unicode::SingleByteHighHalf(page)) {
      std::string out;
      out.reserve(bytes.size());
      platform::unicode::AppendSingleByte(platform::AsBytes(bytes), high, out);
      return out;
    }
  }
  return Detected(bytes);
}

// Decoded bytes of adjacent words in one charset are joined before ToUtf8, so a character split
// across two words comes out whole. Example: "=?utf-8?q?a?= =?UTF-8?q?b?=" gives "ab".
std::string DecodeHeaderText(std::string_view value) {
  std::string out;
  std::string pendingBytes;  // decoded bytes of adjacent encoded words in one charset
  std::string pendingCharset;
  std::string rawRun;  // text between encoded words, decoded as a whole
  auto flushWords = [&] {
    if (!pendingBytes.empty()) out += ToUtf8(pendingBytes, pendingCharset);
    pendingBytes.clear();
  };
  auto flushRaw = [&] {
    if (!rawRun.empty()) out += Detected(rawRun);
    rawRun.clear();
  };
  std::size_t i = 0;
  std::string blanks;  // blanks after an encoded word, dropped when another follows
  bool afterWord = false;
  while (i < value.size()) {
    if (value.compare(i, 2, "=?") == 0) {
      // =?charset?B|Q?text?=
      const std::size_t q1 = value.find('?', i + 2);
      const std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
      const std::size_t end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
      // Requires exactly one character between the first two question marks; otherwise the "=" is
      // taken as raw text and scanning moves on one character.
      if (end != std::string_view::npos && q2 == q1 + 2) {
        const std::string charset(value.substr(i + 2, q1 - i - 2));
        const char kind = static_cast<char>(value[q1 + 1] | 0x20);
        const std::string_view text = value.substr(q2 + 1, end - q2 - 1);
        if ((kind == 'b' || kind == 'q') && text.find(' ') == std::string_view::npos) {
          flushRaw();
          const std::string bytes = kind == 'b' ? DecodeBase64(text) : DecodeQuotedPrintable(text, true);
          if (!afterWord || ToLowerAscii(charset) != ToLowerAscii(pendingCharset)) {
            flushWords();
            pendingCharset = charset;
          }
          pendingBytes += bytes;
          blanks.clear();
          afterWord = true;
          i = end + 2;
          continue;
        }
      }
    }
    const char c = value[i];
    // Blanks after a word are held back: dropped if another word follows; if raw text follows only
    // spaces are kept, so folding line breaks vanish.
    if (afterWord && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      blanks += c == '\t' ? ' ' : c;
      ++i;
      continue;
    }
    if (afterWord) {
      flushWords();
      for (const char b : blanks) if (b == ' ') rawRun += b;
      blanks.clear();
      afterWord = false;
    }
    rawRun += c;
    ++i;
  }
  flushWords();
  flushRaw();
  return out;
}

}  // namespace scrivo::mail
