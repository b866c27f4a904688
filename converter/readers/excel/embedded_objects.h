// The objects embedded in an Excel 97-2003 workbook: its root storages named
// MBD followed by eight hex digits, each read as ole_objects.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo {

std::vector<EmbeddedDocument> ExcelEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                   std::size_t maxObjects, std::vector<std::string>& warnings);

}  // namespace scrivo
