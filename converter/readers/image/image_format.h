// The image row of the format registry: scanned pages saved as image files.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow ImageFormat();

}  // namespace scrivo
