#include "converter/readers/lotus/lotus_format.h"

#include "converter/core/reader_adapter.h"
#include "converter/readers/lotus/lotus_worksheet_reader.h"

namespace scrivo {

FormatRow LotusFormat() {
  return {"Lotus", "wj2 wj3 wk1 wk3 wk4 123 12m", TextEncoding::kShiftJis, nullptr, nullptr,
          [](const InputFile& f, const ConvertOptions& o) {
            const SheetOptions& s = o.sheets;
            return ResultOf(LotusWorksheetReader().Read(f, s.cells.labels, s.cells.perLine, s.includeNumbers));
          }};
}

}  // namespace scrivo
