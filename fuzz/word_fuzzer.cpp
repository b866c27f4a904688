// The Word reader on arbitrary bytes. The first byte chooses the road:
//   0: the bytes as a file (RTF, Write, single-file Word, plain text),
//   1: a compound file built around them ("WordDocument" plus a table stream),
//   2: the native reader directly on a text stream and a table stream.
// For 1 and 2 the next two bytes say where the text stream ends.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "converter/readers/word/word_reader.h"
// The test-side compound-file writer is not a library in the fuzz build.
#include "tests/support/compound_file_writer.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  scrivo::WordReader reader;
  const std::uint8_t road = data[0] % 3;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (road == 0) {
    (void)reader.Read(scrivo::InputFile::FromBytes("fuzz.doc", {rest.begin(), rest.end()}));
    return 0;
  }
  const std::size_t split = std::min<std::size_t>(rest.size() - 2, rest[0] | (rest[1] << 8));
  const std::vector<std::uint8_t> stream(rest.begin() + 2, rest.begin() + 2 + split);
  const std::vector<std::uint8_t> table(rest.begin() + 2 + split, rest.end());
  if (road == 2) {
    (void)reader.ReadWordNative(stream, table, table);
    return 0;
  }
  const auto image = testsupport::BuildCompoundFile(
      {{u"WordDocument", stream}, {(split & 1) ? u"1Table" : u"0Table", table}});
  (void)reader.Read(scrivo::InputFile::FromBytes("fuzz.doc", image.bytes));
  return 0;
}
