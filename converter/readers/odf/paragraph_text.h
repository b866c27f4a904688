// Paragraph text as OpenDocument lays it out: runs of white space in the
// markup (blank, tab, CR, LF) are one blank, none at the start or end of the
// paragraph; explicit spaces, tabs and line breaks stay as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::odf {

// The blanks a text:s element stands for (its text:c, 1 when absent),
// bounded per element; the text limit bounds the total.
std::size_t SpaceCount(std::optional<std::string_view> count);

class ParagraphText {
 public:
  void Characters(std::string_view text);
  void Literal(std::string_view text);
  void Spaces(std::size_t count);
  const std::string& Text() const { return text_; }
  std::size_t Size() const { return text_.size(); }
  std::string Take() { return std::move(text_); }

 private:
  void FlushSpace();
  std::string text_;
  bool pendingSpace_ = false;
};

}  // namespace scrivo::odf
