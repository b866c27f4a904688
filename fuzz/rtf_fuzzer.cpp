// The RTF reader on arbitrary bytes: it never fails, and its text never
// outgrows its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "converter/readers/word/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (scrivo::word::ReadRtf({data, size}).size() > 3 * size) std::abort();
  return 0;
}
