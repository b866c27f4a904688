/*
 * Turns one number section and a non-negative value into text. NumberSectionText applies the
 * section's percent and thousands scaling, then picks a form from the parser's layout: scientific
 * when there is an exponent, a fraction when there is a slash, fixed decimals otherwise. Fixed and
 * Scientific round through the decimal-digit helpers and hand the digits to PlaceDigits.
 * PlaceDigits walks the tokens, fills integer placeholders through IntegerPlacer and fills
 * fraction placeholders left to right. Fraction finds its own integer, numerator and denominator
 * tokens and approximates the value with continued fractions. Each form reports through allZero
 * whether only zeros are shown, so the caller can drop the sign.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "converter/spreadsheet/decimal_digits.h"
#include "converter/spreadsheet/general_number.h"
#include "converter/spreadsheet/section_text.h"

namespace scrivo::spreadsheet {
namespace {

constexpr std::size_t kNone = NumberLayout::kNone;
// Fractions look for denominators up to 10^9 - 1: the digits an int64 product keeps exact.
constexpr int kMaxDenominatorDigits = 9;

bool IsDigit(const Token& t) { return t.kind == TokenKind::kDigit; }

// Text of an integer's digits placed into digit placeholders, right-aligned:
// extra digits go before the first placeholder, '0' pads with zeros, '?' with
// blanks, '#' with nothing. `places` are the placeholders' symbols.
class IntegerPlacer {
 public:
  IntegerPlacer(std::string digits, int places, bool thousands)
      : digits_(std::move(digits)), places_(places), thousands_(thousands) {}

  // Appends what the k-th placeholder (from the left) shows.
  void Place(std::string& out, int k, char symbol) {
    const int length = static_cast<int>(digits_.size());
    // position is the power of ten this placeholder stands for: with 4 placeholders, k = 0 holds
    // the thousands digit and k = 3 the units.
    const int position = places_ - 1 - k;
    if (k == 0) {
      // The leftmost placeholder also takes every digit that has no placeholder of its own:
      // 1234567 in four places writes 123 here, before the 4 of its own position.
      for (int p = length - 1; p >= places_; --p) Emit(out, digits_[length - 1 - p], p);
    }
    if (position < length)
      Emit(out, digits_[length - 1 - position], position);
    else if (symbol == '0')
      Emit(out, '0', position);
    else if (symbol == '?')
      out += ' ';
  }

 private:
  void Emit(std::string& out, char digit, int position) {
    out += digit;
    // The separator follows the digit at positions 3, 6, 9 and so on, so 1234567 becomes
    // 1,234,567; padding zeros in those positions get one too.
    if (thousands_ && position > 0 && position % 3 == 0) out += ',';
  }

  std::string digits_;
  int places_;
  bool thousands_;
};

int CountDigits(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) n += IsDigit(tokens[i]);
  return n;
}

// Tokens from `from` to `to` with the number's integer digits and fraction
// digits in their placeholders; literals, the point and '%' as they stand.
void PlaceDigits(std::string& out, const std::vector<Token>& tokens, const NumberLayout& layout,
                 std::size_t from, std::size_t to, const Digits& rounded, int fractionPlaces,
                 double value, int generalDecimals) {
  // Without a point before `to`, every placeholder in the range is an integer one.
  const std::size_t point = layout.point != kNone && layout.point < to ? layout.point : to;
  const int integerPlaces = CountDigits(tokens, from, point);
  IntegerPlacer integer(IntegerDigits(rounded), integerPlaces, layout.thousands);
  const std::string fraction = FractionDigits(rounded, fractionPlaces);
  // Trailing zeros under '#' vanish and under '?' become blanks.
  std::vector<char> fractionSymbols;
  for (std::size_t i = point; i < to; ++i)
    if (IsDigit(tokens[i])) fractionSymbols.push_back(tokens[i].symbol);
  // Counts the fraction digits to keep, dropping zeros from the right while they sit under '#' or
  // '?': 1.5 under 0.0# rounds to fraction 50, keeps one digit and shows 1.5.
  int significant = fractionPlaces;
  while (significant > 0 && fractionSymbols[static_cast<std::size_t>(significant - 1)] != '0' &&
         fraction[static_cast<std::size_t>(significant - 1)] == '0')
    --significant;

  int k = 0, f = 0;
  for (std::size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::kDigit:
        if (i < point) {
          integer.Place(out, k++, t.symbol);
        } else {
          // Past the kept digits, '?' keeps its width as a blank and '#' shows nothing.
          if (f < significant)
            out += fraction[static_cast<std::size_t>(f)];
          else if (t.symbol == '?')
            out += ' ';
          ++f;
        }
        break;
      case TokenKind::kPoint:
        out += '.';
        break;
      case TokenKind::kPercent:
        out += '%';
        break;
      case TokenKind::kComma:
        // Thousands and scaling commas live in the layout; only commas the parser marked as text
        // are written.
        if (layout.literalComma[i]) out += ',';
        break;
      case TokenKind::kSlash:
        out += '/';
        break;
      // General shows the scaled magnitude unrounded and ignores generalDecimals, which only '@'
      // passes on.
      case TokenKind::kGeneral:
        out += GeneralNumber(value);
        break;
      case TokenKind::kAt:
        out += GeneralNumber(value, generalDecimals);
        break;
      case TokenKind::kLiteral:
        out += t.text;
        break;
      default:
        break;
    }
  }
}

// The literals and percent signs after the digits of a scientific or fraction form.
void AppendTail(std::string& out, const std::vector<Token>& tokens, std::size_t from) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::kLiteral)
      out += tokens[i].text;
    else if (tokens[i].kind == TokenKind::kPercent)
      out += '%';
  }
}

std::string Fixed(const std::vector<Token>& tokens, const NumberLayout& layout, double value,
                  int generalDecimals, bool& allZero) {
  const int fractionPlaces =
      layout.point == kNone ? 0 : CountDigits(tokens, layout.point, tokens.size());
  // Rounds to as many decimals as there are placeholders after the point, or to a whole number
  // when there is no point; 0.004 under 0.00 rounds to nothing and counts as all zeros.
  const Digits rounded = RoundAt(SignificantDigits(value), fractionPlaces);
  allZero = rounded.digits.empty();
  for (const Token& t : tokens) {
    // General and '@' show the value unrounded, so only an exact zero counts as all zeros there.
    if (t.kind == TokenKind::kGeneral || t.kind == TokenKind::kAt) allZero = value == 0;
  }
  std::string out;
  PlaceDigits(out, tokens, layout, 0, tokens.size(), rounded, fractionPlaces, value,
              generalDecimals);
  return out;
}

std::string Scientific(const std::vector<Token>& tokens, const NumberLayout& layout, double value,
                       int generalDecimals, bool& allZero) {
  const std::size_t e = layout.exponent;
  const std::size_t point = layout.point != kNone && layout.point < e ? layout.point : e;
  const int integerPlaces = std::max(1, CountDigits(tokens, 0, point));
  const int fractionPlaces = CountDigits(tokens, point, e);
  bool engineering = false;
  for (std::size_t i = 0; i < point; ++i) {
    if (IsDigit(tokens[i])) {
      // More than one integer place led by '#' selects engineering form, where the exponent is a
      // multiple of the integer places: 12345 under ##0.0E+0 shows 12.3E+3.
      engineering = integerPlaces > 1 && tokens[i].symbol == '#';
      break;
    }
  }
  const Digits exact = SignificantDigits(value);
  Digits mantissa;
  int exponent = 0;
  if (!exact.digits.empty()) {
    // The double modulo keeps the remainder non-negative for negative exponents. A second attempt
    // starts one power higher when rounding overflows: 9.999 under 0.00E+0 first rounds to 10.00,
    // then as 0.9999 times 10 to 1.00E+1.
    for (int top = exact.exponent, attempt = 0; attempt < 2; ++attempt, ++top) {
      exponent = engineering ? top - ((top % integerPlaces) + integerPlaces) % integerPlaces
                             : top - (integerPlaces - 1);
      mantissa = RoundAt(Digits{exact.digits, exact.exponent - exponent}, fractionPlaces);
      // Rounding may carry into one more integer digit than the placeholders hold.
      if (mantissa.exponent < integerPlaces) break;
    }
  }
  allZero = mantissa.digits.empty();
  std::string out;
  PlaceDigits(out, tokens, layout, 0, e, mantissa, fractionPlaces, value, generalDecimals);
  out += 'E';
  // A minus appears for any negative exponent; a plus appears only when the code wrote E+.
  if (exponent < 0)
    out += '-';
  else if (tokens[e].symbol == '+')
    out += '+';
  int minimum = 0;
  std::size_t end = e + 1;
  while (end < tokens.size() && IsDigit(tokens[end])) minimum += tokens[end++].symbol == '0';
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minimum)
    digits.insert(0, static_cast<std::size_t>(minimum) - digits.size(), '0');
  out += digits;
  AppendTail(out, tokens, end);
  return out;
}

// The closest n/d with d <= maxDenominator (continued fractions), 0 <= x < 2^53.
void BestFraction(double x, std::int64_t maxDenominator, std::int64_t& n, std::int64_t& d) {
  // Numerators near x * denominator must fit 64 bits.
  if (x > 1) maxDenominator = std::min(maxDenominator, static_cast<std::int64_t>(9e18 / x));
  maxDenominator = std::max<std::int64_t>(maxDenominator, 1);
  std::int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double rest = x;
  for (int step = 0; step < 64; ++step) {
    const double a = std::floor(rest);
    if (a > 9e15) break;
    const auto ai = static_cast<std::int64_t>(a);
    // On the first step q1 is 0 and this test is skipped, so the first convergent floor(x)/1 is
    // always taken.
    if (q1 != 0 && ai > (maxDenominator - q0) / q1) {
      // The best semiconvergent within the bound competes with the last convergent.
      const std::int64_t k = (maxDenominator - q0) / q1;
      const std::int64_t pk = p0 + k * p1, qk = q0 + k * q1;
      if (k > 0 && std::fabs(x - static_cast<double>(pk) / static_cast<double>(qk)) <
                       std::fabs(x - static_cast<double>(p1) / static_cast<double>(q1))) {
        p1 = pk;
        q1 = qk;
      }
      break;
    }
    const std::int64_t p2 = p0 + ai * p1, q2 = q0 + ai * q1;
    if (q2 > maxDenominator) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    const double frac = rest - a;
    // A nearly exact remainder ends the expansion: for 1/3 with a bound of 9, the convergents are
    // 0/1 and then 1/3, and the expansion stops there.
    if (frac < 1e-12) break;
    rest = 1.0 / frac;
  }
  // When no convergent was taken, the value rounded to a whole number is used, over 1.
  if (q1 == 0) {
    n = static_cast<std::int64_t>(std::llround(x));
    d = 1;
  } else {
    n = p1;
    d = q1;
  }
}

std::string Fraction(const std::vector<Token>& tokens, const NumberLayout& layout, double value,
                     bool& allZero) {
  const std::size_t slash = layout.slash;
  // Numerator placeholders directly before the bar; an integer part before them.
  std::size_t numeratorStart = slash;
  while (numeratorStart > 0 && IsDigit(tokens[numeratorStart - 1])) --numeratorStart;
  // Steps back over the text between the integer part and the numerator, such as the blank in #
  // ?/?. The step stops at the integer part's last placeholder, or at 0 when there is none.
  std::size_t integerEnd = numeratorStart;
  while (integerEnd > 0 && !IsDigit(tokens[integerEnd - 1])) --integerEnd;
  const bool hasInteger = integerEnd > 0;
  std::size_t integerStart = integerEnd;
  while (integerStart > 0 &&
         (IsDigit(tokens[integerStart - 1]) || tokens[integerStart - 1].kind == TokenKind::kComma))
    --integerStart;

  // The denominator: placeholders (the most digits allowed) or a fixed number.
  std::string denominatorText;
  std::string_view denominatorTail;  // text that follows a fixed denominator in one literal
  std::size_t after = slash + 1;
  for (; after < tokens.size(); ++after) {
    const Token& t = tokens[after];
    if (IsDigit(t)) {
      denominatorText += t.symbol;
      continue;
    }
    if (t.kind != TokenKind::kLiteral) break;
    // A fixed denominator such as 16 arrives as literal text. Its leading digits join the
    // denominator, and the text after them becomes the tail.
    const std::size_t digits = std::min(t.text.find_first_not_of("0123456789"), t.text.size());
    if (digits == 0) break;
    denominatorText += t.text.substr(0, digits);
    if (digits < t.text.size()) {
      denominatorTail = std::string_view(t.text).substr(digits);
      ++after;
      break;
    }
  }
  if (denominatorText.empty()) denominatorText = "?";  // "?/1 kg": digits run into text
  // Placeholders contribute #, ? or 0, so a leading 1 to 9 can only come from a literal and means
  // a fixed denominator.
  const bool fixed = denominatorText[0] >= '1' && denominatorText[0] <= '9';

  if (value >= 9e15) {  // no fraction is left to show
    allZero = false;
    return GeneralNumber(value);
  }
  // Without integer placeholders the whole value goes into the fraction: 1.5 under ?/? gives 3/2.
  double whole = hasInteger ? std::floor(value) : 0;
  const double part = value - whole;
  std::int64_t n = 0, d = 1;
  if (fixed) {
    if (denominatorText.size() > kMaxDenominatorDigits)
      denominatorText.resize(kMaxDenominatorDigits);
    d = std::stoll(denominatorText);
    // The numerator is rounded to the nearest count of that denominator: 0.3 over 16 is 4.8, shown
    // as 5/16.
    n = std::llround(part * static_cast<double>(d));
  } else {
    const int places =
        std::min<int>(static_cast<int>(denominatorText.size()), kMaxDenominatorDigits);
    std::int64_t maxDenominator = 1;
    for (int i = 0; i < places; ++i) maxDenominator *= 10;
    // One placeholder allows denominators up to 9, two up to 99, and so on.
    BestFraction(part, maxDenominator - 1, n, d);
  }
  // A fraction that rounds up to one is carried into the whole number: 2.97 under # ?/? gives 2
  // and 1/1, shown as 3.
  if (hasInteger && n == d) {
    whole += 1;
    n = 0;
  }
  allZero = whole == 0 && n == 0;

  std::string out;
  for (std::size_t i = 0; i < integerStart; ++i)
    if (tokens[i].kind == TokenKind::kLiteral) out += tokens[i].text;
  const std::string wholeText = IntegerDigits(SignificantDigits(whole));
  // The whole number is written when it is nonzero or when no fraction follows, so 0.5 shows 1/2
  // and 0 shows 0.
  if (hasInteger && (n == 0 || !wholeText.empty())) out += wholeText.empty() ? "0" : wholeText;
  if (!hasInteger || n != 0) {
    // The text between the integer part and the numerator appears only beside a whole number.
    if (!wholeText.empty()) {
      for (std::size_t i = integerEnd; i < numeratorStart; ++i)
        if (tokens[i].kind == TokenKind::kLiteral) out += tokens[i].text;
    }
    out += std::to_string(n) + "/" + std::to_string(d);
  }
  out += denominatorTail;
  AppendTail(out, tokens, after);
  return out;
}

}  // namespace

std::string NumberSectionText(const Section& section, double value, int generalDecimals,
                              bool& allZero) {
  const NumberLayout& layout = section.layout;
  // Each '%' multiplies by 100 and each trailing comma divides by 1000: 1234567 under 0.0,, shows
  // 1.2.
  for (int i = 0; i < layout.percent; ++i) value *= 100;
  for (int i = 0; i < layout.scaling; ++i) value /= 1000;
  // Each form sets allZero again; this value stands only for the #NUM! result.
  allZero = value == 0;
  if (!std::isfinite(value)) return "#NUM!";
  // The exponent is checked before the slash, so a code with both is formatted as scientific.
  if (layout.exponent != kNone)
    return Scientific(section.tokens, layout, value, generalDecimals, allZero);
  if (layout.slash != kNone) return Fraction(section.tokens, layout, value, allZero);
  return Fixed(section.tokens, layout, value, generalDecimals, allZero);
}

}  // namespace scrivo::spreadsheet
