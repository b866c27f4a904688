/*
 * Routes the XML events of an ODF content part. Skipped subtrees and tracked-change declarations
 * are followed only by depth counters, and a spreadsheet's elements all go to the sheet handler.
 * Everything else goes through StartText, which pushes one Action per element so that EndElement
 * undoes what that element's start did. EndPart closes what a part left open and resets every
 * depth. Finish appends the collected flows in the order the document's kind calls for. Deletions
 * recorded from the tracked-change declarations later bracket the text between the matching change
 * marks.
 */
#include "converter/readers/odf/content_handler.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "converter/readers/odf/odf_names.h"

namespace scrivo::odf {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

// Drawing shapes that carry paragraphs of their own.
constexpr std::array<std::string_view, 12> kTextShapes = {
    "text-box", "custom-shape", "rect",    "ellipse", "circle",  "polygon",
    "polyline", "path",         "line",    "connector", "caption", "regular-polygon"};

// Tracked deletions remembered per document; a document with more keeps
// the text of the rest.
constexpr std::size_t kMaxDeletions = 100000;

bool SkippedText(std::string_view local) {
  // The number a note is cited by (its body follows the document's body),
  // page numbers and counts (meaningless without pages), declarations, and
  // the templates an index is built from.
  return local == "note-citation" || local == "page-number" || local == "page-count" ||
         local == "sequence-decls" || local == "variable-decls" || local == "user-field-decls" ||
         local.ends_with("-source");
}

// Elements whose whole subtree gives no text: annotations, forms, embedded objects and thumbnails,
// svg titles and descriptions, and the text elements of SkippedText.
bool SkippedElement(const XmlName& name) {
  if (name.ns == ns::kText) return SkippedText(name.local);
  if (name.ns == ns::kOffice) {
    return name.local == "annotation" || name.local == "annotation-end" || name.local == "forms" ||
           name.local == "event-listeners" || name.local == "binary-data" || name.local == "meta";
  }
  if (name.ns == ns::kDraw) {
    return name.local == "object" || name.local == "object-ole" || name.local == "page-thumbnail";
  }
  if (name.ns == ns::kSvg) return name.local == "title" || name.local == "desc";
  return false;
}

// A repeat count of a table cell: at least 1, at most a sheet's width.
std::int64_t ColumnsRepeated(const XmlAttributes& attributes) {
  // A missing attribute, "0", "-2" or "abc" gives 1, and "3" gives 3. A value too large for int64,
  // or one above the sheet width, gives SheetWriter::kMaxColumns. from_chars stops at the first
  // non-digit, so "3x" also gives 3.
  const auto text = attributes.Get(ns::kTable, "number-columns-repeated");
  if (!text) return 1;
  std::int64_t value = 1;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error == std::errc::result_out_of_range) return SheetWriter::kMaxColumns;
  if (error != std::errc() || value < 1) return 1;
  return std::min(value, SheetWriter::kMaxColumns);
}

}  // namespace

void ContentHandler::StartElement(const XmlName& name, const XmlAttributes& attributes) {
  // Inside a skipped subtree only the depth moves, so EndElement reaches zero exactly at the
  // skipped element's own end.
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return;
  }
  // Once a spreadsheet has started, every nested element goes to the sheet handler and none
  // reaches the text flow.
  if (sheetDepth_ > 0) {
    ++sheetDepth_;
    sheet_.StartElement(name, attributes);
    return;
  }
  if (name.ns == ns::kOffice && name.local == "spreadsheet") {
    kind_ = DocumentKind::kSpreadsheet;
    sheetDepth_ = 1;
    sheet_.StartElement(name, attributes);
    return;
  }
  // Inside the tracked-changes declarations nothing reaches StartText, so the declared deleted
  // text never enters the flow.
  if (trackedDepth_ > 0) {
    StartTrackedChange(name, attributes);
    return;
  }
  if (name.ns == ns::kText && name.local == "tracked-changes") {
    trackedDepth_ = 1;
    return;
  }
  if (SkippedElement(name)) {
    // A paragraph that held only a page number is no line.
    if (name.ns == ns::kText && name.local.starts_with("page-")) flow_.DropInParagraph();
    // Nothing is pushed on open_ here: EndElement takes the skip branch for this element's end as
    // well.
    skipDepth_ = 1;
    return;
  }
  // Change marks still fall through to StartText, which pushes kNone for them, so their ends pop
  // the stack evenly.
  if (name.ns == ns::kText && (name.local == "change-start" || name.local == "change-end")) {
    ChangeMark(name, attributes);
  }
  StartText(name, attributes);
}

