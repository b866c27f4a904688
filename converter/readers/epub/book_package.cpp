#include "converter/readers/epub/book_package.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/xml/xml_parser.h"

namespace scrivo::epub {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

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

class PackageHandler : public platform::xml::XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes& attributes) override {
    if (name.local == "item") {
      const auto id = attributes.Get("id");
      const auto href = attributes.Get("href");
      if (id && href) hrefs.emplace(std::string(*id), std::string(*href));
    } else if (name.local == "itemref") {
      if (const auto id = attributes.Get("idref")) spine.emplace_back(*id);
    }
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}
  std::unordered_map<std::string, std::string> hrefs;
  std::vector<std::string> spine;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> ReadPart(platform::zip::ZipArchive& archive, std::string_view name,
                                    std::string& error) {
  const auto* entry = archive.Find(name);
  if (!entry) {
    error = std::string(name) + ": missing";
    return std::nullopt;
  }
  auto bytes = archive.Read(*entry);
  if (!bytes) error = std::string(name) + ": " + std::string(ZipErrorText(archive.LastError()));
  return bytes;
}

// The package document named by the container, else the first .opf file.
std::string PackagePath(platform::zip::ZipArchive& archive) {
  std::string ignored;
  if (const auto container = ReadPart(archive, "META-INF/container.xml", ignored)) {
    ContainerHandler handler;
    platform::xml::ParseXml(*container, handler);
    if (!handler.path.empty()) return handler.path;
  }
  for (const auto& entry : archive.Entries()) {
    const std::string_view name = entry.name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".opf") return entry.name;
  }
  return {};
}

}  // namespace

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

std::optional<std::vector<std::string>> SpineChapters(platform::zip::ZipArchive& archive,
                                                      std::string& error) {
  const std::string packagePath = PackagePath(archive);
  if (packagePath.empty()) {
    error = "no package document";
    return std::nullopt;
  }
  const auto package = ReadPart(archive, packagePath, error);
  if (!package) return std::nullopt;
  PackageHandler handler;
  std::string why;
  if (!platform::xml::ParseXml(*package, handler, {}, &why) && handler.spine.empty()) {
    error = packagePath + ": " + why;
    return std::nullopt;
  }
  std::vector<std::string> chapters;
  std::unordered_set<std::string> listed;
  for (const std::string& id : handler.spine) {
    const auto it = handler.hrefs.find(id);
    if (it == handler.hrefs.end()) continue;
    // A spine lists each chapter once; a repeat would only read it again.
    if (std::string path = ResolveHref(packagePath, it->second); !path.empty() && listed.insert(path).second) {
      chapters.push_back(std::move(path));
    }
  }
  return chapters;
}

}  // namespace scrivo::epub
