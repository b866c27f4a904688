#include "converter/readers/excel/excel_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/core/reader_adapter.h"
#include "converter/readers/excel/embedded_objects.h"
#include "converter/readers/excel/excel_reader.h"

namespace scrivo {

FormatRow ExcelFormat() {
  return {"Excel", "xls xlk xlt", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (facts.IsCompoundFile() && (facts.HasRootStream(u"Workbook") || facts.HasRootStream(u"Book"))) {
              return ContentMatch{Confidence::kCertain, "xls"};
            }
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            ExcelReader reader;
            const SheetOptions& s = o.sheets;
            auto text = reader.Read(f, s.cells.labels, s.cells.perLine, s.includeNumbers, s.generalDecimals,
                                    s.listSharedStrings);
            return WithEmbedded(ResultOf(std::move(text), reader.LastError()), f, o, ExcelEmbeddedObjects);
          }};
}

}  // namespace scrivo
