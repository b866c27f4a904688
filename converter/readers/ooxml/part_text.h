// What the Office Open XML readers share: the text being gathered (cut at the
// document's text limit) and the markup-compatibility rule that of the
// alternatives of mc:AlternateContent only the first (mc:Choice) is read, so
// a text box written twice for older readers counts once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/core/limits.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::ooxml {

inline constexpr std::string_view kMarkupCompatibility =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

inline bool IsFallback(const platform::xml::XmlName& name) {
  return name.local == "Fallback" && name.ns == kMarkupCompatibility;
}

// Text with a ceiling; once reached, further writes are dropped. A text cut
// there ends before a character, not inside its UTF-8 bytes.
class BoundedText {
 public:
  explicit BoundedText(std::size_t max = limits::kMaxTextBytes) : max_(max) {}
  void Append(std::string_view text) {
    if (full_) return;
    std::size_t room = max_ - out_.size();
    if (text.size() > room) {
      while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
      out_.append(text.substr(0, room));
      full_ = true;
      return;
    }
    out_.append(text);
  }
  bool Full() const { return full_; }
  bool Empty() const { return out_.empty(); }
  char Last() const { return out_.empty() ? '\0' : out_.back(); }
  std::string& Str() { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  std::size_t max_;
  std::string out_;
  bool full_ = false;
};

}  // namespace scrivo::ooxml
