// The objects embedded in a PowerPoint 97-2003 presentation: its ExOleObjStg
// records, each a compound file (compressed with zlib when the record says
// so) whose root storage is read as ole_objects.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo {

std::vector<EmbeddedDocument> PowerPointEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                        std::size_t maxObjects, std::vector<std::string>& warnings);

}  // namespace scrivo
