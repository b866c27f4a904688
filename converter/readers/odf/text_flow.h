// Text of word-processing documents and slides as lines: paragraphs, tables
// (cells separated by tabs, one row per line, a repeated cell written as
// often as it repeats), frames and text boxes (their lines after the
// paragraph they are anchored in), and notes, headers and footers gathered
// apart. Boxes nest as the document nests them; each one, when closed, hands
// its text to the box around it.
//
// The text is held until the document ends (headers come before the body
// that is read after them); Held() counts what was read, so the reader can
// stop once it has all the text it may keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/readers/odf/paragraph_text.h"

namespace scrivo::odf {

class TextFlow {
 public:
  // Where a flow's lines go when it closes.
  enum class Sink { kEnclosing, kBody, kNotes, kHeader, kFooter };

  // `limit`: the text the document may keep; repeats stop there.
  explicit TextFlow(std::size_t limit) : limit_(limit) {}

  void OpenFlow(Sink sink);
  void OpenParagraph();
  void OpenRow();
  // A cell that stands for `repeat` cells of its row (at least 1).
  void OpenCell(std::int64_t repeat = 1);
  // Closes the innermost box (of whichever kind).
  void Close();

  // While deleting, text is dropped, and a paragraph left empty by that is
  // no line at all.
  void SetDeleting(bool deleting);
  // Something of the paragraph was left out on purpose (a page number): if
  // nothing else is in it, it is no line either.
  void DropInParagraph();

  // Text outside paragraphs (white space between elements) is dropped.
  void Characters(std::string_view text);
  // Text as written, where a paragraph is open (a list label, a bracket).
  void Literal(std::string_view text);
  void Spaces(std::size_t count);
  void Tab();
  void LineBreak();

  // Bytes of text read so far.
  std::size_t Held() const { return held_; }
  const std::string& Body() const { return body_; }
  const std::string& Notes() const { return notes_; }
  // Every distinct header and footer once, in the order first met.
  const std::vector<std::string>& Headers() const { return headers_.list; }
  const std::vector<std::string>& Footers() const { return footers_.list; }

 private:
  enum class Kind { kFlow, kParagraph, kRow, kCell };
  struct Box {
    explicit Box(Kind k, Sink s = Sink::kEnclosing) : kind(k), sink(s) {}
    Kind kind;
    Sink sink = Sink::kEnclosing;
    ParagraphText paragraph;        // kParagraph
    std::string text;               // kFlow, kCell: lines or cell text
    std::string after;              // kParagraph: lines of frames anchored in it
    std::vector<std::string> cells; // kRow
    std::int64_t repeat = 1;        // kCell
    bool dropped = false;           // kParagraph: part of it was left out
  };

  // Texts in the order first met, each once; the set keeps a document of
  // many page styles from comparing every header with every other.
  struct Distinct {
    void Add(std::string text);
    std::vector<std::string> list;
    std::unordered_set<std::string> seen;
  };

  Box* Top() { return boxes_.empty() ? nullptr : &boxes_.back(); }
  ParagraphText* Paragraph();
  // Runs `write` on the open paragraph, counting what it adds.
  template <typename Write>
  void InParagraph(Write&& write);
  // Hands finished lines (each ending in CR LF) to the innermost box.
  void DeliverLines(std::string_view lines);
  void DeliverFlow(Sink sink, std::string lines);

  std::size_t limit_;
  std::size_t held_ = 0;
  bool deleting_ = false;
  std::vector<Box> boxes_;
  std::string body_;
  std::string notes_;
  Distinct headers_;
  Distinct footers_;
};

}  // namespace scrivo::odf
