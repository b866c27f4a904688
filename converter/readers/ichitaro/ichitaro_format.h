// The two Ichitaro rows of the format registry: compound documents (Ichitaro
// 4 and later) and the block documents of the older versions.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow IchitaroFormat();
FormatRow IchitaroBlockFormat();

}  // namespace scrivo
