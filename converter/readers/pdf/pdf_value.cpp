/*
 * Parses PDF object syntax into PdfValue trees by recursive descent over one string_view, with a
 * single read position that every step moves forward. Value picks a branch by the first character;
 * arrays and dictionaries recurse with a depth count. A bare R becomes a marker name, which the
 * enclosing array or dictionary folds, with the two numbers before it, into a reference. Resolve
 * follows references through PdfDocument's undecoded objects and parses their bodies again with
 * the same parser.
 */
#include "converter/readers/pdf/pdf_value.h"

#include <cstdlib>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {
namespace {

// Nesting past this depth gives up the rest of the text. Arrays, dictionaries and strings past
// their bounds are still read to their end, but whatever lies beyond the bound is dropped.
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxItems = 1 << 16;
constexpr std::size_t kMaxStringBytes = std::size_t{1} << 20;

class Parser {
 public:
  explicit Parser(std::string_view text) : t_(text) {}

  PdfValue Value(int depth) {
    PdfValue v;
    Skip();
    // Past the depth bound the position jumps to the end, so every enclosing loop stops too and
    // the tree built so far is returned.
    if (p_ >= t_.size() || depth > kMaxDepth) {
      p_ = t_.size();
      return v;
    }
    const char c = t_[p_];
    if (c == '<' && At(p_ + 1) == '<') {
      p_ += 2;
      v.kind = PdfValue::kDict;
      DictEntries(v, depth, true);
    } else if (c == '[') {
      ++p_;
      v.kind = PdfValue::kArray;
      for (;;) {
        Skip();
        if (p_ >= t_.size()) break;
        if (t_[p_] == ']') {
          ++p_;
          break;
        }
        const std::size_t before = p_;
        PdfValue item = Value(depth + 1);
        if (p_ == before) ++p_;  // a stray delimiter
        if (v.items.size() < kMaxItems) v.items.push_back(std::move(item));
      }
      // Folding after the loop turns "[5 0 R 7]" into a reference to object 5 followed by the
      // number 7.
      FoldReferences(v.items);
    } else if (c == '/') {
      v.kind = PdfValue::kName;
      ++p_;
      while (p_ < t_.size() && IsRegular(static_cast<unsigned char>(t_[p_]))) v.text += t_[p_++];
    } else if (c == '(') {
      v.kind = PdfValue::kString;
      Literal(v.text);
    } else if (c == '<') {
      v.kind = PdfValue::kString;
      Hex(v.text);
    } else if (IsDigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      v.kind = PdfValue::kNumber;
      const std::size_t start = p_;
      while (p_ < t_.size() && (IsDigit(static_cast<unsigned char>(t_[p_])) || t_[p_] == '-' || t_[p_] == '+' || t_[p_] == '.')) ++p_;
      // At most 64 characters reach strtod; a run such as "1-2" is taken only as far as strtod
      // reads it, here 1.
      const std::string number(t_.substr(start, std::min<std::size_t>(p_ - start, 64)));
      v.number = std::strtod(number.c_str(), nullptr);
    } else if (IsRegular(static_cast<unsigned char>(c))) {
      const std::size_t start = p_;
      while (p_ < t_.size() && IsRegular(static_cast<unsigned char>(t_[p_]))) ++p_;
      const std::string_view word = t_.substr(start, p_ - start);
      // Any other bare word, such as null, leaves the value null.
      if (word == "true" || word == "false") {
        v.kind = PdfValue::kBool;
        v.number = word == "true" ? 1 : 0;
      } else if (word == "R") {
        v.kind = PdfValue::kName;  // folded into a reference by the container
        // The leading \x01 keeps this marker apart from the text "R" that the name /R gets.
        v.text = "\x01R";
      }
    } else {
      // A delimiter that starts no value, such as a stray ")" or a single ">", is stepped over and
      // gives null.
      ++p_;
    }
    return v;
  }

  // Reads key-value pairs up to ">>" when `closed`, otherwise to the end of the text. A non-name
  // where a key belongs is parsed and thrown away, so keys stay paired with their values.
  void DictEntries(PdfValue& v, int depth, bool closed) {
    for (;;) {
      Skip();
      if (p_ >= t_.size()) break;
      if (closed && t_[p_] == '>' && At(p_ + 1) == '>') {
        p_ += 2;
        break;
      }
      if (t_[p_] != '/') {
        const std::size_t before = p_;
        Value(depth + 1);
        if (p_ == before) ++p_;
        continue;
      }
      PdfValue key = Value(depth + 1);
      std::vector<PdfValue> value;
      value.push_back(Value(depth + 1));
      // "5 0 R": two numbers and R make one reference.
      const std::size_t mark = p_;
      PdfValue second = Value(depth + 1);
      PdfValue third = second.kind == PdfValue::kNumber ? Value(depth + 1) : PdfValue{};
      if (value[0].kind == PdfValue::kNumber && second.kind == PdfValue::kNumber && third.IsName("\x01R")) {
        PdfValue ref;
        ref.kind = PdfValue::kRef;
        // The generation number is dropped; only the object number is kept.
        ref.ref = static_cast<std::int32_t>(value[0].number);
        value[0] = std::move(ref);
      } else {
        // Not a reference: the position goes back to just after the value, so the lookahead is
        // read again as the next key.
        p_ = mark;
      }
      if (v.entries.size() < kMaxItems) v.entries.emplace_back(std::move(key.text), std::move(value[0]));
    }
  }

