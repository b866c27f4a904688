// The Excel row of the format registry.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow ExcelFormat();

}  // namespace scrivo
