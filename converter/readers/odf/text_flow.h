// Text of word-processing documents and slides as lines: paragraphs, tables
// (cells separated by tabs, one row per line), frames and text boxes (their
// lines after the paragraph they are anchored in), and notes, headers and
// footers gathered apart. Boxes nest as the document nests them; each one,
// when closed, hands its text to the box around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/readers/odf/text_budget.h"

namespace scrivo::odf {

class TextFlow {
 public:
  // Where a flow's lines go when it closes.
  enum class Sink { kEnclosing, kBody, kNotes, kHeader, kFooter };

  explicit TextFlow(TextBudget& budget) : budget_(budget) {}

  void OpenFlow(Sink sink);
  void OpenParagraph();
  void OpenRow();
  void OpenCell();
  // Closes the innermost box (of whichever kind).
  void Close();

  // While deleting, text is dropped, and a paragraph left empty by that is
  // no line at all.
  void SetDeleting(bool deleting);

  // Text outside paragraphs (white space between elements) is dropped.
  void Characters(std::string_view text);
  void Spaces(std::size_t count);
  void Tab();
  void LineBreak();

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
    bool deleted = false;           // kParagraph: part of it was a deletion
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
  // Hands finished lines (each ending in CR LF) to the innermost box.
  void DeliverLines(std::string_view lines);
  void DeliverFlow(Sink sink, std::string lines);
  // Moving text between boxes: the budget counts it once, where it is read.
  static void Append(std::string& to, std::string_view text) { to.append(text); }

  TextBudget& budget_;
  bool deleting_ = false;
  std::vector<Box> boxes_;
  std::string body_;
  std::string notes_;
  Distinct headers_;
  Distinct footers_;
};

}  // namespace scrivo::odf
