// The structural tokenizer of PDF text (cross-reference tables, trailers,
// dictionaries, CMaps). A text is a string_view; its end, or a NUL byte where a
// token would start, ends it. Tokens never fail: text that is not PDF yields
// keywords or End, and callers stop on a kind they do not expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scrivo::pdf {

// One numbering for token kinds and object types.
enum TokenKind : int {
  kEnd = 0,         // nothing left / the null object
  kBoolean = 1,     // true, false
  kNumber = 2,      // integer part of a number
  kString = 3,      // literal or hex string, or a bare keyword
  kName = 4,        // "/Name" including the slash
  kArray = 5,       // object type only
  kDictionary = 6,  // object type only
  kStream = 7,      // object type only
  kReference = 8,   // "n g R"; value = object number
  kDelimiter = 9,   // "<<", ">>" or one of ) > [ ] { }
};

// Longest token text kept; longer tokens are cut.
inline constexpr std::size_t kMaxTokenText = 255;

struct Token {
  int kind = kEnd;
  std::int32_t value = 0;
  std::string text;
  std::size_t consumed = 0;  // bytes of input used, white space before the token included
};

// The C isspace set: blank, tab, LF, VT, FF, CR.
constexpr bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// The bytes that end a name or keyword without white space.
constexpr bool IsTokenDelimiter(unsigned char c) {
  switch (c) {
    case '/': case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '%':
      return true;
    default:
      return false;
  }
}
// Neither white space, a delimiter nor the NUL that ends a text: part of a word.
constexpr bool IsRegular(unsigned char c) { return c != 0 && !IsSpace(c) && !IsTokenDelimiter(c); }
int HexDigitValue(unsigned char c);  // -1 when not a hex digit

// Leading white-space bytes of text at `at`.
std::size_t SkipSpace(std::string_view text, std::size_t at);
// One token starting at `at`.
Token NextToken(std::string_view text, std::size_t at);
// Integer value of a number text the way atoi reads it, saturated to int32.
std::int32_t AtoiSaturated(std::string_view text);
// True when text at `at` begins with `word`.
inline bool StartsWithAt(std::string_view text, std::size_t at, std::string_view word) {
  return at <= text.size() && text.substr(at).starts_with(word);
}

// Walks a text token by token.
class TokenCursor {
 public:
  explicit TokenCursor(std::string_view text, std::size_t at = 0) : text_(text), pos_(at) {}
  Token Next() {
    Token t = NextToken(text_, pos_);
    pos_ += t.consumed;
    return t;
  }
  std::size_t pos() const { return pos_; }
  void set_pos(std::size_t at) { pos_ = at; }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::size_t pos_;
};

}  // namespace scrivo::pdf

namespace scrivo::pdf {

// The token after the first Name `key` (exact match) in a dictionary text, read
// at the top level and in nested values alike; End when the key is absent.
Token ValueOfKey(std::string_view dict, std::string_view key);

}  // namespace scrivo::pdf
