// The files a PDF carries: those of its EmbeddedFiles name tree, then those
// of its pages' file-attachment annotations (each stream once). Each is
// named by its file specification (/UF, else /F, else its key in the tree)
// and comes with its decoded bytes, or with an error when its stream cannot
// be decoded or would pass the `budget` left for documents inside documents.
// At most `maxFiles`; `warnings` hears how many more there were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo::pdf {

class PdfDocument;
struct PdfPage;

std::vector<EmbeddedDocument> FindEmbeddedFiles(PdfDocument& doc, const std::vector<PdfPage*>& pages,
                                                std::uint64_t budget, std::size_t maxFiles,
                                                std::vector<std::string>& warnings);
// The same for a file not opened yet (an encrypted or broken one has none).
std::vector<EmbeddedDocument> PdfEmbeddedFiles(const InputFile& file, std::uint64_t budget, std::size_t maxFiles,
                                               std::vector<std::string>& warnings);

}  // namespace scrivo::pdf
