/*
 * Finds and reads an EPUB package document and turns it into a chapter list plus metadata.
 * PackagePath asks container.xml for its rootfile; if none is named, it falls back to the first
 * entry ending in ".opf". PackageHandler collects the manifest's id-to-href map, the spine's
 * idrefs in order and the Dublin Core fields in one SAX pass. ReadBookPackage then maps each spine
 * id through the manifest and resolves its href against the package path with ResolveHref. Hrefs
 * that do not resolve, and paths already listed, are dropped.
 */
#include "converter/readers/epub/book_package.h"

#include <unordered_map>
#include <unordered_set>

#include "converter/core/metadata_text.h"
#include "converter/core/package_part.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::epub {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

// Elements in this namespace are metadata fields; StartField compares name.ns against it, so a
// prefix other than "dc" still counts.
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
// Metadata values longer than this are cut (a description is a paragraph,
// not a book).
constexpr std::size_t kMaxField = 64 * 1024;

// Keeps the first rootfile whose media-type is absent or the OPF type. The `!path.empty()` test
// stops later rootfiles from overwriting it, unless the first one had no full-path.
class ContainerHandler : public platform::xml::XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes& attributes) override {
    if (name.local != "rootfile" || !path.empty()) return;
    const auto type = attributes.Get("media-type");
    if (type && *type != "application/oebps-package+xml") return;
    path = std::string(attributes.Get("full-path").value_or(""));
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}
  std::string path;
};

// Empty values are skipped so no separator dangles. For example, "A", "", then "B" with "; " gives
// "A; B".
void Join(std::string& field, std::string_view value, std::string_view separator) {
  if (value.empty()) return;
  if (!field.empty()) field += separator;
  field += value;
}

// inMetadata_ counts open metadata elements; every element inside one starts a field. Outside
// metadata, item fills the manifest and itemref fills the spine in document order. An item lacking
// either id or href is not recorded.
class PackageHandler : public platform::xml::XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes& attributes) override {
    if (name.local == "metadata") {
      ++inMetadata_;
    } else if (inMetadata_ > 0) {
      StartField(name, attributes);
    } else if (name.local == "item") {
      const auto id = attributes.Get("id");
      const auto href = attributes.Get("href");
      if (id && href) hrefs.emplace(std::string(*id), std::string(*href));
    } else if (name.local == "itemref") {
      if (const auto id = attributes.Get("idref")) spine.emplace_back(*id);
    }
  }
  // Any end tag while a field is open closes it, so a field's value is the text between its start
  // and the first end tag that follows.
  void EndElement(const XmlName& name) override {
    if (name.local == "metadata" && inMetadata_ > 0) {
      --inMetadata_;
      return;
    }
    if (!field_.empty()) EndField();
  }
  void Characters(std::string_view text) override {
    // The value is capped at kMaxField. For example, with 65530 bytes held, a 10-byte run keeps
    // only its first 6.
    if (!field_.empty() && value_.size() < kMaxField) value_.append(text.substr(0, kMaxField - value_.size()));
  }

  std::unordered_map<std::string, std::string> hrefs;
  std::vector<std::string> spine;
  DocumentMetadata metadata;

 private:
  // field_ stays empty for anything but a Dublin Core element or a dcterms:modified meta, so
  // Characters ignores their text. The generator's content attribute is taken at once, and the
  // first one wins.
  void StartField(const XmlName& name, const XmlAttributes& attributes) {
    field_.clear();
    value_.clear();
    if (name.ns == kDublinCore) {
      field_ = name.local;
      // EPUB 2 says which date a dc:date is.
      if (field_ == "date" && attributes.Get("event") == "modification") field_ = "modified";
    } else if (name.local == "meta") {
      if (attributes.Get("property") == "dcterms:modified") field_ = "modified";
      // EPUB 2's generator note, as some tools write it.
      if (attributes.Get("name") == "generator") {
        if (metadata.application.empty()) {
          metadata.application = CollapsedWhiteSpace(attributes.Get("content").value_or(""));
        }
      }
    }
  }
  // Title, language and the two dates keep the first non-empty value; a later empty one leaves
  // them unset. Creators and subjects accumulate. Publisher and description are appended to extra
  // in order. Other fields are dropped.
  void EndField() {
    const std::string key = std::move(field_);
    // A moved-from string has no guaranteed contents; clearing it makes the `!field_.empty()`
    // checks in EndElement and Characters reliable.
    field_.clear();
    const std::string value = CollapsedWhiteSpace(value_);
    DocumentMetadata& m = metadata;
    const auto first = [&](std::string& to) {
      if (to.empty()) to = value;
    };
    if (key == "title") first(m.title);
    if (key == "creator") Join(m.author, value, "; ");
    if (key == "subject") Join(m.subject, value, ", ");
    if (key == "language") first(m.language);
    if (key == "date") first(m.created);
    if (key == "modified") first(m.modified);
    if ((key == "publisher" || key == "description") && !value.empty()) m.extra.emplace_back(key, value);
  }

  int inMetadata_ = 0;
  std::string field_;  // the metadata field being read
  std::string value_;
};

