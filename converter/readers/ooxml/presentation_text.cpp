#include "converter/readers/ooxml/presentation_text.h"

#include <vector>

#include "converter/readers/ooxml/part_text.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

constexpr std::size_t kMaxSlides = 65536;

bool IsDrawingNamespace(std::string_view ns) {
  return ns == "http://schemas.openxmlformats.org/drawingml/2006/main" ||
         ns == "http://purl.oclc.org/ooxml/drawingml/main";
}

// Placeholders whose text repeats on every slide, or is no text at all.
bool IsRepeatedPlaceholder(std::string_view type) {
  return type == "sldNum" || type == "dt" || type == "ftr" || type == "hdr" || type == "sldImg";
}

class SlideHandler : public XmlHandler {
 public:
  explicit SlideHandler(BoundedText& out) : out_(out) {}

  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    const std::string_view l = name.local;
    if (IsFallback(name)) {
      ++skipping_;
    } else if (l == "sp" || l == "graphicFrame" || l == "cxnSp" || l == "pic") {
      shapes_.push_back(false);
    } else if (l == "ph") {
      if (!shapes_.empty() && IsRepeatedPlaceholder(a.Get("type").value_or("")))
        shapes_.back() = true;
    } else if (!IsDrawingNamespace(name.ns)) {
      return;
    } else if (l == "t") {
      inText_ = true;
    } else if (Hidden()) {
      return;
    } else if (l == "br") {
      Emit(tableDepth_ > 0 ? " " : "\r\n");
    } else if (l == "tbl") {
      ++tableDepth_;
    } else if (l == "tr") {
      rowHasCell_ = false;
    } else if (l == "tc" && tableDepth_ == 1) {
      if (rowHasCell_) out_.Append("\t");
      rowHasCell_ = true;
      cellHasText_ = false;
    }
  }

  void EndElement(const XmlName& name) override {
    const std::string_view l = name.local;
    if (IsFallback(name)) {
      if (skipping_ > 0) --skipping_;
    } else if (l == "sp" || l == "graphicFrame" || l == "cxnSp" || l == "pic") {
      if (!shapes_.empty()) shapes_.pop_back();
    } else if (!IsDrawingNamespace(name.ns)) {
      return;
    } else if (l == "t") {
      inText_ = false;
    } else if (Hidden()) {
      return;
    } else if (l == "p") {
      // Empty paragraphs (placeholders' spacing) give no line.
      if (tableDepth_ > 0) {
        pendingBlank_ = cellHasText_;
      } else if (lineHasText_) {
        out_.Append("\r\n");
      }
      lineHasText_ = false;
    } else if (l == "tr" && tableDepth_ == 1) {
      out_.Append("\r\n");
    } else if (l == "tbl" && tableDepth_ > 0) {
      --tableDepth_;
    }
  }

  void Characters(std::string_view text) override {
    if (inText_ && !Hidden()) Emit(text);
  }

 private:
  bool Hidden() const { return skipping_ > 0 || (!shapes_.empty() && shapes_.back()); }
  void Emit(std::string_view text) {
    if (text.empty()) return;
    if (tableDepth_ > 0) {
      if (pendingBlank_ && cellHasText_) out_.Append(" ");
      pendingBlank_ = false;
      cellHasText_ = true;
    }
    lineHasText_ = true;
    out_.Append(text);
  }

  BoundedText& out_;
  std::vector<bool> shapes_;  // open shapes: whether each is a repeated placeholder
  int skipping_ = 0;
  int tableDepth_ = 0;
  bool rowHasCell_ = false;
  bool cellHasText_ = false;
  bool pendingBlank_ = false;
  bool lineHasText_ = false;
  bool inText_ = false;
};

// The slide relationship ids of sldIdLst, in order.
class SlideListHandler : public XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    if (name.local == "sldId" && ids.size() < kMaxSlides) {
      if (const auto id =
              a.Get("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "id")) {
        ids.emplace_back(*id);
      } else if (const auto strict =
                     a.Get("http://purl.oclc.org/ooxml/officeDocument/relationships", "id")) {
        ids.emplace_back(*strict);
      }
    }
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}
  std::vector<std::string> ids;
};

}  // namespace

std::optional<std::string> PresentationText(OpcPackage& package) {
  const std::string main = package.MainPart();
  if (main.empty() || !package.HasPart(main)) return std::nullopt;
  SlideListHandler list;
  package.ParsePart(main, list);
  const std::vector<Relationship> rels = package.RelationshipsOf(main);
  BoundedText out;
  for (const std::string& id : list.ids) {
    if (out.Full()) break;
    const Relationship* slide = nullptr;
    for (const Relationship& r : rels) {
      if (r.id == id && r.type.ends_with("/slide")) slide = &r;
    }
    if (!slide || slide->target.empty()) continue;
    SlideHandler slideText(out);
    package.ParsePart(slide->target, slideText);
    if (const auto notes = package.FindRelationship(slide->target, "/notesSlide")) {
      SlideHandler notesText(out);
      package.ParsePart(notes->target, notesText);
    }
    out.Append("\r\n");
  }
  return out.Take();
}

}  // namespace scrivo::ooxml
