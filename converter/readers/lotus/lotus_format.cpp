/*
 * Builds the Lotus row of the format registry, with no content test, reading worksheets in
 * Shift_JIS with the chosen sheets.
 */
#include "converter/readers/lotus/lotus_format.h"

#include "converter/readers/lotus/lotus_worksheet_reader.h"

namespace scrivo {

FormatRow LotusFormat() {
  return {"Lotus", "wj2 wj3 wk1 wk3 wk4 123 12m", TextEncoding::kShiftJis, nullptr, nullptr,
          [](const InputFile& f, const ConvertOptions& o) { return LotusWorksheetReader().Read(f, o.sheets); }};
}

}  // namespace scrivo
