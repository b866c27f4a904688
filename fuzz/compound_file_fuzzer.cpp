// The compound-file reader on arbitrary bytes: parse, list and read every stream.
#include <cstddef>
#include <cstdint>

#include "platform/cfb/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = platform::CompoundFile::Parse({data, size});
  if (!file) return 0;
  for (const auto& name : file->RootStreamNames()) (void)file->ReadStream(name);
  return 0;
}
