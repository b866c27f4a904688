/*
 * Reads an OPC package's core and extended property parts into DocumentMetadata, using one SAX
 * handler per part. The shared handler looks only at direct children of the part's root. It asks
 * its subclass which metadata string takes each child, gathers that child's text up to a cap,
 * trims it and stores it through Keep. The extended handler sends page, word and slide counts
 * through a scratch string and parses them as integers. The core part is read before the extended
 * one.
 */
#include "converter/readers/ooxml/document_properties.h"

#include <charconv>
#include <optional>
#include <string>

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// A property's text is short; a hostile part's is cut here.
constexpr std::size_t kMaxValueBytes = 4096;

// The text of the elements a handler asks for, by their local name, each
// child of the part's root.
class PropertiesHandler : public XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes&) override {
    // The root is depth 1, so its children are depth 2. Characters takes text only at that depth,
    // so text inside grandchildren is left out.
    if (++depth_ == 2) {
      field_ = Field(name);
      value_.clear();
    }
  }
  void EndElement(const XmlName&) override {
    // The post-decrement tests the depth of the element that is closing.
    if (depth_-- == 2 && field_) {
      Keep(*field_, Trimmed());
      field_ = nullptr;
    }
  }
  void Characters(std::string_view text) override {
    // With 4000 bytes gathered and a 200-byte chunk, only 96 bytes are appended; later chunks add
    // nothing.
    if (depth_ == 2 && field_ && value_.size() < kMaxValueBytes) {
      value_.append(text.substr(0, kMaxValueBytes - value_.size()));
    }
  }

 protected:
  // Where the element's text goes, or null when it is not wanted.
  virtual std::string* Field(const XmlName& name) = 0;
  // A property element that occurs twice keeps the value of the last one.
  virtual void Keep(std::string& field, std::string value) { field = std::move(value); }

 private:
  std::string Trimmed() const {
    const std::size_t start = value_.find_first_not_of(" \t\r\n");
    // An element holding only blanks stores an empty string.
    if (start == std::string::npos) return {};
    return value_.substr(start, value_.find_last_not_of(" \t\r\n") + 1 - start);
  }

  int depth_ = 0;
  std::string* field_ = nullptr;
  std::string value_;
};

class CoreHandler : public PropertiesHandler {
 public:
  explicit CoreHandler(DocumentMetadata& metadata) : m_(metadata) {}

 private:
  std::string* Field(const XmlName& name) override {
    const std::string_view l = name.local;
    // Elements are matched by local name alone, whatever their namespace.
    if (l == "title") return &m_.title;
    if (l == "subject") return &m_.subject;
    if (l == "creator") return &m_.author;
    if (l == "keywords") return &m_.keywords;
    if (l == "lastModifiedBy") return &m_.lastSavedBy;
    if (l == "created") return &m_.created;
    if (l == "modified") return &m_.modified;
    if (l == "language") return &m_.language;
    return nullptr;
  }
  DocumentMetadata& m_;
};

class AppHandler : public PropertiesHandler {
 public:
  explicit AppHandler(DocumentMetadata& metadata) : m_(metadata) {}

 private:
  std::string* Field(const XmlName& name) override {
    const std::string_view l = name.local;
    if (l == "Application") return &m_.application;
    if (l == "Pages" || l == "Words" || l == "Slides") {
      // count_ records which counter the scratch number_ stands for until Keep parses it.
      count_ = l == "Pages" ? &m_.pages : l == "Words" ? &m_.words : &m_.slides;
      return &number_;
    }
    return nullptr;
  }
  void Keep(std::string& field, std::string value) override {
    if (&field != &number_) {
      field = std::move(value);
      return;
    }
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // Only a whole, non-negative decimal number is stored. "12 pages", "-3" or "" leave the count
    // as it was.
    if (ec == std::errc() && end == value.data() + value.size() && n >= 0) *count_ = n;
  }
  DocumentMetadata& m_;
  std::string number_;
  std::optional<std::int64_t>* count_ = nullptr;
};

// The part a package relationship of this type names, else the usual name.
std::string PartOf(OpcPackage& package, std::string_view typeSuffix, std::string_view usual) {
  // The target of a relationship of this type is used when the package names one; otherwise the
  // usual path.
  if (const auto rel = package.FindRelationship("", typeSuffix)) return rel->target;
  return std::string(usual);
}

}  // namespace

void ReadDocumentProperties(OpcPackage& package, DocumentMetadata& metadata) {
  CoreHandler core(metadata);
  package.ParsePart(PartOf(package, "/core-properties", "docProps/core.xml"), core);
  AppHandler app(metadata);
  package.ParsePart(PartOf(package, "/extended-properties", "docProps/app.xml"), app);
}

}  // namespace scrivo::ooxml
