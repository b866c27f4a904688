/*
 * Turns XHTML parser events into lines in a TextSink. lineStart_ records where the current line
 * begins, so LineEmpty can tell whether anything was written since the last break. pendingSpace_
 * defers a blank until the next word, so runs of white space give one space and none at a line
 * start or after "(". Depth counters for skipped elements, pre, rt and table cells decide how each
 * event is handled. Finish closes the last line and resets the counters, and must run after each
 * chapter when one handler serves several.
 */
#include "converter/readers/epub/chapter_text.h"

#include <algorithm>
#include <array>

#include "platform/unicode/html_entities.h"

namespace scrivo::epub {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

// rp holds the parentheses browsers without ruby show; the reading gets its
// own.
constexpr std::array<std::string_view, 6> kSkipped = {"head", "script", "style", "template", "noscript", "rp"};
// Names that end a line both at their start and at their end outside table cells; "tr" also resets
// the row's cell count.
constexpr std::array<std::string_view, 37> kBlocks = {
    "p",       "div",     "h1",         "h2",     "h3",      "h4",     "h5",       "h6",
    "li",      "dt",      "dd",         "ul",     "ol",      "dl",     "blockquote", "pre",
    "address", "section", "article",    "aside",  "header",  "footer", "nav",      "figure",
    "figcaption", "table", "tr",        "caption", "hr",     "body",   "main",     "details",
    "summary", "form",    "fieldset",   "legend", "thead"};

// Linear search, adequate for arrays of a few dozen names.
template <std::size_t N>
bool In(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Works on single bytes, so bytes of multi-byte UTF-8 characters never match and a no-break space
// in the text stays part of a word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

// The deferred blank is written only when the line already has text and the last output was not
// the opening "(" of a reading.
void ChapterText::Literal(std::string_view text) {
  if (pendingSpace_ && !LineEmpty() && !afterBracket_) sink_.Append(" ");
  pendingSpace_ = false;
  afterBracket_ = false;
  sink_.Append(text);
}

// An empty line is suppressed unless evenEmpty, so nested blocks such as <div><p> give one break,
// while <br> and newlines in <pre> still give empty lines.
void ChapterText::EndLine(bool evenEmpty) {
  pendingSpace_ = false;
  if (LineEmpty() && !evenEmpty) return;
  sink_.LineBreak();
  lineStart_ = sink_.Size();
}

void ChapterText::StartElement(const XmlName& name, const XmlAttributes& attributes) {
  // The arrow that leads from a note back to its citation is not text.
  if (skipDepth_ > 0 || In(kSkipped, name.local) || attributes.Get("role") == "doc-backlink") {
    // Every element inside a skipped one also increments skipDepth_, so the matching end tags
    // bring it back to zero exactly when the skipped element closes.
    ++skipDepth_;
    return;
  }
  if (name.local == "rt") {
    // Ruby as "base(reading)", as the word-processor readers give it.
    if (rubyTextDepth_++ == 0) {
      pendingSpace_ = false;
      Literal("(");
      afterBracket_ = true;  // a reading starts without a blank
    }
  } else if (name.local == "td" || name.local == "th") {
    ++cellDepth_;
    // The first cell of a row gets no tab and each later one is preceded by one, so three cells
    // give "a\tb\tc".
    if (cellsInRow_++ > 0) {
      pendingSpace_ = false;
      sink_.Append("\t");
    }
  } else if (cellDepth_ > 0 && (name.local == "br" || (In(kBlocks, name.local) && name.local != "tr"))) {
    // A cell's paragraphs and breaks stay on the row's line.
    pendingSpace_ = !LineEmpty() && sink_.Last() != '\t';
  } else if (name.local == "br") {
    // Outside cells every <br> breaks, even on an empty line, so two in a row leave a blank line.
    EndLine(true);
  } else if (In(kBlocks, name.local)) {
    EndLine(false);
    // Reset on the row's start so its first cell writes no leading tab.
    if (name.local == "tr") cellsInRow_ = 0;
    if (name.local == "pre") ++preDepth_;
  }
}

void ChapterText::EndElement(const XmlName& name) {
  if (skipDepth_ > 0) {
    --skipDepth_;
    return;
  }
  if (name.local == "rt") {
    // A stray </rt> without an open one does not drive the depth below zero or write ")".
    if (rubyTextDepth_ > 0 && --rubyTextDepth_ == 0) {
      pendingSpace_ = false;
      Literal(")");
    }
  } else if ((name.local == "td" || name.local == "th") && cellDepth_ > 0) {
    --cellDepth_;
  } else if (cellDepth_ > 0 && In(kBlocks, name.local) && name.local != "tr") {
    // A block ending inside a cell becomes a blank, except on an empty line or right after a tab.
    pendingSpace_ = !LineEmpty() && sink_.Last() != '\t';
  } else if (In(kBlocks, name.local)) {
    EndLine(false);
    if (name.local == "pre" && preDepth_ > 0) --preDepth_;
  }
}

// In <pre>, each '\n' ends a line (even an empty one), a trailing '\r' is dropped and the text is
// written unchanged. Elsewhere, words go through Literal and blanks only set pendingSpace_, so " a
// \n b" adds "a b".
void ChapterText::Characters(std::string_view text) {
  if (skipDepth_ > 0) return;
  if (preDepth_ > 0) {
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
      std::string_view piece = text.substr(0, end);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      sink_.Append(piece);
      EndLine(true);
      text.remove_prefix(end + 1);
    }
    sink_.Append(text);
    return;
  }
  while (!text.empty()) {
    std::size_t word = 0;
    while (word < text.size() && !IsSpace(text[word])) ++word;
    if (word > 0) {
      Literal(text.substr(0, word));
      text.remove_prefix(word);
    }
    std::size_t blank = 0;
    while (blank < text.size() && IsSpace(text[blank])) ++blank;
    if (blank > 0) {
      pendingSpace_ = true;
      text.remove_prefix(blank);
    }
  }
}

// Entity names the table does not know give empty text and are dropped.
void ChapterText::SkippedEntity(std::string_view name) {
  if (skipDepth_ > 0) return;
  const std::string_view text = platform::unicode::HtmlEntityText(name);
  if (text.empty()) return;
  Literal(text == "\u00A0" ? " " : text);  // a no-break space is a blank that stays
}

void ChapterText::Finish() {
  EndLine(false);
  // Resetting the depths keeps a chapter that broke off inside <pre>, a cell or a skipped element
  // from affecting the next chapter.
  skipDepth_ = preDepth_ = rubyTextDepth_ = cellsInRow_ = cellDepth_ = 0;
}

}  // namespace scrivo::epub