  std::size_t pos() const { return p_; }

 private:
  char At(std::size_t p) const { return p < t_.size() ? t_[p] : '\0'; }
  // Passes white space and % comments up to their line end, looping so that several comment lines
  // in a row are all passed.
  void Skip() {
    for (;;) {
      while (p_ < t_.size() && IsSpace(static_cast<unsigned char>(t_[p_]))) ++p_;
      if (p_ < t_.size() && t_[p_] == '%') {
        while (p_ < t_.size() && t_[p_] != '\r' && t_[p_] != '\n') ++p_;
        continue;
      }
      return;
    }
  }
  static void FoldReferences(std::vector<PdfValue>& items) {
    std::vector<PdfValue> folded;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i + 2 < items.size() && items[i].kind == PdfValue::kNumber && items[i + 1].kind == PdfValue::kNumber &&
          items[i + 2].IsName("\x01R")) {
        PdfValue ref;
        ref.kind = PdfValue::kRef;
        ref.ref = static_cast<std::int32_t>(items[i].number);
        folded.push_back(std::move(ref));
        i += 2;
      } else {
        folded.push_back(std::move(items[i]));
      }
    }
    items = std::move(folded);
  }
  // Nested parentheses are counted and kept as bytes; an unbalanced string runs to the end of the
  // text.
  void Literal(std::string& out) {
    ++p_;
    int depth = 1;
    while (p_ < t_.size()) {
      char c = t_[p_++];
      if (c == ')' && --depth == 0) return;
      if (c == '(') ++depth;
      if (c == '\\' && p_ < t_.size()) {
        const char e = t_[p_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          // A backslash before a line break joins the lines: neither byte is kept, and CR LF
          // counts as one break.
          case '\r':
            if (At(p_) == '\n') ++p_;
            continue;
          case '\n':
            continue;
          default:
            // Up to three octal digits make one byte, with bits above eight dropped: \101 gives
            // "A", \400 gives 0.
            if (e >= '0' && e <= '7') {
              unsigned v = static_cast<unsigned>(e - '0');
              for (int i = 0; i < 2 && At(p_) >= '0' && At(p_) <= '7'; ++i) v = v * 8 + static_cast<unsigned>(t_[p_++] - '0');
              c = static_cast<char>(v & 0xFF);
            } else {
              // An unknown escape keeps the escaped character, so \( and \) give parentheses that
              // do not count toward nesting.
              c = e;
            }
        }
      }
      if (out.size() < kMaxStringBytes) out.push_back(c);
    }
  }
  // Characters that are not hex digits, white space among them, are skipped. An odd last digit is
  // padded with zero, so <4> gives the one byte 0x40.
  void Hex(std::string& out) {
    ++p_;
    int high = -1;
    while (p_ < t_.size() && t_[p_] != '>') {
      const int d = HexDigitValue(static_cast<unsigned char>(t_[p_++]));
      if (d < 0) continue;
      if (high < 0) {
        high = d;
      } else {
        if (out.size() < kMaxStringBytes) out.push_back(static_cast<char>(high << 4 | d));
        high = -1;
      }
    }
    if (high >= 0 && out.size() < kMaxStringBytes) out.push_back(static_cast<char>(high << 4));
    if (p_ < t_.size()) ++p_;
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

// Get returns a reference to this for a missing key, so it must live for the whole program.
const PdfValue kNullValue;

}  // namespace

// A linear scan; when a key appears more than once, the first entry wins.
const PdfValue& PdfValue::Get(std::string_view key) const {
  for (const auto& [k, v] : entries) {
    if (k == key) return v;
  }
  return kNullValue;
}

PdfValue ParseValue(std::string_view text) { return Parser(text).Value(0); }

PdfValue ParseDictionaryBody(std::string_view body) {
  PdfValue v;
  v.kind = PdfValue::kDict;
  Parser(body).DictEntries(v, 0, false);
  return v;
}

PdfValue Resolve(PdfDocument& doc, const PdfValue& value) {
  PdfValue current = value;
  // At most eight hops, so a cycle of references ends in null.
  for (int hops = 0; current.kind == PdfValue::kRef && hops < 8; ++hops) {
    PdfObject* obj = doc.LoadObjectUndecoded(current.ref);
    if (!obj) return {};
    switch (obj->type) {
      case kDictionary:
      case kStream:
        // A stream gives only its dictionary; the data after it is not parsed.
        return ParseDictionaryBody(obj->body);
      case kArray: {
        // The body is wrapped in brackets so that ParseValue reads it as one array.
        const std::string text = "[" + std::string(obj->body) + "]";
        return ParseValue(text);
      }
      case kNumber: {
        PdfValue n;
        n.kind = PdfValue::kNumber;
        n.number = obj->value;
        return n;
      }
      case kName:
        // The body is parsed and the loop goes on. A value that parses to a reference is followed
        // further; anything else ends the loop and is returned.
        current = ParseValue(obj->body);
        break;
      case kReference:
        current.ref = obj->value;
        break;
      default:
        return {};
    }
  }
  return current.kind == PdfValue::kRef ? PdfValue{} : current;
}

}  // namespace scrivo::pdf
