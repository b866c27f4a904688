// Where an EPUB book keeps its chapters: META-INF/container.xml names the
// package document (OPF), whose spine lists the chapters in reading order
// through its manifest. Navigation documents count only when the spine
// lists them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace scrivo::epub {

// The archive paths of the spine's chapters in order; nullopt (and `error`)
// when the book has no readable package document.
std::optional<std::vector<std::string>> SpineChapters(platform::zip::ZipArchive& archive,
                                                      std::string& error);

// `href` (relative, percent-encoded, maybe with a fragment) resolved against
// the folder of `base`; empty when it climbs out of the archive or is absolute.
std::string ResolveHref(std::string_view base, std::string_view href);

}  // namespace scrivo::epub
