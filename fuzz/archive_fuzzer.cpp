// The archive reader on arbitrary bytes, with a small budget so that bombs
// stop early, and the names of what it hands over decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/archive/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const scrivo::InputFile file = scrivo::InputFile::FromBytes("fuzz.zip", std::vector<std::uint8_t>(data, data + size));
  const scrivo::ReadResult result = scrivo::ArchiveReader().Read(file, 16u << 20, 1000);
  std::size_t names = 0;
  for (const scrivo::EmbeddedDocument& member : result.embedded) names += member.name.size();
  volatile std::size_t sink = names;  // kept, so the reading is not optimised away
  (void)sink;
  return 0;
}
