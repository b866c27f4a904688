#include "converter/readers/word/rtf_reader.h"

#include <charconv>
#include <optional>
#include <vector>

#include "converter/core/limits.h"
#include "platform/cp932/cp932.h"

namespace scrivo::word {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxWordLetters = 255;
constexpr std::size_t kMaxParameterChars = 255;

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsPrintable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The parameter of a control word as a number; nullopt when it is none.
std::optional<long> Number(std::string_view parameter) {
  long value = 0;
  const char* end = parameter.data() + parameter.size();
  const auto [ptr, ec] = std::from_chars(parameter.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Fallback count of \ucN per group: a group's value ends with the group. Very
// deep nesting stops saving values instead of growing without bound.
class FallbackCounts {
 public:
  int Current() const { return current_; }
  void Set(long n) { current_ = n < 0 ? 0 : (n > 16 ? 16 : static_cast<int>(n)); }
  void Open() {
    if (saved_.size() < static_cast<std::size_t>(limits::kMaxNesting)) saved_.push_back(current_);
    else ++unsaved_;
  }
  void Close() {
    if (unsaved_ > 0) --unsaved_;
    else if (!saved_.empty()) {
      current_ = saved_.back();
      saved_.pop_back();
    }
  }

 private:
  int current_ = 1;
  std::vector<int> saved_;
  std::size_t unsaved_ = 0;
};

// Bytes taken by the fallback characters after a \uN: `count` characters, each
// a \'hh escape or one other byte; a group brace or another control word ends
// the fallback early.
std::size_t FallbackLength(Bytes data, std::size_t at, int count) {
  std::size_t i = at;
  for (int n = 0; n < count && i < data.size(); ++n) {
    const std::uint8_t c = data[i];
    if (c == '{' || c == '}') break;
    if (c == '\\') {
      if (i + 1 < data.size() && data[i + 1] == '\'') {
        i = std::min(data.size(), i + 4);
        continue;
      }
      break;
    }
    ++i;
  }
  return i - at;
}

// The Shift_JIS form of one \uN unit; low surrogates add nothing so that a
// character outside the BMP gives one '?'.
void WriteUnit(long n, std::string& out) {
  if (n < 0) n += 65536;
  if (n < 0x20 || n > 0xFFFF) return;
  const auto unit = static_cast<char16_t>(n);
  if (unit >= 0xDC00 && unit <= 0xDFFF) return;
  const auto code = platform::cp932::EncodeUnit(unit);
  if (!code) {
    out.push_back(platform::cp932::kReplacement);
    return;
  }
  if (*code > 0xFF) out.push_back(static_cast<char>(*code >> 8));
  out.push_back(static_cast<char>(*code & 0xFF));
}

}  // namespace

std::uint8_t HexByte(char high, char low) {
  const int h = HexDigit(high).value_or(0);
  const auto l = HexDigit(low);
  return static_cast<std::uint8_t>(l ? h * 16 + *l : h * 16);
}

ControlWord ReadControlWord(Bytes data, std::size_t at) {
  ControlWord cw;
  if (at >= data.size()) return cw;
  const char* text = reinterpret_cast<const char*>(data.data());
  if (!IsLetter(data[at])) {
    cw.word = {text + at, 1};
    cw.consumed = 1;
    return cw;
  }
  std::size_t i = at;
  while (i < data.size() && IsLetter(data[i]) && i - at < kMaxWordLetters) ++i;
  cw.word = {text + at, i - at};
  const std::size_t digits = i;
  while (i < data.size() && (IsDigit(data[i]) || data[i] == '-') &&
         i - digits < kMaxParameterChars) {
    ++i;
  }
  cw.parameter = {text + digits, i - digits};
  if (cw.word == "pntxta" || cw.word == "pntxtb") {
    // The list number's text is dropped, up to the group's closing brace.
    while (i < data.size() && data[i] != '}') ++i;
  } else if ((cw.word == "sn" || cw.word == "sv") && i < data.size() && data[i] == ' ') {
    ++i;
    while (i < data.size() && (IsLetter(data[i]) || IsDigit(data[i]))) ++i;
  }
  cw.consumed = i - at;
  return cw;
}

std::string ReadRtf(Bytes data) {
  std::string out;
  out.reserve(data.size() / 2);
  long depth = 0;
  long skipDepth = -1;  // >= 0: the depth of a picture or object group being dropped
  bool started = false;
  FallbackCounts fallback;
  std::size_t i = 0;
  while (i < data.size()) {
    const std::uint8_t c = data[i];
    const bool writing = started && skipDepth < 0;
    if (c == '{') {
      ++depth;
      fallback.Open();
      ++i;
    } else if (c == '}') {
      --depth;
      if (depth < skipDepth) skipDepth = -1;
      fallback.Close();
      ++i;
    } else if (c == '\\' && i + 1 < data.size() && data[i + 1] == '\'') {
      const char high = i + 2 < data.size() ? static_cast<char>(data[i + 2]) : '\0';
      const char low = i + 3 < data.size() ? static_cast<char>(data[i + 3]) : '\0';
      if (writing) out.push_back(static_cast<char>(HexByte(high, low)));
      i = std::min(data.size(), i + 4);
    } else if (c == '\\') {
      const ControlWord cw = ReadControlWord(data, i + 1);
      i += 1 + cw.consumed;
      if (cw.word == "par") {
        if (skipDepth < 0) {
          out += "\r\n";
          started = true;
        }
      } else if (cw.word == "plain") {
        if (skipDepth < 0) started = true;
      } else if (cw.word == "pict" || cw.word == "object") {
        skipDepth = depth;
      } else if (cw.word == "uc") {
        if (const auto n = Number(cw.parameter)) fallback.Set(*n);
      } else if (cw.word == "u") {
        if (const auto n = Number(cw.parameter)) {
          if (writing) WriteUnit(*n, out);
          if (i < data.size() && data[i] == ' ') ++i;  // the delimiter belongs to \uN
          i += FallbackLength(data, i, fallback.Current());
        }
      }
    } else {
      // A run of ordinary bytes up to the next brace or backslash.
      std::size_t end = i + 1;
      while (end < data.size() && data[end] != '{' && data[end] != '}' && data[end] != '\\') ++end;
      if (writing) {
        for (; i < end; ++i) {
          if (IsPrintable(data[i])) out.push_back(static_cast<char>(data[i]));
        }
      }
      i = end;
    }
  }
  return out;
}

}  // namespace scrivo::word
