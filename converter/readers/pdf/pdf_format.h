// The PDF row of the format registry.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow PdfFormat();

}  // namespace scrivo
