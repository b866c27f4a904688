// The few lines by which a format row hands over the documents its document
// carries: an extractor (the reader folder's own) is run after the reader,
// unless the reader failed or the options ask for the document's own text
// only; what it could not take out is something lost, so each of its
// warnings makes the result partial.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

using EmbeddedExtractor = std::vector<EmbeddedDocument> (*)(const InputFile& file, std::uint64_t budget,
                                                            std::size_t maxDocuments, std::vector<std::string>& warnings);

inline ReadResult WithEmbedded(ReadResult result, const InputFile& file, const ConvertOptions& options,
                               EmbeddedExtractor extract) {
  if (!options.readEmbedded || result.Failed()) return result;
  std::vector<std::string> warnings;
  result.embedded = extract(file, options.unpackBudget, limits::kMaxEmbeddedDocuments, warnings);
  for (std::string& warning : warnings) result.MarkPartial(std::move(warning));
  return result;
}

}  // namespace scrivo
