/*
 * Describes Excel 2003 XML spreadsheets to the format registry: any head that
 * LooksLikeSpreadsheetMl accepts is a certain content match, and the file is read by
 * SpreadsheetMlReader with the options' sheet settings.
 */
#include "converter/readers/spreadsheetml/spreadsheetml_format.h"

#include "converter/readers/spreadsheetml/spreadsheetml_reader.h"

namespace scrivo {

FormatRow SpreadsheetMlFormat() {
  return {"Excel XML", "", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            return LooksLikeSpreadsheetMl(facts.Head()) ? ContentMatch{Confidence::kCertain, "xml"} : ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) { return SpreadsheetMlReader().Read(f, o.sheets); }};
}

}  // namespace scrivo
