/*
 * Parses the numbering part into per-definition level tables plus a map from list ids to those
 * definitions, and parses the styles part into each style's list id, level and base style. Labels
 * are then produced as list paragraphs arrive. NumberingHandler fills the two maps that
 * ListNumbering::Load hands it. Next looks up a list's definition, advances a counter kept per
 * definition, clears the deeper counters and expands the level text. StylesHandler fills the table
 * that StyleNumbering::Of walks through base styles. Load has to run first: before it, Next
 * returns "" and Of returns {0, 0}.
 */
#include "converter/readers/ooxml/list_numbering.h"

#include <charconv>

#include "converter/core/roman_numerals.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// Caps how many abstract definitions, list ids and styles are stored; entries met once a map is
// full are dropped.
constexpr std::size_t kMaxDefinitions = 65536;

// Reads a leading decimal number with an optional minus sign, so "3x" gives 3; empty, non-numeric
// or out-of-range text gives `fallback`.
long ToLong(std::string_view s, long fallback) {
  long v = fallback;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : fallback;
}

// The letter repeats once per pass through the alphabet, e.g. n = 28: (28 - 1) % 26 = 1 gives 'b',
// and 27 / 26 + 1 = 2 copies give "bb". Values outside 1..2600 print as decimal.
std::string Letters(long n, bool upper) {
  // a..z, then aa..zz, as word processors count.
  if (n <= 0 || n > 26 * 100) return std::to_string(n);
  const char c = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
  return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), c);
}

// Any format not named here, decimal included, prints as a decimal number.
std::string FormatCounter(long n, const std::string& format) {
  if (format == "lowerLetter") return Letters(n, false);
  if (format == "upperLetter") return Letters(n, true);
  if (format == "lowerRoman") return RomanNumeral(n, false);
  if (format == "upperRoman") return RomanNumeral(n, true);
  return std::to_string(n);
}

// Symbol and Wingdings bullets are private-use characters (U+F000..U+F0FF,
// EF 80..83 xx in UTF-8); blank or private bullets print as one bullet sign.
std::string BulletText(const std::string& text) {
  if (text.find_first_not_of(" \t\xC2\xA0") == std::string::npos) return "\xE2\x80\xA2";
  // Masking the second byte with 0xFC accepts 0x80 to 0x83, the lead bytes of the range named
  // above; the size check keeps text[1] in bounds.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      (static_cast<unsigned char>(text[1]) & 0xFC) == 0x80) {
    return "\xE2\x80\xA2";
  }
  return text;
}

// Tracks the abstractNum, lvl and num elements currently open, and writes their child elements
// into the level or mapping they select. level_ points into a map value, which stays valid as
// later inserts rehash the map.
class NumberingHandler : public XmlHandler {
 public:
  NumberingHandler(std::unordered_map<long, ListNumbering::Levels>& abstract,
                   std::unordered_map<long, long>& nums)
      : abstract_(abstract), nums_(nums) {}
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    const std::string_view l = name.local;
    if (l == "abstractNum") {
      abstractId_ = ToLong(a.Get("abstractNumId").value_or(""), -1);
      // A definition met once the map is full is skipped whole, because its lvl elements require
      // abstractId_ >= 0.
      if (abstract_.size() >= kMaxDefinitions) abstractId_ = -1;
    } else if (l == "lvl" && abstractId_ >= 0) {
      const long level = ToLong(a.Get("ilvl").value_or(""), -1);
      // An ilvl outside 0..8 leaves level_ null, so the start, numFmt and lvlText inside that
      // level are dropped. operator[] creates a definition's level array at its first valid level.
      level_ = level >= 0 && level < ListNumbering::kLevels
                   ? &abstract_[abstractId_][static_cast<std::size_t>(level)]
                   : nullptr;
      if (level_) level_->defined = true;
    } else if (level_ && l == "start") {
      level_->start = ToLong(a.Get("val").value_or(""), 1);
    } else if (level_ && l == "numFmt") {
      level_->format = a.Get("val").value_or("decimal");
    } else if (level_ && l == "lvlText") {
      level_->text = a.Get("val").value_or("");
    } else if (l == "num") {
      numId_ = ToLong(a.Get("numId").value_or(""), -1);
    } else if (l == "abstractNumId" && numId_ >= 0 && nums_.size() < kMaxDefinitions) {
      nums_[numId_] = ToLong(a.Get("val").value_or(""), -1);
    }
  }
  // Closing each element clears its selection, so stray children outside their parent change
  // nothing.
  void EndElement(const XmlName& name) override {
    if (name.local == "lvl")
      level_ = nullptr;
    else if (name.local == "abstractNum")
      abstractId_ = -1;
    else if (name.local == "num")
      numId_ = -1;
  }
  void Characters(std::string_view) override {}

 private:
  std::unordered_map<long, ListNumbering::Levels>& abstract_;
  std::unordered_map<long, long>& nums_;
  long abstractId_ = -1;
  long numId_ = -1;
  ListNumbering::Level* level_ = nullptr;
};

