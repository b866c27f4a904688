#include "converter/readers/odf/content_handler.h"

#include <algorithm>
#include <array>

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
  // ruby readings over the base text, declarations, and the templates an
  // index is built from.
  return local == "note-citation" || local == "ruby-text" || local == "sequence-decls" ||
         local == "variable-decls" || local == "user-field-decls" || local.ends_with("-source");
}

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

}  // namespace

void ContentHandler::StartElement(const XmlName& name, const XmlAttributes& attributes) {
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return;
  }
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
  if (trackedDepth_ > 0) {
    StartTrackedChange(name, attributes);
    return;
  }
  if (name.ns == ns::kText && name.local == "tracked-changes") {
    trackedDepth_ = 1;
    return;
  }
  if (SkippedElement(name)) {
    skipDepth_ = 1;
    return;
  }
  if (name.ns == ns::kText && (name.local == "change-start" || name.local == "change-end")) {
    ChangeMark(name, attributes);
  }
  StartText(name, attributes);
}

void ContentHandler::StartTrackedChange(const XmlName& name, const XmlAttributes& attributes) {
  ++trackedDepth_;
  if (name.ns != ns::kText) return;
  if (name.local == "changed-region") {
    region_ = std::string(attributes.Get(ns::kText, "id").value_or(attributes.Get("id").value_or("")));
  } else if (name.local == "deletion" && !region_.empty() && deletions_.size() < kMaxDeletions) {
    deletions_.insert(region_);
  }
}

void ContentHandler::ChangeMark(const XmlName& name, const XmlAttributes& attributes) {
  const std::string_view id = attributes.Get(ns::kText, "change-id").value_or("");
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
  Action action = Action::kNone;
  const auto open = [&](auto&& how) {
    how();
    action = Action::kBox;
  };
  if (name.ns == ns::kOffice) {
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
        open([&] { flow_.OpenCell(); });
      }
    } else if (name.ns == ns::kDraw &&
               std::find(kTextShapes.begin(), kTextShapes.end(), name.local) != kTextShapes.end()) {
      open([&] { flow_.OpenFlow(Sink::kEnclosing); });
    }
  }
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
  if (open_.empty()) return;
  if (open_.back() == Action::kBox) {
    flow_.Close();
    --openBoxes_;
  }
  open_.pop_back();
}

void ContentHandler::EndPart() {
  for (; !open_.empty(); open_.pop_back()) {
    if (open_.back() == Action::kBox) flow_.Close();
  }
  openBoxes_ = 0;
  skipDepth_ = 0;
  sheetDepth_ = 0;
  trackedDepth_ = 0;
  deleting_.clear();
  flow_.SetDeleting(false);
}

void ContentHandler::Characters(std::string_view text) {
  if (skipDepth_ > 0 || trackedDepth_ > 0) return;
  if (sheetDepth_ > 0) {
    sheet_.Characters(text);
    return;
  }
  flow_.Characters(text);
}

std::string ContentHandler::Take() {
  switch (kind_) {
    case DocumentKind::kSpreadsheet:
      return sheet_.Take();
    case DocumentKind::kText: {
      std::string out;
      for (const std::string& header : flow_.Headers()) out += header;
      out += flow_.Body();
      out += flow_.Notes();
      for (const std::string& footer : flow_.Footers()) out += footer;
      return out;
    }
    case DocumentKind::kPresentation:
    case DocumentKind::kDrawing:
      return flow_.Body() + flow_.Notes();
    case DocumentKind::kUnknown:
      break;
  }
  return {};
}

}  // namespace scrivo::odf
