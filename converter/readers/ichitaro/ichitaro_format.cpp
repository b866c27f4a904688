/*
 * Builds the two Ichitaro rows of the format registry, each pairing extensions and an output
 * encoding with the JtdReader entry point that reads them.
 */
#include "converter/readers/ichitaro/ichitaro_format.h"

#include "converter/readers/ichitaro/jtd_reader.h"

namespace scrivo {

FormatRow IchitaroFormat() {
  return {"Ichitaro", "jtd jtt jfw jvw", TextEncoding::kAsAsked, nullptr,
          [](const ContentFacts& facts) {
            // The content test is certain only for a compound file with a root "DocumentText"
            // stream; anything else returns a default ContentMatch.
            if (facts.IsCompoundFile() && facts.HasRootStream(u"DocumentText")) return ContentMatch{Confidence::kCertain, "jtd"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            // Shift_JIS text is asked for exactly when Unicode output is off.
            return JtdReader().Read(f, o.ichitaro.fieldMarks, !o.unicodeOutput);
          }};
}

FormatRow IchitaroBlockFormat() {
  // The block row has a null in the slot where the compound row has its content test, and always
  // reads as Shift_JIS.
  return {"Ichitaro", "jbw juw jaw jtw", TextEncoding::kShiftJis, nullptr, nullptr,
          [](const InputFile& f, const ConvertOptions&) { return JtdReader().ReadBlockDocument(f); }};
}

}  // namespace scrivo
