#include "converter/readers/word/word_text_cleaner.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "converter/core/limits.h"
#include "platform/cp932/cp932.h"
#include "platform/memory/large_buffer.h"

namespace scrivo::word {
namespace {

constexpr std::uint8_t kFieldBegin = 0x13;
constexpr std::uint8_t kFieldSeparator = 0x14;
constexpr std::uint8_t kFieldEnd = 0x15;

// Walks one field; every scan stops at a NUL, at the field end or at the end
// of the data.
class FieldScanner {
 public:
  FieldScanner(std::span<const std::uint8_t> raw, std::size_t at) : raw_(raw), pos_(at) {}

  bool AtStop() const { return pos_ >= raw_.size() || raw_[pos_] == 0 || raw_[pos_] == kFieldEnd; }
  std::size_t pos() const { return pos_; }

  bool StartsWith(std::string_view word, bool ignoreCase) const {
    if (raw_.size() - pos_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      char c = static_cast<char>(raw_[pos_ + k]);
      char w = word[k];
      if (ignoreCase) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
      }
      if (c != w) return false;
    }
    return true;
  }
  void Skip(std::size_t n) { pos_ = std::min(raw_.size(), pos_ + n); }
  // Past one character; a double-byte character is one step, so that its
  // trail byte (which may be '\') is never read as field syntax.
  void Step() {
    const bool pair = platform::cp932::IsLeadByte(raw_[pos_]) && pos_ + 1 < raw_.size() &&
                      raw_[pos_ + 1] >= 0x40;
    pos_ += pair ? 2 : 1;
  }
  // Moves to the next `stop` byte (stays on it); false when a stop came first.
  bool SkipTo(std::uint8_t stop) {
    while (!AtStop() && raw_[pos_] != stop) Step();
    return !AtStop();
  }
  // The bytes up to the next `stop` byte (not included; the cursor stays on it).
  std::string_view TextTo(std::uint8_t stop) {
    const std::size_t start = pos_;
    SkipTo(stop);
    return {reinterpret_cast<const char*>(raw_.data()) + start, pos_ - start};
  }
  std::string_view TextToEnd() {
    const std::size_t start = pos_;
    while (!AtStop()) Step();
    return {reinterpret_cast<const char*>(raw_.data()) + start, pos_ - start};
  }

 private:
  std::span<const std::uint8_t> raw_;
  std::size_t pos_;
};

// The first byte at or after `i` below 0x20 (a control mark), or the size.
// Eight bytes at a time: (w - 0x20..) & ~w & 0x80.. marks the bytes below 0x20,
// and a false mark can only sit above a true one, so on a little-endian host
// the lowest mark is the first control byte.
std::size_t FindControl(std::span<const std::uint8_t> raw, std::size_t i) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    while (raw.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, raw.data() + i, sizeof word);
      const std::uint64_t marks = (word - kSpaces) & ~word & kHighs;
      if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      i += 8;
    }
  }
  while (i < raw.size() && raw[i] >= 0x20) ++i;
  return i;
}

}  // namespace

std::string FieldResult(std::span<const std::uint8_t> raw, std::size_t at, std::size_t& consumed) {
  std::string out;
  FieldScanner s(raw, at);
  while (!s.AtStop()) {
    if (s.StartsWith("\\ac(", true)) {
      // \ac(a,b): the text before the comma is dropped.
      s.Skip(4);
      if (s.SkipTo(',')) s.Skip(1);
      out += '(';
      out += s.TextTo(')');
      out += ')';
      if (!s.AtStop()) s.Skip(1);
    } else if (s.StartsWith("\\x(", false)) {
      s.Skip(3);
      out += '(';
      out += s.TextTo(')');
      out += ')';
      if (!s.AtStop()) s.Skip(1);
    } else if (s.StartsWith("\\ad(", false) || s.StartsWith("\\al(", false) ||
               s.StartsWith("\\ar(", false) || s.StartsWith("\\o(", false)) {
      // \o\ad(\s\up 9(reading),base) -> base(reading); ruby aligned to the
      // left or right (\al, \ar) reads the same way.
      s.SkipTo('(');
      if (!s.AtStop()) s.Skip(1);
      s.SkipTo('(');
      const std::string_view annotation = s.TextTo(',');
      if (!s.AtStop()) s.Skip(1);
      out += s.TextTo(')');
      out += annotation;
      if (!s.AtStop()) s.Skip(1);
    } else if (s.StartsWith("HYPERLINK", false)) {
      if (s.SkipTo(kFieldSeparator)) s.Skip(1);
      // Control marks inside the display text (pictures, a nested field's
      // marks) are not text, here as everywhere else.
      for (const char c : s.TextToEnd()) {
        if (static_cast<std::uint8_t>(c) >= 0x20) out += c;
      }
    } else {
      s.Step();
    }
  }
  std::size_t end = s.pos();
  if (end < raw.size() && raw[end] == kFieldEnd) ++end;
  consumed = end - at;
  return out;
}

std::string CleanWordText(std::span<const std::uint8_t> raw) {
  std::string out;
  platform::ReserveLarge(out, raw.size() + raw.size() / 16);
  const char* bytes = reinterpret_cast<const char*>(raw.data());
  std::size_t i = 0;
  while (i < raw.size() && out.size() < limits::kMaxTextBytes) {
    // Text runs go over whole; only control bytes need a look.
    const std::size_t end = FindControl(raw, i);
    out.append(bytes + i, end - i);
    i = end;
    if (i == raw.size()) break;
    const std::uint8_t c = raw[i];
    if (c == kFieldBegin) {
      std::size_t consumed = 0;
      out += FieldResult(raw, i, consumed);
      i += consumed;
      continue;
    }
    if (c == 0x0D || c == 0x0B) out += "\r\n";
    else if (c == 0x07 || c == 0x09) out += '\t';
    ++i;
  }
  return out;
}

}  // namespace scrivo::word
