/*
 * Pulls the documents embedded in an OpenDocument package out of META-INF/manifest.xml, which it
 * reads as plain text rather than through an XML parser. Each manifest entry naming a folder of a
 * text, spreadsheet or presentation type is repacked, with a "mimetype" part first, into a stored
 * zip of its own. Each OLE object entry is parsed as a compound file and handed to
 * OleObjectDocument. All reads draw on the budget the archive was opened with, and matches past
 * maxObjects are only counted for a single warning.
 */
#include "converter/readers/odf/embedded_objects.h"

#include <utility>

#include "converter/core/ole_objects.h"
#include "platform/cfb/compound_file.h"
#include "platform/zip/stored_zip_writer.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

using platform::zip::ZipArchive;

struct ManifestEntry {
  std::string path;
  std::string mediaType;
};

// Finds `name="` by text search inside one element and returns what lies before the next quote,
// with no entity decoding. A missing attribute or an unclosed quote gives "". Since `name` starts
// at the colon, ":full-path" matches whatever prefix the manifest binds, such as
// manifest:full-path.
std::string Attribute(std::string_view element, std::string_view name) {
  const std::size_t at = element.find(std::string(name) + "=\"");
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + name.size() + 2;
  const std::size_t end = element.find('"', start);
  return end == std::string_view::npos ? std::string() : std::string(element.substr(start, end - start));
}

// The manifest's file entries; the package's writers always give them as
// empty elements with both attributes.
std::vector<ManifestEntry> ReadManifest(std::string_view manifest) {
  std::vector<ManifestEntry> entries;
  // Each ":file-entry" found is taken up to the next '>', so both attributes must lie inside that
  // span. An entry with no closing '>' ends the scan and drops every later entry.
  for (std::size_t at = manifest.find(":file-entry"); at != std::string_view::npos;
       at = manifest.find(":file-entry", at + 1)) {
    const std::size_t end = manifest.find('>', at);
    if (end == std::string_view::npos) break;
    const std::string_view element = manifest.substr(at, end - at);
    entries.push_back({Attribute(element, ":full-path"), Attribute(element, ":media-type")});
  }
  return entries;
}

// Only these three types give an extension, so folders of any other type fail the folder test
// below and are skipped.
std::string_view ExtensionOf(std::string_view mediaType) {
  if (mediaType == "application/vnd.oasis.opendocument.text") return "odt";
  if (mediaType == "application/vnd.oasis.opendocument.spreadsheet") return "ods";
  if (mediaType == "application/vnd.oasis.opendocument.presentation") return "odp";
  return {};
}

}  // namespace

std::vector<EmbeddedDocument> OdfEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                 std::size_t maxObjects, std::vector<std::string>& warnings) {
  if (!ZipArchive::HasSignature(file.Bytes())) return {};
  auto archive = ZipArchive::Open(file.Bytes(), budget);
  if (!archive) return {};
  const auto manifest = archive->Read("META-INF/manifest.xml");
  if (!manifest) return {};
  std::vector<EmbeddedDocument> found;
  std::size_t leftOut = 0;
  for (const ManifestEntry& object : ReadManifest(*manifest)) {
    const std::string_view extension = ExtensionOf(object.mediaType);
    // The path must end in '/' and be longer than "/" itself, so the package root entry is never
    // taken. For example, "Object 1/" with the spreadsheet type qualifies.
    const bool folder = object.path.size() > 1 && object.path.ends_with("/") && !extension.empty();
    const bool ole = object.mediaType == "application/vnd.sun.star.oleobject";
    if (!folder && !ole) continue;
    // The limit counts folder and OLE objects together; later matches are still counted so the
    // warning can say how many were dropped.
    if (found.size() >= maxObjects) {
      ++leftOut;
      continue;
    }
    EmbeddedDocument document;
    if (folder) {
      // The object's parts, its media type first as every package has it.
      std::vector<std::pair<std::string, std::string>> parts{{"mimetype", object.mediaType}};
      bool whole = true;
      for (const auto& entry : archive->Entries()) {
        // Takes every file under the folder's prefix, skips directory entries, and stores each
        // name relative to it, so "Object 1/content.xml" becomes "content.xml".
        if (!entry.name.starts_with(object.path) || entry.name.ends_with("/")) continue;
        auto bytes = archive->Read(entry);
        if (!bytes) {
          whole = false;
          break;
        }
        parts.emplace_back(entry.name.substr(object.path.size()), std::move(*bytes));
      }
      // "Object 1/" with extension "ods" gives "Object 1.ods".
      document.name = object.path.substr(0, object.path.size() - 1) + "." + std::string(extension);
      // If any part fails to read, the object is still listed, carrying an error and no bytes, and
      // a warning names it.
      if (!whole) {
        document.error = "too large or damaged: " + std::string(platform::zip::ZipErrorText(archive->LastError()));
        warnings.push_back("embedded object not taken out: " + document.name);
      } else {
        const std::string package = platform::zip::WriteStoredZip(parts);
        document.bytes.assign(package.begin(), package.end());
      }
      found.push_back(std::move(document));
      continue;
    }
    auto bytes = archive->Read(object.path);
    // An OLE entry that cannot be read or parsed is skipped with no warning.
    if (!bytes) continue;
    const auto compound = platform::CompoundFile::Parse(platform::AsBytes(*bytes));
    if (!compound) continue;
    // Passes the budget the archive has left, so the inner document cannot spend more than the
    // package allows.
    auto inner = OleObjectDocument(*compound, platform::CompoundFile::kRootEntry, object.path, archive->BudgetLeft());
    if (inner) found.push_back(std::move(*inner));
  }
  if (leftOut > 0) {
    warnings.push_back(std::to_string(leftOut) + " embedded objects left out: a document hands over at most " +
                       std::to_string(maxObjects));
  }
  return found;
}

}  // namespace scrivo
