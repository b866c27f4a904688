/*
 * Lists the documents embedded in an Office Open XML package: the file entries under the word, xl
 * or ppt embeddings folders whose names do not end in a picture extension, up to maxParts. A plain
 * part is handed over as its bytes. A compound-file part is opened as an OLE object and replaced
 * by the document its storage holds. An entry that cannot be read is returned with an error and a
 * warning, and parts beyond the limit are reported in one warning.
 */
#include "converter/readers/ooxml/embedded_parts.h"

#include "converter/core/ole_objects.h"
#include "platform/cfb/compound_file.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

bool IsEmbeddingPart(std::string_view name) {
  return (name.starts_with("word/embeddings/") || name.starts_with("xl/embeddings/") ||
          name.starts_with("ppt/embeddings/")) &&
         !name.ends_with("/");
}

// Pictures stand in embeddings/ too (a chart's fallback, an icon): no document.
bool IsPicture(std::string_view name) {
  // The match is case-sensitive, so a name ending in ".PNG" is not taken as a picture.
  for (const std::string_view extension : {".emf", ".wmf", ".png", ".jpeg", ".jpg", ".gif", ".bmp", ".tif"}) {
    if (name.ends_with(extension)) return true;
  }
  return false;
}

}  // namespace

std::vector<EmbeddedDocument> OoxmlEmbeddedParts(const InputFile& file, std::uint64_t budget,
                                                 std::size_t maxParts, std::vector<std::string>& warnings) {
  using platform::zip::ZipArchive;
  auto archive = ZipArchive::Open(file.Bytes(), budget);
  // A file that does not open as a zip gives an empty list and no warning.
  if (!archive) return {};
  std::vector<EmbeddedDocument> found;
  std::size_t leftOut = 0;
  for (const auto& entry : archive->Entries()) {
    if (!IsEmbeddingPart(entry.name) || IsPicture(entry.name)) continue;
    // Only documents kept in `found` count toward maxParts; an OLE part that yields no document
    // does not.
    if (found.size() >= maxParts) {
      ++leftOut;
      continue;
    }
    EmbeddedDocument document;
    document.name = entry.name;
    auto bytes = archive->Read(entry);
    if (!bytes) {
      // The error names the zip failure and tells "too large" apart from any other damage.
      document.error = std::string(archive->LastError() == platform::zip::ZipError::kTooLarge ? "too large: " : "damaged: ") +
                       std::string(platform::zip::ZipErrorText(archive->LastError()));
      warnings.push_back("embedded part not taken out: " + entry.name);
      found.push_back(std::move(document));
      continue;
    }
    const platform::ByteSpan view = platform::AsBytes(*bytes);
    if (platform::CompoundFile::HasSignature(view)) {
      // An OLE object: the document its storage holds, if any.
      const auto compound = platform::CompoundFile::Parse(view);
      // A compound file that does not parse, or holds no document, is skipped without a warning.
      if (!compound) continue;
      // The entry name without its extension, such as "word/embeddings/oleObject1" for
      // "word/embeddings/oleObject1.bin". A name with no dot is kept whole.
      const std::string base = entry.name.substr(0, entry.name.rfind('.'));
      auto inner = OleObjectDocument(*compound, platform::CompoundFile::kRootEntry, base, archive->BudgetLeft());
      if (!inner) continue;
      // An inner name without a folder is placed in the entry's folder, so "Book.xlsx" becomes
      // "word/embeddings/Book.xlsx".
      if (inner->name.find('/') == std::string::npos) inner->name = entry.name.substr(0, entry.name.rfind('/') + 1) + inner->name;
      found.push_back(std::move(*inner));
      continue;
    }
    document.bytes.assign(view.begin(), view.end());
    found.push_back(std::move(document));
  }
  if (leftOut > 0) {
    warnings.push_back(std::to_string(leftOut) + " embedded parts left out: a document hands over at most " +
                       std::to_string(maxParts));
  }
  return found;
}

}  // namespace scrivo
