// Every format the converter reads, first matching row wins. The registry sits
// above the readers: the core dispatches over these rows and knows no reader.
// A new format is one folder under converter/readers/ (scrivo_reader() in its
// CMakeLists.txt) and one row in format_registry.cpp; a reader left out of
// the build leaves its row out.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRows Formats();

}  // namespace scrivo
