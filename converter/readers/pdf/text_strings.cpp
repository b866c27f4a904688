/*
 * Reads PDF string syntax out of dictionary text, and turns PDF text strings and dates into UTF-8
 * and ISO 8601. LiteralEnd and HexEnd both find where a string ends and, when given a buffer,
 * collect its bytes. StringOfKey uses them to step over strings, and tracks nesting, so that only
 * a top-level key matches; ReadStringBytes then takes the string after that key. TextStringToUtf8
 * picks the encoding from the string's first bytes, and PdfDateToIso checks every field before
 * writing it.
 */
#include "converter/readers/pdf/text_strings.h"

#include "converter/readers/pdf/tokens.h"
#include "platform/unicode/utf8.h"

namespace scrivo::pdf {
namespace {

// PDFDocEncoding where it differs from Latin-1: 0x18..0x1F and 0x80..0xA0
// (0 = undefined).
constexpr char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC,
};

// Bytes outside both tables read as Latin-1, so their value is their code point. A zero result
// marks an undefined byte, which TextStringToUtf8 drops.
char32_t PdfDocCharacter(unsigned char b) {
  if (b >= 0x18 && b <= 0x1F) return kLow[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return kHigh[b - 0x80];
  if (b == 0xAD || b == 0x7F) return 0;
  return b;
}

std::size_t SkipBlanks(std::string_view s, std::size_t p) {
  while (p < s.size() && IsSpace(static_cast<unsigned char>(s[p]))) ++p;
  return p;
}

// Past the literal string whose "(" is at p; `bytes` (when given) gets its bytes.
std::size_t LiteralEnd(std::string_view s, std::size_t p, std::string* bytes) {
  // depth counts the unescaped "(" inside the string, and the ")" seen at depth zero closes it.
  // Nested parentheses stay in the bytes.
  int depth = 0;
  const auto add = [bytes](char c) {
    if (bytes && bytes->size() < kMaxTextStringBytes) bytes->push_back(c);
  };
  for (++p; p < s.size(); ++p) {
    const char c = s[p];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Returns the position just past the closing parenthesis; an unterminated string runs to the
      // end of the text.
      if (depth-- == 0) return p + 1;
    } else if (c == '\\' && p + 1 < s.size()) {
      const char e = s[++p];
      switch (e) {
        case 'n': add('\n'); break;
        case 'r': add('\r'); break;
        case 't': add('\t'); break;
        case 'b': add('\b'); break;
        case 'f': add('\f'); break;
        case '\r':
          // A backslash before a line break joins the lines: nothing is added, and CR LF counts as
          // one break.
          if (p + 1 < s.size() && s[p + 1] == '\n') ++p;
          break;
        case '\n': break;
        default:
          if (e >= '0' && e <= '7') {
            unsigned v = static_cast<unsigned>(e - '0');
            // Up to three octal digits form one byte, with bits above eight dropped.
            for (int i = 0; i < 2 && p + 1 < s.size() && s[p + 1] >= '0' && s[p + 1] <= '7'; ++i) {
              v = v * 8 + static_cast<unsigned>(s[++p] - '0');
            }
            add(static_cast<char>(v & 0xFF));
          } else {
            add(e);
          }
      }
      continue;
    }
    add(c);
  }
  return s.size();
}

std::size_t HexEnd(std::string_view s, std::size_t p, std::string* bytes) {
  int high = -1;
  // Non-hex characters, white space among them, are skipped. An odd last digit is padded with
  // zero, so <7> gives 0x70.
  for (++p; p < s.size() && s[p] != '>'; ++p) {
    const int digit = HexDigitValue(static_cast<unsigned char>(s[p]));
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      if (bytes && bytes->size() < kMaxTextStringBytes) bytes->push_back(static_cast<char>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0 && bytes && bytes->size() < kMaxTextStringBytes) bytes->push_back(static_cast<char>(high << 4));
  return p < s.size() ? p + 1 : p;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Assumes Digits has already checked the same span.
int Number(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Two digits, zero-padded; v must be in 0..99.
std::string Two(int v) { return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; }

}  // namespace

std::size_t StringEnd(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // Anything that is not "(" is taken as the "<" of a hex string.
  return text[at] == '(' ? LiteralEnd(text, at, nullptr) : HexEnd(text, at, nullptr);
}

std::optional<std::string> ReadStringBytes(std::string_view text, std::size_t at) {
  const std::size_t p = SkipBlanks(text, at);
  if (p >= text.size()) return std::nullopt;
  std::string bytes;
  if (text[p] == '(') {
    LiteralEnd(text, p, &bytes);
    return bytes;
  }
  // A "<<" starts a dictionary, not a string. It gives nullopt, as does any other value such as a
  // name, a number or a reference.
  if (text[p] == '<' && (p + 1 >= text.size() || text[p + 1] != '<')) {
    HexEnd(text, p, &bytes);
    return bytes;
  }
  return std::nullopt;
}

// `key` is matched together with its slash, as "/Title". Strings are stepped over so that a slash
// inside one is not taken for a key, and depth counts dictionaries and arrays so that keys of
// nested dictionaries are passed over.
std::optional<std::string> StringOfKey(std::string_view dict, std::string_view key) {
  int depth = 0;
  for (std::size_t p = 0; p < dict.size();) {
    const char c = dict[p];
    const char next = p + 1 < dict.size() ? dict[p + 1] : '\0';
    if (c == '(') {
      p = LiteralEnd(dict, p, nullptr);
    } else if (c == '<' && next == '<') {
      ++depth;
      p += 2;
    } else if (c == '>' && next == '>') {
      --depth;
      p += 2;
    } else if (c == '<') {
      p = HexEnd(dict, p, nullptr);
    } else if (c == '[') {
      ++depth;
      ++p;
    } else if (c == ']') {
      --depth;
      ++p;
    } else if (c == '/') {
      std::size_t q = p + 1;
      while (q < dict.size() && IsRegular(static_cast<unsigned char>(dict[q]))) ++q;
      // The first top-level name equal to key decides: when no string follows it, the result is
      // nullopt and the scan stops there.
      if (depth == 0 && dict.substr(p, q - p) == key) return ReadStringBytes(dict, q);
      p = q;
    } else {
      ++p;
    }
  }
  return std::nullopt;
}

std::string TextStringToUtf8(std::string_view bytes) {
  std::string out;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string units;
    // Big-endian UTF-16 after the FE FF mark; an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]));
      // A language escape (U+001B, code, U+001B) marks, it does not read.
      if (unit == 0x1B) {
        // Skips to the closing 00 1B unit; the outer loop's step then moves past it.
        for (i += 2; i + 1 < bytes.size(); i += 2) {
          if (static_cast<unsigned char>(bytes[i]) == 0 && bytes[i + 1] == 0x1B) break;
        }
        continue;
      }
      units.push_back(unit);
    }
    platform::unicode::AppendUtf16AsUtf8(out, units);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    // After the EF BB BF mark, the bytes are read as UTF-8, one code point at a time.
    for (std::size_t i = 0; i < bytes.size();) platform::unicode::AppendUtf8(out, platform::unicode::NextCodePoint(bytes, i));
  } else {
    for (const char b : bytes) {
      if (const char32_t c = PdfDocCharacter(static_cast<unsigned char>(b))) platform::unicode::AppendUtf8(out, c);
    }
  }
  // Control characters (a stray NUL, line breaks of a long title) read as blanks.
  for (char& c : out) {
    // Only ASCII control bytes are changed, since every byte of a multi-byte UTF-8 sequence is
    // 0x80 or above.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const std::size_t first = out.find_first_not_of(' ');
  // A string of nothing but blanks gives an empty result; otherwise spaces are trimmed from both
  // ends.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string PdfDateToIso(std::string_view date) {
  std::size_t p = 0;
  while (p < date.size() && date[p] == ' ') ++p;
  // An optional "D:" prefix, then a four-digit year, which is enough on its own.
  if (date.substr(p).starts_with("D:")) p += 2;
  if (!Digits(date, p, 4)) return {};
  std::string iso(date.substr(p, 4));
  p += 4;
  // Month, day, hour, minute, second: each optional, each two digits.
  int fields[5] = {1, 1, -1, 0, 0};
  int given = 0;
  for (; given < 5 && Digits(date, p, 2); ++given, p += 2) fields[given] = Number(date, p, 2);
  // Days up to 31 are accepted for any month, and a second of 60 is allowed.
  if (fields[0] < 1 || fields[0] > 12 || fields[1] < 1 || fields[1] > 31 || fields[2] > 23 || fields[3] > 59 ||
      fields[4] > 60) {
    return {};
  }
  if (given == 0) return iso;
  iso += "-" + Two(fields[0]);
  if (given == 1) return iso;
  iso += "-" + Two(fields[1]);
  if (given == 2) return iso;
  // Once an hour is given the full time is written, so a string that ends after the hour gets
  // ":00:00".
  iso += "T" + Two(fields[2]) + ":" + Two(fields[3]) + ":" + Two(fields[4]);
  if (p >= date.size()) return iso;
  const char zone = date[p];
  if (zone == 'Z') return iso + "Z";
  if ((zone == '+' || zone == '-') && Digits(date, p + 1, 2)) {
    const int hours = Number(date, p + 1, 2);
    p += 3;
    // The apostrophe between the offset's hours and minutes is optional, and the minutes may be
    // missing.
    if (p < date.size() && date[p] == '\'') ++p;
    const int minutes = Digits(date, p, 2) ? Number(date, p, 2) : 0;
    // An offset out of range leaves the time without a zone instead of failing.
    if (hours > 23 || minutes > 59) return iso;
    // A zero offset is UTC, whatever sign it is written with.
    if (hours == 0 && minutes == 0) return iso + "Z";
    return iso + zone + Two(hours) + ":" + Two(minutes);
  }
  // Any other character after the time is ignored, and the time is returned without a zone.
  return iso;
}

}  // namespace scrivo::pdf
