// Builds Ichitaro documents for tests: the chunked UTF-16 text streams of
// compound documents and whole block documents with their index blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::ichitaro {

using Bytes = std::vector<std::uint8_t>;

// Big-endian UTF-16 units of a chunk, with the control units of the format.
class Units {
 public:
  Units& Text(std::u16string_view text);
  Units& Unit(std::uint16_t unit);
  Units& LineEnd() { return Unit(0x000D); }
  // An embedded item: start unit, type, length (low half first), content, end
  // unit. `length` overrides the honest count (start unit to end unit).
  Units& Item(std::uint16_t type, std::u16string_view content, std::int64_t length = -1,
              std::uint16_t endUnit = 0x001D);
  // The five-unit closing mark.
  Units& Close();
  const std::vector<std::uint16_t>& units() const { return units_; }

 private:
  std::vector<std::uint16_t> units_;
};

struct Chunk {
  Units units;
  std::int64_t declaredUnits = -1;  // the chunk's count; -1: the true count
};

// "SsmgV.01" stream. A x B + 20 is the declared total; by default A = 1 and B
// is the true size after the header.
Bytes TextStream(const std::vector<Chunk>& chunks, std::int64_t a = -1, std::int64_t b = -1);

// A compound document with "DocumentText" and, when not empty, "LayoutBoxText"
// and "Footnote".
Bytes CompoundDocument(const Bytes& documentText, const Bytes& layoutBoxText = {},
                       const Bytes& footnote = {});

struct BlockDocSpec {
  Bytes text;                   // the text bytes, control codes included
  std::uint16_t blockSize = 64;
  int width = 2;                // index field width: 2 or 4
  bool withDirectory = true;    // false: text at 0x800/0x804
  bool splitIndex = false;      // a second index block, stored in block 1
  bool reverseChain = false;    // text blocks lie in the file in reverse order
  std::int64_t declaredLength = -1;  // the text's length field; -1: true length
};

struct BlockDocImage {
  Bytes bytes;
  std::size_t firstBlock = 0;
  std::size_t blockSize = 0;
  int width = 2;
  std::vector<std::uint32_t> textBlocks;  // chain order
  std::size_t directory = 0;
  std::size_t secondIndexAt = 0;          // 0 without splitIndex
  std::size_t BlockOffset(std::uint32_t k) const { return firstBlock + blockSize * (k - 1); }
  // Offset of the index entry of block k in the index block at `indexAt`
  // whose first block is `first`.
  std::size_t EntryOffset(std::size_t indexAt, std::uint32_t first, std::uint32_t k) const {
    return indexAt + 8 * width + width * (k - first);
  }
  void PutField(std::size_t at, std::uint32_t v);
};

BlockDocImage BlockDocument(const BlockDocSpec& spec);

// Shift_JIS bytes of a UTF-8 text.
Bytes Sjis(std::string_view utf8);
std::u16string Utf16(std::string_view utf8);

}  // namespace testsupport::ichitaro
