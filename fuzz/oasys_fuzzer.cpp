// The OASYS reader on arbitrary bytes as every kind of file it takes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/oasys/oasys_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> copy(data, data + size);
  for (const char* name : {"f.doc", "f.oas", "f.oa2", "f.oa3"}) {
    (void)scrivo::OasysReader().Read(scrivo::InputFile::FromBytes(name, copy), size & 1, (size >> 1) & 1);
  }
  return 0;
}
