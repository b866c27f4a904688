// The documents embedded in an Office 2007 package: its embeddings/ parts
// (word/, xl/ or ppt/). A part that is itself a document (a workbook in a
// document) comes as it is; an OLE object part (oleObject1.bin) as the
// document its storage holds (ole_objects.h); pictures and objects that
// hold no document are left out. Each is named by its part's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo {

std::vector<EmbeddedDocument> OoxmlEmbeddedParts(const InputFile& file, std::uint64_t budget,
                                                 std::size_t maxParts, std::vector<std::string>& warnings);

}  // namespace scrivo
