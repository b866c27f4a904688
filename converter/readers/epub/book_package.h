// Where an EPUB book keeps its chapters and what it says about itself:
// META-INF/container.xml names the package document (OPF), whose spine lists
// the chapters in reading order through its manifest and whose metadata
// holds title, creators, subjects, language, dates and publisher. Navigation
// documents count only when the spine lists them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/core/read_result.h"
#include "platform/zip/zip_archive.h"

namespace scrivo::epub {

struct BookPackage {
  std::vector<std::string> chapters;  // archive paths, in reading order
  DocumentMetadata metadata;
};

// The book's package; nullopt when it has none that can be read (`result`
// then fails with the reason). A package document that breaks off after its
// spine keeps what it listed, and `result` is partial.
std::optional<BookPackage> ReadBookPackage(platform::zip::ZipArchive& archive, ReadResult& result);

// `href` (relative, percent-encoded, maybe with a fragment) resolved against
// the folder of `base`; empty when it climbs out of the archive or is absolute.
std::string ResolveHref(std::string_view base, std::string_view href);

}  // namespace scrivo::epub
