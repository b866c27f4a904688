// The PowerPoint reader on arbitrary bytes: as a presentation stream (the
// record walk) and as a whole file (compound file, then the walk).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/powerpoint/powerpoint_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)scrivo::ReadPptStream({data, size});
  (void)scrivo::PowerPointReader().Read(
      scrivo::InputFile::FromBytes("fuzz.ppt", std::vector<std::uint8_t>(data, data + size)));
  return 0;
}
