/*
 * Parses a spreadsheet number format code into up to four sections of tokens. Parser scans the
 * code once, splitting it at ';' outside quotes and escapes. Each character or run becomes a token
 * of the current section. Once everything is read, Finish classifies each section: number sections
 * get a NumberLayout, while date sections get minutes resolved, subseconds built and number
 * symbols turned into literals. Condition::Holds then tests a value against a section's bracketed
 * condition.
 */
#include "converter/spreadsheet/format_code.h"

#include <charconv>
#include <cmath>

namespace scrivo::spreadsheet {
namespace {

// The ';' that would open a fifth section stops the parse, so the rest of the code is dropped.
constexpr std::size_t kMaxSections = 4;

// Lowercases ASCII only; bytes of multibyte UTF-8 characters are unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be lowercase, and `at` must not exceed text.size(), or the subtraction wraps.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// Bytes of the UTF-8 character starting with `lead`, cut to what is left.
std::size_t CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - at);
}

// The length of the run of the same letter, case-insensitively: "yyYY" gives 4.
std::size_t RunLength(std::string_view text, std::size_t at) {
  const char letter = Lower(text[at]);
  std::size_t n = 1;
  while (at + n < text.size() && Lower(text[at + n]) == letter) ++n;
  return n;
}

// The LCID of a locale tag's code: hexadecimal ("411", "30411" with a
// calendar above it) or a language name ("ja-JP" is 0x411); 0 when unknown.
std::uint32_t LocaleOf(std::string_view tag) {
  if (tag.size() >= 2 && Lower(tag[0]) == 'j' && Lower(tag[1]) == 'a' && (tag.size() == 2 || tag[2] == '-'))
    return 0x411;
  std::uint32_t lcid = 0;
  const auto [end, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), lcid, 16);
  return ec == std::errc() && end == tag.data() + tag.size() ? lcid : 0;
}

// Tokens that need the calendar date. They set hasCalendar, which decides whether a negative
// serial renders as a signed duration.
bool IsCalendarKind(TokenKind k) {
  switch (k) {
    case TokenKind::kYear:
    case TokenKind::kMonth:
    case TokenKind::kDay:
    case TokenKind::kEraName:
    case TokenKind::kEraYear:
    case TokenKind::kWeekdayJa:
      return true;
    default:
      return false;
  }
}

// Any of these makes a section a date, AM/PM included. kSubsecond is absent because Finish creates
// it only after this test.
bool IsDateKind(TokenKind k) {
  switch (k) {
    case TokenKind::kYear:
    case TokenKind::kMonth:
    case TokenKind::kMinute:
    case TokenKind::kDay:
    case TokenKind::kHour:
    case TokenKind::kSecond:
    case TokenKind::kElapsedHours:
    case TokenKind::kElapsedMinutes:
    case TokenKind::kElapsedSeconds:
    case TokenKind::kAmPm:
    case TokenKind::kEraName:
    case TokenKind::kEraYear:
    case TokenKind::kWeekdayJa:
      return true;
    default:
      return false;
  }
}

bool IsDigit(const Token& t) { return t.kind == TokenKind::kDigit; }

// One pass over a number section. Only the first point counts, and only if no exponent precedes
// it. A slash marks a fraction when a digit comes before it and either a digit or a literal
// starting 1-9 comes after it, as in "# ?/8".
NumberLayout AnalyseNumber(const std::vector<Token>& tokens) {
  constexpr std::size_t kNone = NumberLayout::kNone;
  NumberLayout layout;
  layout.literalComma.assign(tokens.size(), false);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    switch (tokens[i].kind) {
      case TokenKind::kPoint:
        if (layout.point == kNone && layout.exponent == kNone) layout.point = i;
        break;
      case TokenKind::kExponent:
        if (layout.exponent == kNone) layout.exponent = i;
        break;
      case TokenKind::kPercent:
        ++layout.percent;
        break;
      case TokenKind::kSlash:
        if (layout.slash == kNone && i > 0 && IsDigit(tokens[i - 1]) && i + 1 < tokens.size() &&
            (IsDigit(tokens[i + 1]) ||
             (tokens[i + 1].kind == TokenKind::kLiteral && !tokens[i + 1].text.empty() &&
              tokens[i + 1].text[0] >= '1' && tokens[i + 1].text[0] <= '9')))
          layout.slash = i;
        break;
      case TokenKind::kComma: {
        // Each comma looks past the whole run of commas it belongs to. With a digit on both sides
        // before any point, the run is a thousands separator. With a digit only before it, each
        // comma in the run adds one to scaling, so "0,," gives 2. With no digit before, the comma
        // is a literal.
        std::size_t before = i, after = i + 1;
        while (before > 0 && tokens[before - 1].kind == TokenKind::kComma) --before;
        while (after < tokens.size() && tokens[after].kind == TokenKind::kComma) ++after;
        const bool digitBefore = before > 0 && IsDigit(tokens[before - 1]);
        const bool digitAfter = after < tokens.size() && IsDigit(tokens[after]);
        if (digitBefore && digitAfter && layout.point == kNone) {
          layout.thousands = true;
        } else if (digitBefore && !digitAfter) {
          ++layout.scaling;
        } else if (!digitBefore || !digitAfter) {
          layout.literalComma[i] = true;
        }
        break;
      }
      default:
        break;
    }
  }
  return layout;
}

