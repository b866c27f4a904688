// The archive row of the format registry.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow ArchiveFormat();

}  // namespace scrivo
