/*
 * Registers Matsu documents (extension "bun", Shift_JIS text), read by MatsuReader with the
 * layout-breaks option.
 */
#include "converter/readers/matsu/matsu_format.h"

#include "converter/readers/matsu/matsu_reader.h"

namespace scrivo {

FormatRow MatsuFormat() {
  return {"Matsu", "bun", TextEncoding::kShiftJis, nullptr, nullptr,
          [](const InputFile& f, const ConvertOptions& o) { return MatsuReader().Read(f, o.layout.layoutBreaks); }};
}

}  // namespace scrivo
