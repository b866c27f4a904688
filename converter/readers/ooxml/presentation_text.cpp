#include "converter/readers/ooxml/presentation_text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/core/text_sink.h"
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

bool IsShape(std::string_view local) {
  return local == "sp" || local == "graphicFrame" || local == "cxnSp" || local == "pic" ||
         local == "grpSp";
}

// The text of one slide or notes page: each shape of the shape tree (a group
// counting as one) gathered apart with its place on the slide, then written
// top to bottom and left to right. A shape without a place of its own (a
// placeholder placed by its layout) leaves the shapes in the order of the
// shape tree, as they were drawn.
class SlideHandler : public XmlHandler {
 public:
  explicit SlideHandler(TextSink& out) : out_(out) {}

  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    if (mc_.Start(name, a)) return;
    const std::string_view l = name.local;
    if (IsShape(l)) {
      if (shapeDepth_++ == 0) {
        units_.emplace_back();
        placed_ = false;
      }
      if (l != "grpSp") shapes_.push_back(false);
    } else if (l == "ph") {
      if (!shapes_.empty() && IsRepeatedPlaceholder(a.Get("type").value_or("")))
        shapes_.back() = true;
    } else if (l == "off" && shapeDepth_ > 0 && !placed_) {
      // The first offset inside a shape is that of the shape itself.
      placed_ = true;
      Unit& unit = units_.back();
      unit.placed = Number(a.Get("y"), unit.y) && Number(a.Get("x"), unit.x);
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
      if (rowHasCell_) Write("\t");
      rowHasCell_ = true;
      cellHasText_ = false;
    }
  }

  void EndElement(const XmlName& name) override {
    if (mc_.End(name)) return;
    const std::string_view l = name.local;
    if (IsShape(l)) {
      if (l != "grpSp" && !shapes_.empty()) shapes_.pop_back();
      if (shapeDepth_ > 0) --shapeDepth_;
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
        Write("\r\n");
      }
      lineHasText_ = false;
    } else if (l == "tr" && tableDepth_ == 1) {
      Write("\r\n");
    } else if (l == "tbl" && tableDepth_ > 0) {
      --tableDepth_;
    }
  }

  void Characters(std::string_view text) override {
    if (inText_ && !Hidden()) Emit(text);
  }
  void StartNamespace(std::string_view prefix, std::string_view uri) override { mc_.StartNamespace(prefix, uri); }
  void EndNamespace(std::string_view prefix) override { mc_.EndNamespace(prefix); }

  // Writes the shapes' text in reading order.
  void Finish() {
    const bool allPlaced = std::all_of(units_.begin(), units_.end(),
                                       [](const Unit& u) { return u.text.empty() || u.placed; });
    if (allPlaced) {
      std::stable_sort(units_.begin(), units_.end(), [](const Unit& a, const Unit& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
      });
    }
    for (const Unit& unit : units_) out_.Append(unit.text);
    units_.clear();
  }

 private:
  struct Unit {
    bool placed = false;
    long long y = 0, x = 0;
    std::string text;
  };

  static bool Number(std::optional<std::string_view> text, long long& out) {
    if (!text) return false;
    const auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), out);
    return ec == std::errc() && p == text->data() + text->size();
  }
  bool Hidden() const { return !shapes_.empty() && shapes_.back(); }
  void Emit(std::string_view text) {
    if (text.empty()) return;
    if (tableDepth_ > 0) {
      if (pendingBlank_ && cellHasText_) Write(" ");
      pendingBlank_ = false;
      cellHasText_ = true;
    }
    lineHasText_ = true;
    Write(text);
  }
  void Write(std::string_view text) {
    if (units_.empty()) units_.emplace_back();  // text outside any shape
    std::string& unit = units_.back().text;
    gathered_ += text.size();
    if (gathered_ <= limits::kMaxTextBytes) unit.append(text);
  }

  TextSink& out_;
  std::vector<Unit> units_;
  std::vector<bool> shapes_;  // open shapes: whether each is a repeated placeholder
  int shapeDepth_ = 0;
  bool placed_ = false;
  std::size_t gathered_ = 0;
  MarkupCompatibility mc_;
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

ReadResult PresentationText(OpcPackage& package) {
  const std::string main = package.MainPart();
  SlideListHandler list;
  std::string error;
  if (!package.ParsePart(main, list, &error) && list.ids.empty()) return ReadResult::Failure(error);
  ReadResult result;
  if (!error.empty()) result.MarkPartial(error + "; the slides listed before the fault were read");
  const std::vector<Relationship> rels = package.RelationshipsOf(main);
  // Slide relationships by id (a later one of the same id wins), so that a
  // long slide list costs one look-up a slide.
  std::unordered_map<std::string_view, const Relationship*> slides;
  for (const Relationship& r : rels) {
    if (r.type.ends_with("/slide")) slides.insert_or_assign(r.id, &r);
  }
  TextSink out;
  for (const std::string& id : list.ids) {
    if (out.Full()) break;
    const auto found = slides.find(id);
    if (found == slides.end() || found->second->target.empty()) continue;
    const Relationship* slide = found->second;
    SlideHandler slideText(out);
    if (!package.ParsePart(slide->target, slideText, &error)) result.MarkPartial(error);
    slideText.Finish();
    if (const auto notes = package.FindRelationship(slide->target, "/notesSlide")) {
      SlideHandler notesText(out);
      if (!package.ParsePart(notes->target, notesText, &error)) result.MarkPartial(error);
      notesText.Finish();
    }
    out.Append("\r\n");
  }
  return out.Finish(std::move(result));
}

}  // namespace scrivo::ooxml
