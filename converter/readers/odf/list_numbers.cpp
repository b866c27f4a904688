/*
 * Keeps the list styles a document defines and turns its list items into labels. StartStyle and
 * EndStyle fill styles_ through style_, which points at the style being defined only while its
 * element is open. StartList pushes a Frame naming a style, a counter set and a level, and
 * StartItem advances that counter and builds the label that TakeLabel hands out once. Counter sets
 * are shared by index, so a continued list or a nested one counts on in the same array.
 */
#include "converter/readers/odf/list_numbers.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "converter/core/roman_numerals.h"
#include "converter/readers/odf/odf_names.h"
#include "platform/unicode/utf8.h"

namespace scrivo::odf {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
// Styles and lists a document may define before further ones share a slot.
constexpr std::size_t kMaxStyles = 65536;
constexpr std::size_t kMaxLists = 65536;

// from_chars reads the leading digits, so "12abc" gives 12, while empty text, a leading '+' or a
// non-number gives the fallback.
long ToLong(std::optional<std::string_view> text, long fallback) {
  if (!text) return fallback;
  long value = fallback;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() ? value : fallback;
}

// a..z, then aa, ab, ... (or aa, bb, ... with the letters in step).
std::string Letters(long n, bool upper, bool sync) {
  if (n <= 0 || n > 26 * 1000) return std::to_string(n);
  const char base = upper ? 'A' : 'a';
  if (sync) return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char>(base + (n - 1) % 26));
  std::string out;
  for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>(base + (n - 1) % 26));
  return out;
}

// The format is matched by its first character only. Full-width output maps each decimal digit and
// the minus sign; circled output covers 1..20, and other values fall back to plain digits.
std::string Formatted(long n, const std::string& format, bool sync) {
  if (format == "a" || format == "A") return Letters(n, format == "A", sync);
  if (format == "i" || format == "I") return RomanNumeral(n, format == "I");
  std::string digits = std::to_string(n);
  if (format.starts_with("\xEF\xBC\x91")) {  // "１, ２, ３, ...": full-width digits
    std::string wide;
    for (const char d : digits) platform::unicode::AppendUtf8(wide, d == '-' ? U'－' : U'０' + static_cast<char32_t>(d - '0'));
    return wide;
  }
  if (format.starts_with("\xE2\x91\xA0") && n >= 1 && n <= 20) {  // "①, ②, ③, ..."
    std::string circled;
    platform::unicode::AppendUtf8(circled, U'①' + static_cast<char32_t>(n - 1));
    return circled;
  }
  return digits;
}

}  // namespace

void ListNumbers::StartStyle(const XmlName& name, const XmlAttributes& attributes) {
  if (name.ns != ns::kText) return;
  if (name.local == "list-style") {
    const std::string styleName(attributes.Get(ns::kStyle, "name").value_or(""));
    // Once the map is full, new names are dropped, but a name it already holds can still be
    // redefined.
    if (styles_.size() >= kMaxStyles && !styles_.count(styleName)) return;
    style_ = &styles_[styleName];
    *style_ = Style{};
    return;
  }
  if (!style_) return;
  const bool number = name.local == "list-level-style-number";
  if (!number && name.local != "list-level-style-bullet" && name.local != "list-level-style-image") return;
  const long at = ToLong(attributes.Get(ns::kText, "level"), 0);
  if (at < 1 || at > kLevels) return;
  Level& level = (*style_)[static_cast<std::size_t>(at - 1)];
  level = Level{};
  if (!number) return;
  level.numbered = true;
  level.format = attributes.Get(ns::kStyle, "num-format").value_or("");
  level.prefix = attributes.Get(ns::kStyle, "num-prefix").value_or("");
  level.suffix = attributes.Get(ns::kStyle, "num-suffix").value_or("");
  level.start = ToLong(attributes.Get(ns::kText, "start-value"), 1);
  // display-levels is clamped to 1..this level, so level 2 with display-levels 5 shows 2 levels.
  level.shown = static_cast<int>(std::clamp<long>(ToLong(attributes.Get(ns::kText, "display-levels"), 1), 1, at));
  level.letterSync = attributes.Get(ns::kStyle, "num-letter-sync") == "true";
}

void ListNumbers::EndStyle(const XmlName& name) {
  if (name.ns == ns::kText && name.local == "list-style") style_ = nullptr;
}

