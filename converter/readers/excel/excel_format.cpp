/*
 * Builds the registry row for Excel workbooks: its extensions, a content test, and a reader that
 * joins the embedded objects to the cell text.
 */
#include "converter/readers/excel/excel_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/excel/embedded_objects.h"
#include "converter/readers/excel/excel_reader.h"

namespace scrivo {

FormatRow ExcelFormat() {
  return {"Excel", "xls xlk xlt", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            // Workbook is the stream of Excel 97 and later, Book that of Excel 5 and older.
            if (facts.IsCompoundFile() && (facts.HasRootStream(u"Workbook") || facts.HasRootStream(u"Book"))) {
              return ContentMatch{Confidence::kCertain, "xls"};
            }
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return WithEmbedded(ExcelReader().Read(f, o.sheets), f, o, ExcelEmbeddedObjects);
          }};
}

}  // namespace scrivo
