// The plain-text reader: the whole file, decoded from its (detected or given)
// encoding to Shift_JIS, with CR LF line breaks given to text that has none.
#pragma once

#include "converter/core/reader.h"

namespace scrivo {

struct PlainText {
  std::string text;
  int encoding = 1;  // the encoding code actually used
};

// `encoding`: 0 detect, else the code to decode with; `repairLineBreaks`: 1 to
// give text without any CR LF pair among its first 4000 bytes CR LF breaks.
PlainText ReadPlainText(const InputFile& file, int encoding, int repairLineBreaks);

// CR LF stays, a lone CR or LF becomes CR LF; exposed for the readers that
// produce bare line feeds.
std::string RepairLineBreaks(std::string_view text);

}  // namespace scrivo
