/*
 * Opens a zip as a package and finds its parts. Open wraps the archive and calls FindMainPart.
 * FindMainPart reads the package relationships for the officeDocument target, then
 * [Content_Types].xml for that part's type, which sets the kind. RelationshipsOf derives a part's
 * .rels name and parses it, resolving each internal target against the source part. Every XML read
 * goes through ParsePart, which streams a named part into a handler.
 */
#include "converter/readers/ooxml/opc_package.h"

#include "converter/core/package_part.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// Collects each Relationship element. External targets keep an empty target, which
// FindRelationship skips.
class RelationshipsHandler : public XmlHandler {
 public:
  RelationshipsHandler(std::string_view source, std::vector<Relationship>& out)
      : source_(source), out_(out) {}
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    // A real part has tens of relationships; a hostile one is cut off.
    if (name.local != "Relationship" || out_.size() >= 65536) return;
    Relationship rel;
    rel.id = a.Get("Id").value_or("");
    rel.type = a.Get("Type").value_or("");
    if (a.Get("TargetMode").value_or("") != "External")
      rel.target = ResolveTarget(source_, a.Get("Target").value_or(""));
    out_.push_back(std::move(rel));
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}

 private:
  std::string_view source_;
  std::vector<Relationship>& out_;
};

// The content type [Content_Types].xml gives one part (overrides first, then
// the default of its extension).
class ContentTypesHandler : public XmlHandler {
 public:
  // The extension is whatever follows the last dot, e.g. "xml" for "word/document.xml"; a name
  // without a dot has an empty extension.
  explicit ContentTypesHandler(std::string_view part) : part_(part) {
    const std::size_t dot = part.rfind('.');
    if (dot != std::string_view::npos) extension_ = part.substr(dot + 1);
  }
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    if (name.local == "Override") {
      std::string_view partName = a.Get("PartName").value_or("");
      // PartName carries a leading '/', while stored part names do not.
      if (partName.starts_with('/')) partName.remove_prefix(1);
      if (partName == part_) override_ = a.Get("ContentType").value_or("");
    } else if (name.local == "Default" && a.Get("Extension").value_or("") == extension_) {
      default_ = a.Get("ContentType").value_or("");
    }
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}
  std::string Type() const { return override_.empty() ? default_ : override_; }

 private:
  std::string_view part_;
  std::string_view extension_;
  std::string override_, default_;
};

}  // namespace

// Worked example: source "word/document.xml" with target "../media/a.png". The folder gives
// [word], ".." pops it, and "media/a.png" results. A ".." at the root is dropped, as are empty
// segments and "." segments.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string_view> segments;
  if (!target.starts_with('/')) {
    std::string_view folder = sourcePart;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view{} : folder.substr(0, slash);
    while (!folder.empty()) {
      const std::size_t cut = folder.find('/');
      segments.push_back(folder.substr(0, cut));
      if (cut == std::string_view::npos) break;
      folder.remove_prefix(cut + 1);
    }
  }
  while (!target.empty()) {
    const std::size_t cut = target.find('/');
    const std::string_view segment = target.substr(0, cut);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (cut == std::string_view::npos) break;
    target.remove_prefix(cut + 1);
  }
  std::string out;
  for (const std::string_view s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

// Accepts the transitional and strict WordprocessingML main namespace URIs.
bool IsWordNamespace(std::string_view ns) {
  return ns == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         ns == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// The budget goes to the archive; on failure the zip error text is returned, prefixed "zip: ".
std::optional<OpcPackage> OpcPackage::Open(platform::ByteSpan bytes, std::uint64_t budget, std::string* error) {
  platform::zip::ZipError why = platform::zip::ZipError::kNone;
  auto archive = platform::zip::ZipArchive::Open(bytes, budget, &why);
  if (!archive) {
    if (error) *error = "zip: " + std::string(platform::zip::ZipErrorText(why));
    return std::nullopt;
  }
  OpcPackage package(std::move(*archive));
  package.FindMainPart();
  return package;
}

// The content type decides the kind before the folder does. Folder names decide only when the type
// names none of the known vocabularies, an empty type included.
void OpcPackage::FindMainPart() {
  // Transitional and strict packages name the relationship differently; both
  // end the same way.
  if (const auto main = FindRelationship("", "/officeDocument")) mainPart_ = main->target;
  if (mainPart_.empty()) return;
  ContentTypesHandler types(mainPart_);
  ParsePart("[Content_Types].xml", types);
  const std::string type = types.Type();
  mainType_ = type;
  auto has = [&type](std::string_view word) { return type.find(word) != std::string::npos; };
  // Binary workbooks (xlsb) keep their cells in records, not XML.
  if (has(".binary.")) return;
  if (has("wordprocessingml") || has("ms-word")) {
    kind_ = PackageKind::kWordprocessing;
  } else if (has("spreadsheetml") || has("ms-excel")) {
    kind_ = PackageKind::kSpreadsheet;
  } else if (has("presentationml") || has("ms-powerpoint")) {
    kind_ = PackageKind::kPresentation;
  } else if (mainPart_.starts_with("word/")) {
    kind_ = PackageKind::kWordprocessing;
  } else if (mainPart_.starts_with("xl/")) {
    kind_ = PackageKind::kSpreadsheet;
  } else if (mainPart_.starts_with("ppt/")) {
    kind_ = PackageKind::kPresentation;
  }
}

// For example, "word/document.xml" reads "word/_rels/document.xml.rels" and "" reads
// "_rels/.rels". A missing .rels part gives an empty list; a broken one gives the entries before
// the fault.
std::vector<Relationship> OpcPackage::RelationshipsOf(std::string_view part) {
  std::string relsName;
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) {
    relsName = "_rels/" + std::string(part) + ".rels";
  } else {
    relsName = std::string(part.substr(0, slash)) + "/_rels/" +
               std::string(part.substr(slash + 1)) + ".rels";
  }
  std::vector<Relationship> out;
  RelationshipsHandler handler(part, out);
  ParsePart(relsName, handler);
  return out;
}

std::optional<Relationship> OpcPackage::FindRelationship(std::string_view part,
                                                         std::string_view typeSuffix) {
  for (Relationship& rel : RelationshipsOf(part)) {
    // Takes the first match in document order, moving it out of the temporary list.
    if (rel.type.ends_with(typeSuffix) && !rel.target.empty()) return std::move(rel);
  }
  return std::nullopt;
}

bool OpcPackage::ParsePart(std::string_view name, platform::xml::XmlHandler& handler, std::string* error) {
  // The one rule for package parts that OpenDocument and EPUB follow too.
  const PartRead read = ParsePackagePart(archive_, name, handler);
  // `error` is written only on failure and left as it was on success.
  if (!read.Read() && error) *error = read.reason;
  return read.Read();
}

}  // namespace scrivo::ooxml