// Each style element selects a map entry keyed by its styleId (an empty key when the attribute is
// missing). basedOn, numId and ilvl anywhere inside the style fill that entry, and a repeated
// styleId reuses and overwrites the same entry.
class StylesHandler : public XmlHandler {
 public:
  explicit StylesHandler(std::unordered_map<std::string, StyleNumbering::Entry>& styles)
      : styles_(styles) {}
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    const std::string_view l = name.local;
    if (l == "style") {
      current_ = nullptr;
      if (styles_.size() < kMaxDefinitions)
        current_ = &styles_[std::string(a.Get("styleId").value_or(""))];
    } else if (!current_) {
      return;
    } else if (l == "basedOn") {
      current_->basedOn = a.Get("val").value_or("");
    } else if (l == "numId") {
      // An unreadable numId gives 0, which Of counts as set because it is not negative.
      current_->numId = ToLong(a.Get("val").value_or(""), 0);
    } else if (l == "ilvl") {
      current_->level = static_cast<int>(ToLong(a.Get("val").value_or(""), 0));
    }
  }
  void EndElement(const XmlName& name) override {
    if (name.local == "style") current_ = nullptr;
  }
  void Characters(std::string_view) override {}

 private:
  std::unordered_map<std::string, StyleNumbering::Entry>& styles_;
  StyleNumbering::Entry* current_ = nullptr;
};

}  // namespace

// ParsePart's result is not checked: a missing or broken part leaves whatever was read before the
// fault.
void ListNumbering::Load(OpcPackage& package, const std::string& numberingPart) {
  NumberingHandler handler(abstract_, numToAbstract_);
  package.ParsePart(numberingPart, handler);
}

// Worked example: level 1 with text "%1.%2." and start 1, after two items at level 0. Counter 0 is
// 2 and counter 1 is still 0, so level 1 becomes 1 and the label is "2.1.".
std::string ListNumbering::Next(long numId, int level) {
  const auto num = numToAbstract_.find(numId);
  if (num == numToAbstract_.end() || level < 0 || level >= kLevels) return {};
  const auto def = abstract_.find(num->second);
  if (def == abstract_.end()) return {};
  const Levels& levels = def->second;
  // Counters are keyed by the abstract definition, so two numIds sharing one definition continue a
  // single count.
  auto [it, fresh] = counters_.try_emplace(num->second);
  std::array<long, kLevels>& counters = it->second;
  if (fresh) counters.fill(0);
  const auto at = static_cast<std::size_t>(level);
  // A counter of 0 means the level has not been used yet, so its first item takes the level's
  // start.
  counters[at] = counters[at] == 0 ? levels[at].start : counters[at] + 1;
  // Clearing the deeper counters restarts a sub-list after its parent advances.
  for (std::size_t deeper = at + 1; deeper < kLevels; ++deeper) counters[deeper] = 0;

  const Level& current = levels[at];
  if (current.format == "none") return {};
  if (current.format == "bullet") return BulletText(current.text);
  std::string out;
  const std::string& text = current.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only %1 to %9 are placeholders; any other '%' is copied as it stands.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto ref = static_cast<std::size_t>(text[i + 1] - '1');
      // A level not counted yet shows its start value. Each placeholder takes the format of the
      // level it refers to.
      const long value = counters[ref] == 0 ? levels[ref].start : counters[ref];
      out += FormatCounter(value, ref == at ? current.format : levels[ref].format);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void StyleNumbering::Load(OpcPackage& package, const std::string& stylesPart) {
  StylesHandler handler(styles_);
  package.ParsePart(stylesPart, handler);
}

// Follows basedOn links from the style until one sets a numId, trying at most 16 styles, so a loop
// such as A based on B based on A stops. An unknown style or the end of the chain gives {0, 0}.
std::pair<long, int> StyleNumbering::Of(const std::string& styleId) const {
  std::string id = styleId;
  // Styles are based on one another; a loop or a long chain ends the search.
  for (int step = 0; step < 16; ++step) {
    const auto it = styles_.find(id);
    if (it == styles_.end()) break;
    if (it->second.numId >= 0) return {it->second.numId, it->second.level};
    id = it->second.basedOn;
  }
  return {0, 0};
}

}  // namespace scrivo::ooxml
