// An Office Open XML package: the zip archive, its parts by name, the
// relationships between them, and the main part the package-level
// relationship names. Parts are streamed through expat as they inflate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_parser.h"
#include "platform/zip/zip_archive.h"

namespace scrivo::ooxml {

struct Relationship {
  std::string id;
  std::string type;    // the full type URI
  std::string target;  // resolved part name without a leading '/'; empty when external
};

enum class PackageKind : std::uint8_t { kUnknown, kWordprocessing, kSpreadsheet, kPresentation };

class OpcPackage {
 public:
  // nullopt (and the reason in `error`) when the bytes are no sound zip archive.
  static std::optional<OpcPackage> Open(platform::ByteSpan bytes, std::uint64_t budget,
                                        std::string* error = nullptr);

  // The relationships of a part ("" for the package's own _rels/.rels).
  std::vector<Relationship> RelationshipsOf(std::string_view part);
  // The first relationship of `part` whose type ends with `typeSuffix`
  // (transitional and strict types differ only in their prefix).
  std::optional<Relationship> FindRelationship(std::string_view part, std::string_view typeSuffix);
  // The main part (the officeDocument relationship), "" when there is none.
  const std::string& MainPart() const { return mainPart_; }
  // What the main part is, by its content type, else by its folder.
  PackageKind Kind() const { return kind_; }
  // The main part's content type, as [Content_Types].xml gives it.
  const std::string& MainType() const { return mainType_; }

  bool HasPart(std::string_view name) const { return archive_.Find(name) != nullptr; }
  // Streams the part through `handler`. False when the part is missing,
  // cannot be inflated or is not well-formed XML, with the reason in `error`
  // ("word/document.xml: missing"); the handler has by then seen everything
  // before the fault.
  bool ParsePart(std::string_view name, platform::xml::XmlHandler& handler, std::string* error = nullptr);

 private:
  explicit OpcPackage(platform::zip::ZipArchive archive) : archive_(std::move(archive)) {}
  void FindMainPart();

  platform::zip::ZipArchive archive_;
  std::string mainPart_;
  std::string mainType_;
  PackageKind kind_ = PackageKind::kUnknown;
};

// The part a relationship target names, seen from `sourcePart`: relative
// targets resolve against the source's folder ("." and ".." included),
// absolute ones against the package root. No leading '/'.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

// True for the namespace URIs of the main WordprocessingML, SpreadsheetML,
// PresentationML and DrawingML vocabularies, transitional or strict.
bool IsWordNamespace(std::string_view ns);

}  // namespace scrivo::ooxml
