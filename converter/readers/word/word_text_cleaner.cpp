#include "converter/readers/word/word_text_cleaner.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "converter/core/limits.h"
#include "converter/core/text_sink.h"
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
  // UTF-8 bytes of a character are never ASCII, so stepping byte by byte
  // never reads part of one as field syntax.
  void Step() { ++pos_; }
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

std::string EquationText(std::span<const std::uint8_t> instruction) {
  std::string out;
  FieldScanner s(instruction, 0);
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
      // Ruby aligned to the left or right (\al, \ar) reads the same way.
      s.SkipTo('(');
      if (!s.AtStop()) s.Skip(1);
      s.SkipTo('(');
      const std::string_view annotation = s.TextTo(',');
      if (!s.AtStop()) s.Skip(1);
      out += s.TextTo(')');
      out += annotation;
      if (!s.AtStop()) s.Skip(1);
    } else {
      s.Step();
    }
  }
  return out;
}

bool IsEquation(std::span<const std::uint8_t> instruction) {
  std::size_t i = 0;
  while (i < instruction.size() && instruction[i] == ' ') ++i;
  return i + 2 <= instruction.size() && (instruction[i] | 0x20) == 'e' &&
         (instruction[i + 1] | 0x20) == 'q' &&
         (i + 2 == instruction.size() || instruction[i + 2] <= ' ');
}

namespace {

// Turns raw text into clean text. Fields nest: a field is begin mark,
// instruction, optionally separator and result, end mark; only results are
// shown, and a field without a result (or an equation) shows the text of its
// instruction's equation groups.
class Cleaner {
 public:
  Cleaner(std::span<const std::uint8_t> raw, std::span<const std::size_t> rowEnds, TextSink& out)
      : raw_(raw), rowEnds_(rowEnds), out_(out) {}

  // Cleans from `i`; with `oneField`, stops after the field that begins at
  // `i` has ended. Returns the position after the last byte used.
  std::size_t Run(std::size_t i, bool oneField) {
    const char* bytes = reinterpret_cast<const char*>(raw_.data());
    while (i < raw_.size() && !out_.Full()) {
      // Text runs go over whole; only control bytes need a look.
      const std::size_t end = FindControl(raw_, i);
      if (noteStart_) {
        // The blank after a note's number at the start of its text is no text.
        while (i < end && raw_[i] == ' ') ++i;
        if (i < end) noteStart_ = false;
      }
      if (Visible()) out_.Append({bytes + i, end - i});
      i = end;
      if (i == raw_.size()) break;
      const std::uint8_t c = raw_[i];
      if (c == kFieldBegin) {
        Begin(i);
      } else if (c == kFieldSeparator) {
        Separate(i);
      } else if (c == kFieldEnd) {
        End(i);
        if (oneField && open_.empty() && deeper_ == 0) return i + 1;
      } else if (Visible()) {
        Mark(c, i);
      }
      ++i;
    }
    // A field cut off by the end of the text still shows its equation.
    if (!open_.empty() && hidden_ == 1 && deeper_ == 0 && !open_.back().inResult) {
      out_.Append(EquationText(raw_.subspan(open_.back().start + 1)));
    }
    return i;
  }

 private:
  bool Visible() const { return hidden_ == 0 && deeper_ == 0; }

  struct OpenField {
    std::size_t start;         // the begin mark
    std::size_t separator;     // the separator, or the end of the data
    bool inResult = false;     // past the separator of a field that is no equation
  };

  void Begin(std::size_t at) {
    if (deeper_ > 0 || open_.size() >= static_cast<std::size_t>(limits::kMaxNesting)) {
      ++deeper_;  // nested too deep: the whole field is left out
      return;
    }
    open_.push_back({at, raw_.size()});
    ++hidden_;
  }

  void Separate(std::size_t at) {
    if (deeper_ > 0 || open_.empty()) return;
    OpenField& field = open_.back();
    if (field.inResult || field.separator != raw_.size()) return;
    field.separator = at;
    if (IsEquation(raw_.subspan(field.start + 1, at - field.start - 1))) return;
    field.inResult = true;
    --hidden_;
  }

  void End(std::size_t at) {
    if (deeper_ > 0) {
      --deeper_;
      return;
    }
    if (open_.empty()) return;  // a stray end mark
    const OpenField field = open_.back();
    open_.pop_back();
    if (field.inResult) return;
    --hidden_;
    if (hidden_ == 0) {
      const std::size_t stop = std::min(field.separator, at);
      out_.Append(EquationText(raw_.subspan(field.start + 1, stop - field.start - 1)));
    }
  }

  bool AtLineStart() const { return out_.Empty() || out_.Last() == '\n'; }

  void Mark(std::uint8_t c, std::size_t at) {
    if (c == 0x09 && noteStart_) return;
    noteStart_ = false;
    if (c == 0x0D || c == 0x0B) {
      out_.LineBreak();
    } else if (c == 0x0C) {
      // A section or page break ends its paragraph, unless a paragraph mark
      // follows or the line is empty.
      if (!AtLineStart() && (at + 1 == raw_.size() || raw_[at + 1] != 0x0D)) out_.LineBreak();
    } else if (c == 0x02) {
      noteStart_ = AtLineStart();  // a note's own number starts its text
    } else if (c == 0x07) {
      while (nextRowEnd_ < rowEnds_.size() && rowEnds_[nextRowEnd_] < at) ++nextRowEnd_;
      if (nextRowEnd_ < rowEnds_.size() && rowEnds_[nextRowEnd_] == at) {
        // The row ends: its last cell needs no separator after it.
        if (cellTabAt_ == out_.Size() && !out_.Full()) out_.Str().pop_back();
        out_.LineBreak();
      } else {
        out_.Append("\t");
        cellTabAt_ = out_.Size();
      }
    } else if (c == 0x09) {
      out_.Append("\t");
    }
  }

  std::span<const std::uint8_t> raw_;
  std::span<const std::size_t> rowEnds_;
  TextSink& out_;
  std::vector<OpenField> open_;
  std::size_t hidden_ = 0;    // open fields whose instruction is being read
  std::size_t deeper_ = 0;    // open fields beyond the nesting limit
  std::size_t nextRowEnd_ = 0;
  std::size_t cellTabAt_ = std::string::npos;  // output size just after a cell's tab
  bool noteStart_ = false;  // after the number that starts a note's text
};

}  // namespace

std::string FieldResult(std::span<const std::uint8_t> raw, std::size_t at, std::size_t& consumed) {
  TextSink out;
  consumed = Cleaner(raw, {}, out).Run(at, true) - at;
  return out.Take();
}

void CleanWordText(std::span<const std::uint8_t> raw, std::span<const std::size_t> rowEnds, TextSink& sink) {
  platform::ReserveLarge(sink.Str(), std::min(sink.Room(), raw.size() + raw.size() / 16));
  Cleaner(raw, rowEnds, sink).Run(0, false);
}

std::string CleanWordText(std::span<const std::uint8_t> raw, std::span<const std::size_t> rowEnds) {
  TextSink sink;
  CleanWordText(raw, rowEnds, sink);
  return sink.Take();
}

}  // namespace scrivo::word
