// A number format code split into its sections (positive; negative; zero;
// text) and each section into tokens: literal text, digit placeholders,
// date and time parts. Colour and locale tags, fill characters and padding
// widths are dropped here, quoted text and backslash escapes become literals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrivo::spreadsheet {

enum class TokenKind {
  kLiteral,   // text: shown as it stands
  kDigit,     // symbol '0', '#' or '?'
  kPoint,     // the decimal point (or a literal '.' in a date)
  kComma,     // thousands separator or, after the digits, a scaling by 1000
  kPercent,   // also shows '%'
  kExponent,  // E+ or E-: symbol '+' or '-'
  kSlash,     // fraction bar (a literal '/' outside fractions)
  kGeneral,   // the word General
  kAt,        // '@': the value as General
  kYear,      // y, count letters
  kMonth,     // m as a month (mmm Jan, mmmm January, mmmmm J)
  kMinute,    // m next to an hour or a second
  kDay,       // d (ddd Thu, dddd Thursday)
  kHour,
  kSecond,
  kElapsedHours,    // [h]
  kElapsedMinutes,  // [m]
  kElapsedSeconds,  // [s]
  kSubsecond,       // .0, .00, .000 after seconds: count decimals
  kAmPm,            // AM/PM or A/P: text holds the code's own spelling
  kEraName,         // g: Japanese era (g H, gg 平, ggg 平成)
  kEraYear,         // e: year of the Japanese era
  kWeekdayJa,       // aaa 木, aaaa 木曜日
};

struct Token {
  TokenKind kind;
  int count = 1;     // run length of a letter code
  char symbol = 0;   // kDigit, kExponent
  std::string text;  // kLiteral, kAmPm
};

// A condition such as [<0] or [>=100] that picks a section.
struct Condition {
  enum class Op { kNone, kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual };
  Op op = Op::kNone;
  double operand = 0;
  bool Holds(double value) const;
};

// What the tokens of a number section mean together, found once.
struct NumberLayout {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t point = kNone;     // first decimal point
  std::size_t exponent = kNone;  // E+ / E-
  std::size_t slash = kNone;     // fraction bar with digits on both sides
  int percent = 0;
  int scaling = 0;  // commas after the digits: each divides by 1000
  bool thousands = false;
  std::vector<bool> literalComma;  // per token: a comma that is only text
};

struct Section {
  std::vector<Token> tokens;
  NumberLayout layout;  // number sections only
  Condition condition;
  bool isDate = false;      // any date or time part
  bool hasCalendar = false;  // a year, month, day, era or weekday (not only a time)
  bool hasElapsed = false;
  bool hasAmPm = false;
  // The language of a [$-411] or [$¥-ja-JP] tag as a Windows LCID (0x411
  // for Japanese, whatever calendar bits sit above), 0 when there is none.
  std::uint32_t locale = 0;
};

// At most four sections; whatever follows a fourth ';' is ignored.
std::vector<Section> ParseFormatCode(std::string_view code);

}  // namespace scrivo::spreadsheet
