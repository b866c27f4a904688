/*
 * Registers OASYS for doc, oas, oa2 and oa3 files as Shift_JIS; a .doc goes to OasysReader only
 * when the options choose it.
 */
#include "converter/readers/oasys/oasys_format.h"

#include "converter/readers/oasys/oasys_reader.h"

namespace scrivo {

FormatRow OasysFormat() {
  return {"OASYS", "doc oas oa2 oa3", TextEncoding::kShiftJis,
          [](std::string_view ext, const ConvertOptions& o) { return ext != "doc" || o.docReader == DocReaderChoice::kOasys; },
          nullptr,
          [](const InputFile& f, const ConvertOptions& o) {
            return OasysReader().Read(f, o.layout.layoutBreaks, o.layout.oasysExtraChars);
          }};
}

}  // namespace scrivo