class Parser {
 public:
  // Starts with one section, so a code with no ';' (or an empty code) yields exactly one section.
  explicit Parser(std::string_view code) : code_(code) { sections_.emplace_back(); }

  std::vector<Section> Run() {
    while (pos_ < code_.size()) {
      // Quoted text, escapes and brackets are consumed whole by Next, so a ';' inside them never
      // splits sections.
      if (code_[pos_] == ';') {
        if (sections_.size() == kMaxSections) break;
        sections_.emplace_back();
        ++pos_;
        continue;
      }
      Next();
    }
    // Finish runs only after all tokens are read, because minute detection looks both ways across
    // the section.
    for (Section& section : sections_) Finish(section);
    return std::move(sections_);
  }

 private:
  Section& Current() { return sections_.back(); }

  void Add(TokenKind kind, int count = 1, char symbol = 0) {
    Current().tokens.push_back(Token{kind, count, symbol, {}});
  }
  // Consecutive literals merge into one token; empty text adds nothing.
  void Literal(std::string_view text) {
    if (text.empty()) return;
    auto& tokens = Current().tokens;
    if (!tokens.empty() && tokens.back().kind == TokenKind::kLiteral) {
      tokens.back().text.append(text);
    } else {
      tokens.push_back(Token{TokenKind::kLiteral, 1, 0, std::string(text)});
    }
  }

  void Next() {
    const char c = code_[pos_];
    const char lower = Lower(c);
    switch (lower) {
      case '"': {
        const std::size_t end = code_.find('"', pos_ + 1);
        // An unterminated quote takes the rest of the code as literal text.
        const std::size_t stop = end == std::string_view::npos ? code_.size() : end;
        Literal(code_.substr(pos_ + 1, stop - pos_ - 1));
        pos_ = end == std::string_view::npos ? code_.size() : end + 1;
        return;
      }
      case '\\':
        // Escapes one whole UTF-8 character; a trailing backslash adds nothing.
        ++pos_;
        if (pos_ < code_.size()) {
          const std::size_t n = CharLength(code_, pos_);
          Literal(code_.substr(pos_, n));
          pos_ += n;
        }
        return;
      // For example, "_)" yields a single space.
      case '_':  // the width of the next character: one blank
        ++pos_;
        if (pos_ < code_.size()) pos_ += CharLength(code_, pos_);
        Literal(" ");
        return;
      case '*':  // fill the cell with the next character: nothing in text
        ++pos_;
        if (pos_ < code_.size()) pos_ += CharLength(code_, pos_);
        return;
      case '[':
        Bracket();
        return;
      // The symbol keeps 0, # and ? apart; Finish builds subseconds only from '0'.
      case '0':
      case '#':
      case '?':
        Add(TokenKind::kDigit, 1, c);
        ++pos_;
        return;
      case '.':
      case ',':
      case '%':
      case '/':
      case '@':
        Add(c == '.'   ? TokenKind::kPoint
            : c == ',' ? TokenKind::kComma
            : c == '%' ? TokenKind::kPercent
            : c == '/' ? TokenKind::kSlash
                       : TokenKind::kAt);
        ++pos_;
        return;
      // "E+" or "e-" is an exponent whose sign is stored in the symbol; any other e-run is an era
      // year.
      case 'e':
        if (pos_ + 1 < code_.size() && (code_[pos_ + 1] == '+' || code_[pos_ + 1] == '-')) {
          Add(TokenKind::kExponent, 1, code_[pos_ + 1]);
          pos_ += 2;
        } else {
          Run(TokenKind::kEraYear);
        }
        return;
      case 'g':
        // Without "general", a g-run is an era name.
        if (StartsWithNoCase(code_, pos_, "general")) {
          Add(TokenKind::kGeneral);
          pos_ += 7;
        } else {
          Run(TokenKind::kEraName);
        }
        return;
      case 'a':
        if (StartsWithNoCase(code_, pos_, "am/pm")) {
          AmPm(5);
        } else if (StartsWithNoCase(code_, pos_, "a/p")) {
          AmPm(3);
        } else if (RunLength(code_, pos_) >= 3) {
          Run(TokenKind::kWeekdayJa);
        } else {
          Literal(code_.substr(pos_++, 1));
        }
        return;
      case 'y':
        Run(TokenKind::kYear);
        return;
      case 'm':
        Run(TokenKind::kMonth);  // minutes are told apart once the section is complete
        return;
      case 'd':
        Run(TokenKind::kDay);
        return;
      case 'h':
        Run(TokenKind::kHour);
        return;
      case 's':
        Run(TokenKind::kSecond);
        return;
      default: {
        const std::size_t n = CharLength(code_, pos_);
        Literal(code_.substr(pos_, n));
        pos_ += n;
        return;
      }
    }
  }