// The depth counts every element, even those outside the text namespace, because EndElement
// decrements it for every end.
void ContentHandler::StartTrackedChange(const XmlName& name, const XmlAttributes& attributes) {
  ++trackedDepth_;
  if (name.ns != ns::kText) return;
  if (name.local == "changed-region") {
    // The text:id attribute wins, then a plain id, else empty. A deletion seen while the region id
    // is empty records nothing.
    region_ = std::string(attributes.Get(ns::kText, "id").value_or(attributes.Get("id").value_or("")));
  } else if (name.local == "deletion" && !region_.empty() && deletions_.size() < kMaxDeletions) {
    deletions_.insert(region_);
  }
}

void ContentHandler::ChangeMark(const XmlName& name, const XmlAttributes& attributes) {
  const std::string_view id = attributes.Get(ns::kText, "change-id").value_or("");
  // Only one deletion is followed at a time: a change-start met while deleting is ignored, and
  // only the change-end with the same id ends the deletion.
  if (name.local == "change-start" && deleting_.empty() && deletions_.count(std::string(id))) {
    deleting_ = std::string(id);
    flow_.SetDeleting(true);
  } else if (name.local == "change-end" && !deleting_.empty() && id == deleting_) {
    deleting_.clear();
    flow_.SetDeleting(false);
  }
}

void ContentHandler::StartText(const XmlName& name, const XmlAttributes& attributes) {
  using Sink = TextFlow::Sink;
  // Only the roots open a box on their own; everything else needs one around
  // it, which keeps master pages, styles and metadata out of the text.
  const bool inside = openBoxes_ > 0;
  // Stays kNone for elements that open nothing, so every element started here pushes exactly one
  // entry.
  Action action = Action::kNone;
  // Runs the opening call and marks the element as a box that EndElement must close.
  const auto open = [&](auto&& how) {
    how();
    action = Action::kBox;
  };
  // While a list style is open, every element goes to the list handler, whatever its namespace.
  if (lists_.InStyle() || (name.ns == ns::kText && name.local == "list-style")) {
    lists_.StartStyle(name, attributes);
  } else if (name.ns == ns::kOffice) {
    if (name.local == "text") {
      kind_ = DocumentKind::kText;
      open([&] { flow_.OpenFlow(Sink::kBody); });
    } else if (name.local == "presentation") {
      kind_ = DocumentKind::kPresentation;
    } else if (name.local == "drawing") {
      kind_ = DocumentKind::kDrawing;
    }
  } else if (name.ns == ns::kStyle && !inside) {
    const bool header = name.local == "header" || name.local == "header-left" || name.local == "header-first";
    const bool footer = name.local == "footer" || name.local == "footer-left" || name.local == "footer-first";
    // A hidden header or footer is skipped whole and returns before the push, like the skip at the
    // top of StartElement.
    if ((header || footer) && attributes.Get(ns::kStyle, "display") == "false") {
      skipDepth_ = 1;
      return;
    }
    if (header) open([&] { flow_.OpenFlow(Sink::kHeader); });
    if (footer) open([&] { flow_.OpenFlow(Sink::kFooter); });
  } else if (name.ns == ns::kDraw && name.local == "page" && !inside) {
    open([&] { flow_.OpenFlow(Sink::kBody); });
  } else if (inside) {
    if (name.ns == ns::kText) {
      if (name.local == "p" || name.local == "h") {
        open([&] { flow_.OpenParagraph(); });
        // The first paragraph of a numbered item starts with its number.
        if (const std::string label = lists_.TakeLabel(); !label.empty()) flow_.Literal(label + " ");
      } else if (name.local == "list") {
        lists_.StartList(attributes);
        action = Action::kList;
      } else if (name.local == "list-item" || name.local == "list-header") {
        lists_.StartItem(attributes, name.local == "list-header");
      } else if (name.local == "ruby-text") {
        // Ruby as "base(reading)", as the word-processor readers give it.
        if (rubyTextDepth_++ == 0) flow_.Literal("(");
        // The depth makes nested ruby-text give only one pair of brackets.
        action = Action::kRuby;
      } else if (name.local == "note-body") {
        open([&] { flow_.OpenFlow(Sink::kNotes); });
      } else if (name.local == "s") {
        flow_.Spaces(SpaceCount(attributes.Get(ns::kText, "c")));
      } else if (name.local == "tab") {
        flow_.Tab();
      } else if (name.local == "line-break") {
        flow_.LineBreak();
      }
    } else if (name.ns == ns::kTable) {
      if (name.local == "table-row") {
        open([&] { flow_.OpenRow(); });
      } else if (name.local == "table-cell" || name.local == "covered-table-cell") {
        // Covered cells open a cell too, so repeated and merged columns keep their positions in
        // the row.
        open([&] { flow_.OpenCell(ColumnsRepeated(attributes)); });
      }
    } else if (name.ns == ns::kDraw &&
               std::find(kTextShapes.begin(), kTextShapes.end(), name.local) != kTextShapes.end()) {
      open([&] { flow_.OpenFlow(Sink::kEnclosing); });
    }
  }
  // openBoxes_ counts only boxes, which tells StartText whether it is inside a root.
  if (action == Action::kBox) ++openBoxes_;
  open_.push_back(action);
}