// Returns -1 for any character that is not a hex digit, which PercentDecoded uses to leave a bad
// escape as it stands.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after '%'. "a%20b" gives "a b", while "%zz" and a trailing
    // "%4" are copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The package document named by the container, else the first .opf file.
std::string PackagePath(platform::zip::ZipArchive& archive) {
  ContainerHandler handler;
  ParsePackagePart(archive, "META-INF/container.xml", handler);
  if (!handler.path.empty()) return handler.path;
  // The fallback takes entries in archive order; a name must be longer than ".opf" itself.
  for (const auto& entry : archive.Entries()) {
    const std::string_view name = entry.name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".opf") return entry.name;
  }
  return {};
}

}  // namespace

// The fragment is cut first; an empty, rooted or scheme-bearing href gives empty. The folder of
// base (through its last '/') is prefixed, then segments are normalized: base "OEBPS/content.opf"
// with href "../Text/ch%201.xhtml#s" yields "OEBPS/../Text/ch 1.xhtml". That becomes [Text, ch
// 1.xhtml], then "Text/ch 1.xhtml".
std::string ResolveHref(std::string_view base, std::string_view href) {
  href = href.substr(0, href.find('#'));
  if (href.empty() || href.front() == '/' || href.find("://") != std::string_view::npos) return {};
  std::vector<std::string> parts;
  const std::size_t slash = base.rfind('/');
  std::string path = slash == std::string_view::npos ? std::string() : std::string(base.substr(0, slash + 1));
  path += PercentDecoded(href);
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t end = rest.find('/');
    const std::string_view part = rest.substr(0, end);
    if (part == "..") {
      // A ".." with nothing left to remove would leave the archive root, so the whole href is
      // rejected.
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// On failure `result` is overwritten with a Failure and nullopt returned. On success the package
// part's outcome is reported into `result` before the chapters are built.
std::optional<BookPackage> ReadBookPackage(platform::zip::ZipArchive& archive, ReadResult& result) {
  const std::string packagePath = PackagePath(archive);
  if (packagePath.empty()) {
    result = ReadResult::Failure("not an EPUB book: no package document (META-INF/container.xml names none)");
    return std::nullopt;
  }
  PackageHandler handler;
  const PartRead part = ParsePackagePart(archive, packagePath, handler);
  // A package that breaks off is still used when its spine was already collected; only an
  // unreadable package with no spine fails.
  if (!part.Read() && handler.spine.empty()) {
    result = ReadResult::Failure(part.reason);
    return std::nullopt;
  }
  part.Report(result);
  BookPackage book;
  book.metadata = std::move(handler.metadata);
  std::unordered_set<std::string> listed;
  for (const std::string& id : handler.spine) {
    const auto it = handler.hrefs.find(id);
    // Spine ids absent from the manifest are skipped without a report.
    if (it == handler.hrefs.end()) continue;
    // A spine lists each chapter once; a repeat would only read it again.
    if (std::string path = ResolveHref(packagePath, it->second); !path.empty() && listed.insert(path).second) {
      book.chapters.push_back(std::move(path));
    }
  }
  return book;
}

}  // namespace scrivo::epub
