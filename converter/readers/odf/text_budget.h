// The byte count one document's text may reach, shared by every part that
// appends to it; once spent, appends are dropped and the parse is stopped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::odf {

class TextBudget {
 public:
  explicit TextBudget(std::size_t maxBytes) : left_(maxBytes) {}

  bool Spent() const { return left_ == 0; }
  // Appends as much of `text` as the budget allows, never half a UTF-8
  // character.
  void Append(std::string& to, std::string_view text) {
    if (text.size() <= left_) {
      to.append(text);
      left_ -= text.size();
      return;
    }
    std::size_t n = left_;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    to.append(text.substr(0, n));
    left_ = 0;
  }
  void Append(std::string& to, std::size_t count, char c) {
    const std::size_t n = count < left_ ? count : left_;
    to.append(n, c);
    left_ -= n;
  }

 private:
  std::size_t left_;
};

// The blanks a text:s element stands for (its text:c, 1 when absent),
// bounded per element; the text budget bounds the total.
std::size_t SpaceCount(std::optional<std::string_view> count);

// Paragraph text as OpenDocument lays it out: runs of white space in the
// markup (blank, tab, CR, LF) are one blank, none at the start or end of the
// paragraph; explicit spaces, tabs and line breaks stay as they are.
class ParagraphText {
 public:
  void Characters(std::string_view text, TextBudget& budget);
  void Literal(std::string_view text, TextBudget& budget);
  void Spaces(std::size_t count, TextBudget& budget);
  const std::string& Text() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  void FlushSpace(TextBudget& budget);
  std::string text_;
  bool pendingSpace_ = false;
};

}  // namespace scrivo::odf
