// Numbers of ordered lists, as the document shows them: the list styles
// (text:list-style: per level a number format, prefix, suffix, start value
// and how many levels the label shows, or a bullet) and a counter per level
// that list items advance. A list continues another where it says so
// (text:continue-list, text:continue-numbering); nested lists count on in
// their outer list's counters and take its style unless they name one.
// Bullets give no label.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xml/xml_parser.h"

namespace scrivo::odf {

class ListNumbers {
 public:
  static constexpr int kLevels = 10;

  // Style definitions: text:list-style and the level styles inside it.
  void StartStyle(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);
  void EndStyle(const platform::xml::XmlName& name);
  bool InStyle() const { return style_ != nullptr; }

  // The body: text:list, text:list-item and text:list-header.
  void StartList(const platform::xml::XmlAttributes& attributes);
  void EndList();
  void StartItem(const platform::xml::XmlAttributes& attributes, bool header);
  // A part ends: what a broken part left open is closed (definitions and
  // counters stay).
  void EndPart() {
    style_ = nullptr;
    open_.clear();
    label_.clear();
  }

  // The label the item's first paragraph starts with ("2.", "1.a)"), once;
  // empty for bullets, headers and paragraphs after the first.
  std::string TakeLabel();

 private:
  struct Level {
    bool numbered = false;
    std::string format;  // "1", "a", "A", "i", "I", "１, ２, ３, ...", ...; empty: no number
    std::string prefix;
    std::string suffix;
    long start = 1;
    int shown = 1;  // levels the label shows (text:display-levels)
    bool letterSync = false;
  };
  using Style = std::array<Level, kLevels>;
  struct Counters {
    std::array<long, kLevels> values{};  // 0: not started
  };
  struct Frame {
    std::string style;
    std::size_t counters;  // index into counters_
    int level;             // 0-based
  };

  std::string Label(const Style& style, const Counters& counters, int level) const;
  std::size_t NewCounters();

  std::unordered_map<std::string, Style> styles_;
  Style* style_ = nullptr;  // the list style being defined
  std::vector<Counters> counters_;
  std::unordered_map<std::string, std::size_t> byId_;     // xml:id of a list -> its counters
  std::unordered_map<std::string, std::size_t> byStyle_;  // the last list of each style
  std::vector<Frame> open_;
  std::string label_;
};

}  // namespace scrivo::odf