  void Run(TokenKind kind) {
    const std::size_t n = RunLength(code_, pos_);
    // The count is capped at 64, but the whole run is still consumed.
    Add(kind, static_cast<int>(std::min<std::size_t>(n, 64)));
    pos_ += n;
  }

  void AmPm(std::size_t length) {
    // The code's own spelling is kept, so rendering can reuse the case of A/P.
    Current().tokens.push_back(
        Token{TokenKind::kAmPm, 1, 0, std::string(code_.substr(pos_, length))});
    pos_ += length;
  }

  void Bracket() {
    const std::size_t end = code_.find(']', pos_ + 1);
    // A '[' with no ']' drops the rest of the code, including any later sections.
    if (end == std::string_view::npos) {
      pos_ = code_.size();
      return;
    }
    const std::string_view inside = code_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (inside.empty()) return;
    const char first = Lower(inside.front());
    // Only a bracket holding a single repeated letter is elapsed time: "[hh]" gives kElapsedHours
    // with count 2, while "[h:mm]" is ignored.
    if ((first == 'h' || first == 'm' || first == 's') && RunLength(inside, 0) == inside.size()) {
      const TokenKind kind = first == 'h'   ? TokenKind::kElapsedHours
                             : first == 'm' ? TokenKind::kElapsedMinutes
                                            : TokenKind::kElapsedSeconds;
      Add(kind, static_cast<int>(std::min<std::size_t>(inside.size(), 64)));
      return;
    }
    if (first == '$') {
      // [$€-407]: a currency symbol and a locale; [$-409] a locale alone.
      const std::size_t dash = inside.find('-');
      // The text between '$' and '-' is a literal; with no dash, everything after '$' is. For
      // example, "[$€-407]" gives the literal "€" and locale 0x407.
      Literal(inside.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
      if (dash != std::string_view::npos) Current().locale = LocaleOf(inside.substr(dash + 1));
      return;
    }
    if (first == '<' || first == '>' || first == '=') {
      ParseCondition(inside);
      return;
    }
    // Colours, [DBNum1] and other display tags say nothing about the text.
  }

  void ParseCondition(std::string_view inside) {
    using Op = Condition::Op;
    Op op = Op::kNone;
    std::size_t skip = 1;
    // The two-character operators are tested first, so "<=" is not read as "<".
    if (inside.starts_with("<="))
      op = Op::kLessEqual, skip = 2;
    else if (inside.starts_with(">="))
      op = Op::kGreaterEqual, skip = 2;
    else if (inside.starts_with("<>"))
      op = Op::kNotEqual, skip = 2;
    else if (inside[0] == '<')
      op = Op::kLess;
    else if (inside[0] == '>')
      op = Op::kGreater;
    else
      op = Op::kEqual;
    std::string_view number = inside.substr(skip);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    double operand = 0;
    // Parsing stops at the first non-number character. A failed or non-finite number leaves the
    // section's condition unset. For example, "[>=100]" gives kGreaterEqual 100.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), operand);
    if (result.ec != std::errc() || !std::isfinite(operand)) return;
    Current().condition = Condition{op, operand};
  }

  static void Finish(Section& section) {
    auto& tokens = section.tokens;
    for (const Token& t : tokens) {
      if (IsDateKind(t.kind)) section.isDate = true;
      if (t.kind == TokenKind::kAmPm) section.hasAmPm = true;
      if (t.kind == TokenKind::kElapsedHours || t.kind == TokenKind::kElapsedMinutes ||
          t.kind == TokenKind::kElapsedSeconds)
        section.hasElapsed = true;
    }
    // Number sections keep their tokens as parsed.
    if (!section.isDate) {
      section.layout = AnalyseNumber(tokens);
      return;
    }
    MarkMinutes(tokens);
    std::vector<Token> out;
    out.reserve(tokens.size());
    TokenKind lastTime = TokenKind::kLiteral;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      Token t = tokens[i];
      // A point right after a seconds token, followed by '0' digits, becomes kSubsecond with at
      // most 3 digits: "ss.000" gives a count of 3. lastTime is then reset, so a later point stays
      // literal.
      if (t.kind == TokenKind::kPoint &&
          (lastTime == TokenKind::kSecond || lastTime == TokenKind::kElapsedSeconds)) {
        int zeros = 0;
        while (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::kDigit &&
               tokens[i + 1].symbol == '0') {
          ++zeros;
          ++i;
        }
        if (zeros > 0) {
          out.push_back(Token{TokenKind::kSubsecond, std::min(zeros, 3), 0, {}});
          lastTime = TokenKind::kLiteral;
          continue;
        }
      }
      if (IsDateKind(t.kind)) lastTime = t.kind;
      // Number symbols have no meaning in a date: they stand for themselves.
      switch (t.kind) {
        case TokenKind::kDigit:
          t = Token{TokenKind::kLiteral, 1, 0, std::string(1, t.symbol)};
          break;
        case TokenKind::kPoint:
          t = Token{TokenKind::kLiteral, 1, 0, "."};
          break;
        case TokenKind::kComma:
          t = Token{TokenKind::kLiteral, 1, 0, ","};
          break;
        case TokenKind::kSlash:
          t = Token{TokenKind::kLiteral, 1, 0, "/"};
          break;
        case TokenKind::kPercent:
          t = Token{TokenKind::kLiteral, 1, 0, "%"};
          break;
        case TokenKind::kExponent:
          // In a date, "e+" is an era year followed by a literal sign.
          out.push_back(Token{TokenKind::kEraYear, 1, 0, {}});
          t = Token{TokenKind::kLiteral, 1, 0, std::string(1, t.symbol)};
          break;
        default:
          break;
      }
      // Merging here joins literals created from number symbols with neighbouring text.
      if (t.kind == TokenKind::kLiteral && !out.empty() && out.back().kind == TokenKind::kLiteral) {
        out.back().text += t.text;
      } else {
        out.push_back(std::move(t));
      }
    }
    tokens = std::move(out);
    // Computed after the rewrite, so era years made from exponents count toward hasCalendar.
    for (const Token& t : tokens) section.hasCalendar = section.hasCalendar || IsCalendarKind(t.kind);
  }