void ContentHandler::EndElement(const XmlName& name) {
  if (skipDepth_ > 0) {
    --skipDepth_;
    return;
  }
  if (sheetDepth_ > 0) {
    --sheetDepth_;
    sheet_.EndElement(name);
    return;
  }
  if (trackedDepth_ > 0) {
    --trackedDepth_;
    return;
  }
  // An end with no start on the stack, such as one after EndPart has cleared it, is ignored.
  if (open_.empty()) return;
  switch (open_.back()) {
    case Action::kBox:
      flow_.Close();
      --openBoxes_;
      break;
    case Action::kList:
      lists_.EndList();
      break;
    case Action::kRuby:
      // The closing bracket comes only when the outermost ruby-text ends.
      if (rubyTextDepth_ > 0 && --rubyTextDepth_ == 0) flow_.Literal(")");
      break;
    case Action::kNone:
      break;
  }
  // Runs after the action so that the end of a list-style element itself reaches the style
  // handler.
  if (lists_.InStyle()) lists_.EndStyle(name);
  open_.pop_back();
}

void ContentHandler::EndPart() {
  // Closes the boxes still open, innermost first, as their ends would have.
  for (; !open_.empty(); open_.pop_back()) {
    if (open_.back() == Action::kBox) flow_.Close();
  }
  lists_.EndPart();
  openBoxes_ = 0;
  rubyTextDepth_ = 0;
  skipDepth_ = 0;
  sheetDepth_ = 0;
  trackedDepth_ = 0;
  deleting_.clear();
  flow_.SetDeleting(false);
}

void ContentHandler::Characters(std::string_view text) {
  // Text inside the tracked-change declarations is dropped, so deleted text stored there is never
  // output.
  if (skipDepth_ > 0 || trackedDepth_ > 0) return;
  if (sheetDepth_ > 0) {
    sheet_.Characters(text);
    return;
  }
  flow_.Characters(text);
}

void ContentHandler::Finish() {
  // A text document gives headers, body, notes, then footers. Presentations and drawings give body
  // and notes. Spreadsheets and unknown kinds append nothing here.
  switch (kind_) {
    case DocumentKind::kText:
      for (const std::string& header : flow_.Headers()) sink_.Append(header);
      sink_.Append(flow_.Body());
      sink_.Append(flow_.Notes());
      for (const std::string& footer : flow_.Footers()) sink_.Append(footer);
      return;
    case DocumentKind::kPresentation:
    case DocumentKind::kDrawing:
      sink_.Append(flow_.Body());
      sink_.Append(flow_.Notes());
      return;
    case DocumentKind::kSpreadsheet:
    case DocumentKind::kUnknown:
      return;
  }
}

}  // namespace scrivo::odf
