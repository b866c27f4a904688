// The documents embedded in an OpenDocument package: each object folder its
// manifest lists as a text, spreadsheet or presentation ("Object 1/") made
// a package of its own ("Object 1.ods"), and each OLE object it keeps as a
// compound file read as ole_objects.h says. Charts, formulas and pictures
// are left out, as are the objects of flat (single XML) files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo {

std::vector<EmbeddedDocument> OdfEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                 std::size_t maxObjects, std::vector<std::string>& warnings);

}  // namespace scrivo
