/*
 * Splits PDF text into tokens one at a time. NextToken skips white space and one comment, then
 * reads one of these: a number or "n g R" reference, a dictionary bracket, a hex or literal
 * string, a one-byte delimiter, or a name or keyword. It reports the bytes it used, so TokenCursor
 * can move on. String escapes are decoded here, and a literal with a FE FF mark is passed through
 * the cp932 converter. Token texts are cut at kMaxTokenText bytes. Numbers, references and hex
 * strings also carry an int32 value. ValueOfKey runs a cursor over a whole dictionary text.
 */
#include "converter/readers/pdf/tokens.h"

#include <limits>

#include "platform/cp932/cp932.h"

namespace scrivo::pdf {
namespace {

// A sign or point anywhere in the run stays in one token, so "1-2" is a single number whose value
// AtoiSaturated reads as 1.
bool IsNumberChar(unsigned char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

void Append(std::string& text, unsigned char c) {
  // Bytes past kMaxTokenText are dropped silently: the text stays a prefix of the token while the
  // caller still consumes the whole token.
  if (text.size() < kMaxTokenText) text.push_back(static_cast<char>(c));
}

// A literal string from just after "(" to its first unescaped ")".
std::size_t ReadLiteral(std::string_view s, std::size_t p, Token& t) {
  const auto at = [&](std::size_t i) -> unsigned char { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  while (p < s.size() && s[p] != ')') {
    unsigned char c = at(p++);
    if (c != '\\') {
      Append(t.text, c);
      continue;
    }
    // A backslash as the very last byte ends the string with nothing added.
    if (p >= s.size()) break;
    c = at(p++);
    switch (c) {
      case 'n': Append(t.text, '\n'); break;
      case 'r': Append(t.text, '\r'); break;
      case 't': Append(t.text, '\t'); break;
      case 'b': Append(t.text, '\b'); break;
      case 'f': Append(t.text, '\f'); break;
      // A backslash before CR, CR LF or LF continues the line and adds no byte.
      case '\r':
        if (at(p) == '\n') ++p;
        break;
      case '\n':
        break;
      default:
        // Up to three octal digits, kept modulo 256: "\101" gives 'A', "\777" gives 0xFF.
        if (c >= '0' && c <= '7') {
          unsigned value = c - '0';
          for (int i = 0; i < 2 && at(p) >= '0' && at(p) <= '7'; ++i) value = value * 8 + (at(p++) - '0');
          Append(t.text, static_cast<unsigned char>(value & 0xFF));
        } else {
          // Any other escaped byte stands for itself, which covers \(, \) and \\.
          Append(t.text, c);
        }
    }
  }
  if (p < s.size()) ++p;  // the ")"
  // A UTF-16 big-endian string (FE FF mark) becomes Shift_JIS.
  if (t.text.size() >= 2 && static_cast<unsigned char>(t.text[0]) == 0xFE &&
      static_cast<unsigned char>(t.text[1]) == 0xFF) {
    std::u16string units;
    // Units are read in byte pairs after the mark, and an odd last byte is dropped. The text was
    // already cut at 255 bytes, so at most 126 units are converted.
    for (std::size_t i = 2; i + 1 < t.text.size(); i += 2) {
      units.push_back(static_cast<char16_t>((static_cast<unsigned char>(t.text[i]) << 8) |
                                            static_cast<unsigned char>(t.text[i + 1])));
    }
    std::string converted = platform::cp932::FromUtf16(units);
    if (converted.size() > kMaxTokenText) converted.resize(kMaxTokenText);
    // When the conversion yields nothing, the raw bytes stay as the text.
    if (!converted.empty()) t.text = std::move(converted);
  }
  return p;
}

// A hex string from just after "<" through its ">".
std::size_t ReadHex(std::string_view s, std::size_t p, Token& t) {
  std::uint32_t value = 0;
  int high = -1;
  const auto push = [&](unsigned byte) {
    Append(t.text, static_cast<unsigned char>(byte));
    // Only the last four bytes survive the shift, big-endian: <12345678 9A> gives 0x3456789A.
    value = (value << 8) | byte;
  };
  while (p < s.size() && s[p] != '>') {
    const int d = HexDigitValue(static_cast<unsigned char>(s[p++]));
    if (d < 0) continue;  // white space between digits, or junk
    if (high < 0) {
      high = d;
    } else {
      push(static_cast<unsigned>(high * 16 + d));
      high = -1;
    }
  }
  // An odd number of digits pads the last one with zero: <4> gives the byte 0x40.
  if (high >= 0) push(static_cast<unsigned>(high * 16));
  if (p < s.size()) ++p;  // the ">"
  t.value = static_cast<std::int32_t>(value);
  return p;
}

}  // namespace

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && IsSpace(static_cast<unsigned char>(text[at + n]))) ++n;
  return n;
}

std::int32_t AtoiSaturated(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && IsDigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // Capping at one past INT32_MAX keeps the int64 from overflowing on long runs of digits. It
    // also lets the negation below land exactly on INT32_MIN: "-2147483648" and "-99999999999"
    // both give INT32_MIN, and "99999999999" gives INT32_MAX.
    if (v > std::numeric_limits<std::int32_t>::max()) {
      v = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    }
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

Token NextToken(std::string_view s, std::size_t at) {
  Token t;
  if (at > s.size()) return t;
  const auto byte = [&](std::size_t i) -> unsigned char { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  std::size_t p = at + SkipSpace(s, at);
  // At the end or at a NUL the token is End, but the skipped white space still counts as consumed.
  if (byte(p) == 0) {
    t.consumed = p - at;
    return t;
  }
  if (byte(p) == '%') {
    // A comment; the token is whatever starts right after its first end-of-line byte.
    while (p < s.size() && s[p] != '\r' && s[p] != '\n' && s[p] != 0) Append(t.text, byte(p++));
    if (byte(p) == '\r' || byte(p) == '\n') ++p;
    t.text.clear();
  }
  const unsigned char c = byte(p);
  if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
    t.kind = kNumber;
    const std::size_t start = p;
    while (IsNumberChar(byte(p))) ++p;
    t.text.assign(s.substr(start, std::min(p - start, kMaxTokenText)));
    // value is the integer part only: "12.7" gives 12, "-.5" gives 0.
    t.value = AtoiSaturated(s.substr(start, p - start));
    // "n g R" is one token.
    std::size_t q = p + SkipSpace(s, p);
    if (IsDigit(byte(q))) {
      while (IsDigit(byte(q))) ++q;
      q += SkipSpace(s, q);
    }
    if (byte(q) == 'R') {
      t.kind = kReference;
      p = q + 1;
    }
  } else if (c == '<' && byte(p + 1) == '<') {
    t.kind = kDelimiter;
    t.text = "<<";
    p += 2;
  } else if (c == '>' && byte(p + 1) == '>') {
    t.kind = kDelimiter;
    t.text = ">>";
    p += 2;
  } else if (c == '<') {
    t.kind = kString;
    p = ReadHex(s, p + 1, t);
  } else if (c == '(') {
    t.kind = kString;
    p = ReadLiteral(s, p + 1, t);
  } else if (c != 0 && c != '/' && c != '%' && IsTokenDelimiter(c)) {
    t.kind = kDelimiter;
    t.text.assign(1, static_cast<char>(c));
    ++p;
  } else if (c != 0) {
    const bool name = c == '/';
    t.kind = name ? kName : kString;
    while (p < s.size() && t.text.size() < kMaxTokenText) {
      const unsigned char d = byte(p);
      if (d == 0 || IsSpace(d)) break;
      // #xx is decoded in keywords as well as names: "/A#20B" gives "/A B".
      if (d == '#' && HexDigitValue(byte(p + 1)) >= 0 && HexDigitValue(byte(p + 2)) >= 0) {
        t.text.push_back(static_cast<char>(HexDigitValue(byte(p + 1)) * 16 + HexDigitValue(byte(p + 2))));
        p += 3;
      } else {
        t.text.push_back(static_cast<char>(d));
        ++p;
      }
      // This is tested after each byte, never before the first, so a name keeps its leading slash
      // and "/Type/Page" splits into two names.
      if (IsTokenDelimiter(byte(p))) break;
    }
    if (!name && t.text == "true") {
      t.kind = kBoolean;
      t.value = 1;
    } else if (!name && t.text == "false") {
      t.kind = kBoolean;
    }
  }
  t.consumed = p - at;
  return t;
}

}  // namespace scrivo::pdf

namespace scrivo::pdf {

Token ValueOfKey(std::string_view dict, std::string_view key) {
  TokenCursor cursor(dict);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    // A name keeps its slash, so `key` is passed as "/Type". A name used as a value matches as
    // well. A value of "12 0 R" comes back as a Reference with value 12.
    if (t.kind == kName && t.text == key) return cursor.Next();
  }
  return Token{};
}

}  // namespace scrivo::pdf
