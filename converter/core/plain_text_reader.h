// The plain-text reader: the whole file, decoded from its (detected or given)
// encoding, with CR LF line breaks given to text that has none. Japanese
// encodings become Shift_JIS; UTF-8 and UTF-16 become UTF-8 when the caller
// prefers it (nothing is lost) and Shift_JIS otherwise (no detour). The text
// stops at the text limit, on a character boundary; only as much of the file
// is decoded as the limit needs.
#pragma once

#include <cstddef>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

struct PlainText {
  std::string text;
  int encoding = 1;  // the encoding code actually used
  TextEncoding textEncoding = TextEncoding::kShiftJis;  // what `text` is in
  bool cut = false;  // the text limit cut the text (TextLimitReason says so)
};

// `encoding`: 0 detect, else the code to decode with; `repairLineBreaks`: 1 to
// give text without any CR LF pair among its first 4000 bytes CR LF breaks.
PlainText ReadPlainText(const InputFile& file, int encoding, int repairLineBreaks,
                        TextEncoding prefer = TextEncoding::kShiftJis,
                        std::size_t limit = limits::kMaxTextBytes);

// CR LF stays, a lone CR or LF becomes CR LF; exposed for the readers that
// produce bare line feeds.
std::string RepairLineBreaks(std::string_view text);

}  // namespace scrivo
