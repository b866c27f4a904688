/*
 * Collapses white space from the markup into single blanks within a paragraph. A run only sets a
 * pending blank, which is written just before the next word, literal or explicit spaces. So a
 * paragraph never starts with one, and a run at its end leaves nothing behind.
 */
#include "converter/readers/odf/paragraph_text.h"

#include <algorithm>
#include <charconv>

namespace scrivo::odf {
namespace {

bool IsMarkupSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::size_t kMaxSpacesPerElement = 1024;

}  // namespace

std::size_t SpaceCount(std::optional<std::string_view> count) {
  std::size_t n = 1;
  // from_chars leaves n untouched on failure, so an unreadable count stays 1, and "5x" reads as 5.
  // The clamp turns "0" into 1 and "5000" into 1024.
  if (count) std::from_chars(count->data(), count->data() + count->size(), n);
  return std::clamp<std::size_t>(n, 1, kMaxSpacesPerElement);
}

void ParagraphText::FlushSpace() {
  // A pending blank is discarded when nothing has been written yet, which keeps leading markup
  // space out.
  if (pendingSpace_ && !text_.empty()) text_ += ' ';
  pendingSpace_ = false;
}

void ParagraphText::Characters(std::string_view text) {
  while (!text.empty()) {
    std::size_t word = 0;
    while (word < text.size() && !IsMarkupSpace(text[word])) ++word;
    if (word > 0) {
      FlushSpace();
      text_.append(text.substr(0, word));
      text.remove_prefix(word);
    }
    std::size_t blank = 0;
    while (blank < text.size() && IsMarkupSpace(text[blank])) ++blank;
    if (blank > 0) {
      pendingSpace_ = true;
      text.remove_prefix(blank);
    }
  }
}

void ParagraphText::Literal(std::string_view text) {
  FlushSpace();
  text_.append(text);
}

void ParagraphText::Spaces(std::size_t count) {
  FlushSpace();
  text_.append(count, ' ');
}

}  // namespace scrivo::odf
