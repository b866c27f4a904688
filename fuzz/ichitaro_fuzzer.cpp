// The Ichitaro reader on arbitrary bytes: the text-stream decoder, the block
// document decoder, and whole files of both families (compound files too).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/ichitaro/block_document.h"
#include "converter/readers/ichitaro/document_text.h"
#include "converter/readers/ichitaro/jtd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)scrivo::ichitaro::DecodeDocumentText(bytes, true);
  (void)scrivo::ichitaro::DecodeBlockDocument(bytes);
  const std::vector<std::uint8_t> copy(data, data + size);
  (void)scrivo::JtdReader().Read(scrivo::InputFile::FromBytes("f.jtd", copy), 1);
  (void)scrivo::JtdReader().Read(scrivo::InputFile::FromBytes("f.jbw", copy), 1);
  return 0;
}
