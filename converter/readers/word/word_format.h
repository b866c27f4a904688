// The Word row of the format registry.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow WordFormat();

}  // namespace scrivo