// At the cap, the last counter set is reset and reused, so lists opened from then on share that
// slot.
std::size_t ListNumbers::NewCounters() {
  if (counters_.size() >= kMaxLists) {
    counters_.back() = Counters{};
    return counters_.size() - 1;
  }
  counters_.emplace_back();
  return counters_.size() - 1;
}

void ListNumbers::StartList(const XmlAttributes& attributes) {
  // An item that opens with a list of its own shows only the inner label.
  label_.clear();
  const auto named = attributes.Get(ns::kText, "style-name");
  if (!open_.empty()) {
    const Frame& outer = open_.back();
    // A nested list keeps its outer list's counter index and goes one level deeper, but never past
    // the tenth, so deeper lists count at level index 9.
    open_.push_back({named ? std::string(*named) : outer.style, outer.counters,
                     std::min(outer.level + 1, kLevels - 1)});
    return;
  }
  Frame frame{std::string(named.value_or("")), 0, 0};
  // counters_.size() serves as the "none found" mark; an unknown id or style leaves it in place
  // and gets fresh counters.
  std::size_t counters = counters_.size();
  // continue-list takes precedence; continue-numbering is only looked at when continue-list is
  // absent.
  if (const auto other = attributes.Get(ns::kText, "continue-list")) {
    if (const auto it = byId_.find(std::string(*other)); it != byId_.end()) counters = it->second;
  } else if (attributes.Get(ns::kText, "continue-numbering") == "true") {
    if (const auto it = byStyle_.find(frame.style); it != byStyle_.end()) counters = it->second;
  }
  if (counters == counters_.size()) counters = NewCounters();
  frame.counters = counters;
  if (const auto id = attributes.Get(kXml, "id"); id && byId_.size() < kMaxLists) byId_[std::string(*id)] = counters;
  // Each top-level list overwrites its style's entry, so continue-numbering follows the most
  // recent list of that style.
  if (byStyle_.size() < kMaxLists || byStyle_.count(frame.style)) byStyle_[frame.style] = counters;
  open_.push_back(std::move(frame));
}

void ListNumbers::EndList() {
  if (!open_.empty()) open_.pop_back();
  label_.clear();
}

void ListNumbers::StartItem(const XmlAttributes& attributes, bool header) {
  label_.clear();
  // Headers, items outside a list and items whose style is unknown advance no counter and get no
  // label.
  if (open_.empty() || header) return;
  const Frame& frame = open_.back();
  const auto style = styles_.find(frame.style);
  if (style == styles_.end()) return;
  const Level& level = style->second[static_cast<std::size_t>(frame.level)];
  Counters& counters = counters_[frame.counters];
  long& value = counters.values[static_cast<std::size_t>(frame.level)];
  // The first item starts at the level's start value, an item's own start-value overrides it, and
  // the deeper counters are zeroed so a later sub-list restarts. For example, values {2,3} for an
  // item at level 0 become {3,0}.
  value = value == 0 ? level.start : value + 1;
  value = ToLong(attributes.Get(ns::kText, "start-value"), value);
  std::fill(counters.values.begin() + frame.level + 1, counters.values.end(), 0);
  if (level.numbered) label_ = Label(style->second, counters, frame.level);
}

// Shows `shown` levels ending at `at`, each outer one followed by '.'. An outer counter never set
// shows its start value, and an outer level without a format shows decimal. For example, level 1
// showing 2 levels, outer value 1 in format "1", own value 1 in format "a" and suffix ")" gives
// "1.a)".
std::string ListNumbers::Label(const Style& style, const Counters& counters, int at) const {
  const Level& level = style[static_cast<std::size_t>(at)];
  if (level.format.empty() && level.prefix.empty() && level.suffix.empty()) return {};
  std::string label = level.prefix;
  if (!level.format.empty()) {
    for (int shown = std::max(0, at - level.shown + 1); shown <= at; ++shown) {
      const Level& outer = style[static_cast<std::size_t>(shown)];
      const long value = counters.values[static_cast<std::size_t>(shown)];
      if (shown < at) {
        label += Formatted(value == 0 ? outer.start : value, outer.format.empty() ? "1" : outer.format,
                           outer.letterSync);
        label += '.';
      } else {
        label += Formatted(value, level.format, level.letterSync);
      }
    }
  }
  label += level.suffix;
  return label;
}

// The label is cleared as it is returned, so only the item's first paragraph gets it.
std::string ListNumbers::TakeLabel() { return std::exchange(label_, {}); }

}  // namespace scrivo::odf
