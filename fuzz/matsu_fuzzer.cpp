// The Matsu reader on arbitrary bytes, with and without layout breaks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/matsu/matsu_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> copy(data, data + size);
  const auto file = scrivo::InputFile::FromBytes("f.bun", copy);
  (void)scrivo::MatsuReader().Read(file, 1);
  (void)scrivo::MatsuReader().Read(file, 0);
  return 0;
}
