/*
 * Keeps a stack of boxes (flows, paragraphs, rows and cells). Text enters only when the innermost
 * box is a paragraph. Close pops the top box and hands its text to the new top through
 * DeliverLines, or for a flow to the sink named when it opened. Lines of a flow closed inside a
 * paragraph wait in that paragraph's `after` and follow its own line; inside a cell everything is
 * flattened to one line. held_ counts bytes added to paragraphs and repeated cell copies, and is
 * checked against limit_ only when copying repeats.
 */
#include "converter/readers/odf/text_flow.h"

#include <algorithm>
#include <utility>

namespace scrivo::odf {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Lines joined by blanks, for text that lands inside a table cell.
std::string OneLine(std::string_view lines) {
  std::string out;
  while (!lines.empty()) {
    // With no CR LF left, substr takes the rest. Empty lines are skipped, so "a\r\n\r\nb\r\n"
    // becomes "a b".
    const std::size_t end = lines.find(kLineEnd);
    const std::string_view line = lines.substr(0, end);
    if (!line.empty()) {
      if (!out.empty()) out += ' ';
      out += line;
    }
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + kLineEnd.size());
  }
  return out;
}

}  // namespace

void TextFlow::Distinct::Add(std::string text) {
  // Empty texts are ignored, and a duplicate keeps only its first position.
  if (text.empty() || !seen.insert(text).second) return;
  list.push_back(std::move(text));
}

void TextFlow::OpenFlow(Sink sink) {
  boxes_.emplace_back(Kind::kFlow, sink);
}

void TextFlow::OpenParagraph() {
  boxes_.emplace_back(Kind::kParagraph);
  // A paragraph opened while deleting starts out dropped.
  boxes_.back().dropped = deleting_;
}

void TextFlow::SetDeleting(bool deleting) {
  deleting_ = deleting;
  // Turning deleting off leaves the marks in place, so a paragraph that lost text to a deletion
  // stays dropped.
  if (deleting) {
    for (Box& box : boxes_) {
      if (box.kind == Kind::kParagraph) box.dropped = true;
    }
  }
}

void TextFlow::DropInParagraph() {
  if (Box* top = Top(); top && top->kind == Kind::kParagraph) top->dropped = true;
}

void TextFlow::OpenRow() { boxes_.emplace_back(Kind::kRow); }

void TextFlow::OpenCell(std::int64_t repeat) {
  boxes_.emplace_back(Kind::kCell);
  boxes_.back().repeat = repeat < 1 ? 1 : repeat;
}

ParagraphText* TextFlow::Paragraph() {
  // While deleting no paragraph is given out, so InParagraph writes nothing and held_ does not
  // grow.
  if (deleting_) return nullptr;
  Box* top = Top();
  // Text arriving directly in a flow, row or cell is dropped.
  return top && top->kind == Kind::kParagraph ? &top->paragraph : nullptr;
}

template <typename Write>
void TextFlow::InParagraph(Write&& write) {
  ParagraphText* p = Paragraph();
  if (!p) return;
  const std::size_t before = p->Size();
  write(*p);
  held_ += p->Size() - before;
}

void TextFlow::Characters(std::string_view text) {
  InParagraph([&](ParagraphText& p) { p.Characters(text); });
}

void TextFlow::Literal(std::string_view text) {
  InParagraph([&](ParagraphText& p) { p.Literal(text); });
}

void TextFlow::Spaces(std::size_t count) {
  InParagraph([&](ParagraphText& p) { p.Spaces(count); });
}

void TextFlow::Tab() {
  InParagraph([](ParagraphText& p) { p.Literal("\t"); });
}

void TextFlow::LineBreak() {
  InParagraph([](ParagraphText& p) { p.Literal(kLineEnd); });
}

void TextFlow::Close() {
  if (boxes_.empty()) return;
  Box box = std::move(boxes_.back());
  boxes_.pop_back();
  switch (box.kind) {
    case Kind::kParagraph: {
      std::string line = box.paragraph.Take();
      // Only a dropped paragraph with no text and no anchored lines vanishes. An empty paragraph
      // that was not dropped still yields a CR LF line.
      if (box.dropped && line.empty() && box.after.empty()) return;
      Box* top = Top();
      if (top && top->kind == Kind::kCell) {
        const std::string rest = OneLine(box.after);
        // In a cell, the paragraph's text and its anchored lines join the cell text, separated by
        // blanks.
        for (const std::string_view piece : {std::string_view(line), std::string_view(rest)}) {
          if (piece.empty()) continue;
          if (!top->text.empty()) top->text += ' ';
          top->text += piece;
        }
        return;
      }
      // Outside a cell, the paragraph's own line comes first and the lines of frames anchored in
      // it follow.
      line += kLineEnd;
      line += box.after;
      DeliverLines(line);
      return;
    }
    case Kind::kFlow:
      DeliverFlow(box.sink, std::move(box.text));
      return;
    case Kind::kRow: {
      // A row whose cells are all empty gives no line. Otherwise empty cells keep their tabs, so
      // cells "a", "" and "b" give "a\t\tb".
      const bool empty = std::all_of(box.cells.begin(), box.cells.end(),
                                     [](const std::string& cell) { return cell.empty(); });
      if (empty) return;
      std::string line;
      for (std::size_t i = 0; i < box.cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += box.cells[i];
      }
      line += kLineEnd;
      DeliverLines(line);
      return;
    }
    case Kind::kCell: {
      Box* top = Top();
      // A cell not directly inside a row loses its text.
      if (!top || top->kind != Kind::kRow) return;
      // Copies of a repeated cell are read as often as they are written.
      for (std::int64_t copy = 1; copy < box.repeat && held_ < limit_; ++copy) {
        top->cells.push_back(box.text);
        held_ += box.text.size() + 1;
      }
      top->cells.push_back(std::move(box.text));
      return;
    }
  }
}

void TextFlow::DeliverLines(std::string_view lines) {
  Box* top = Top();
  // With no box open, lines go straight to the body.
  if (!top) {
    body_ += lines;
    return;
  }
  switch (top->kind) {
    case Kind::kFlow:
      top->text += lines;
      return;
    case Kind::kParagraph:
      // Lines closing inside an open paragraph wait until that paragraph closes.
      top->after += lines;
      return;
    case Kind::kCell: {
      const std::string line = OneLine(lines);
      if (line.empty()) return;
      if (!top->text.empty()) top->text += ' ';
      top->text += line;
      return;
    }
    case Kind::kRow:
      return;  // text straight inside a row has no cell to go to
  }
}

void TextFlow::DeliverFlow(Sink sink, std::string lines) {
  switch (sink) {
    // The lines go to whichever box is now innermost, as a paragraph's lines would.
    case Sink::kEnclosing:
      DeliverLines(lines);
      return;
    case Sink::kBody:
      body_ += lines;
      return;
    case Sink::kNotes:
      notes_ += lines;
      return;
    case Sink::kHeader:
      headers_.Add(std::move(lines));
      return;
    case Sink::kFooter:
      footers_.Add(std::move(lines));
      return;
  }
}

}  // namespace scrivo::odf