  // m and mm next to an hour (before) or a second (after) are minutes.
  static void MarkMinutes(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Only m and mm can become minutes; mmm and longer always stay months.
      if (tokens[i].kind != TokenKind::kMonth || tokens[i].count > 2) continue;
      bool minutes = false;
      // The nearest date token before this one, skipping literals and AM/PM, decides first: an
      // hour makes it minutes. Otherwise the nearest date token after it decides: a second makes
      // it minutes. For example, in "yyyy/mm/dd hh:mm" the first mm stays a month, while the
      // second, after hh, becomes minutes.
      for (std::size_t j = i; j-- > 0;) {
        if (!IsDateKind(tokens[j].kind) || tokens[j].kind == TokenKind::kAmPm) continue;
        minutes = tokens[j].kind == TokenKind::kHour || tokens[j].kind == TokenKind::kElapsedHours;
        break;
      }
      for (std::size_t j = i + 1; !minutes && j < tokens.size(); ++j) {
        if (!IsDateKind(tokens[j].kind) || tokens[j].kind == TokenKind::kAmPm) continue;
        minutes =
            tokens[j].kind == TokenKind::kSecond || tokens[j].kind == TokenKind::kElapsedSeconds;
        break;
      }
      if (minutes) tokens[i].kind = TokenKind::kMinute;
    }
  }

  // A view into the caller's code, which must outlive the parser. Run moves sections_ out, so each
  // Parser is used once.
  std::string_view code_;
  std::size_t pos_ = 0;
  std::vector<Section> sections_;
};

}  // namespace

bool Condition::Holds(double value) const {
  switch (op) {
    // A section with no condition accepts every value.
    case Op::kNone:
      return true;
    case Op::kLess:
      return value < operand;
    case Op::kLessEqual:
      return value <= operand;
    case Op::kGreater:
      return value > operand;
    case Op::kGreaterEqual:
      return value >= operand;
    case Op::kEqual:
      // Equality is an exact comparison of doubles.
      return value == operand;
    case Op::kNotEqual:
      return value != operand;
  }
  return true;
}

std::vector<Section> ParseFormatCode(std::string_view code) { return Parser(code).Run(); }

}  // namespace scrivo::spreadsheet
