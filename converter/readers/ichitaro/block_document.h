// Block-structured Ichitaro documents (".jbw", ".juw", ".jaw", ".jtw"): a
// "DOC" header, a directory, index blocks chaining fixed-size blocks, and
// Shift_JIS text with inline control codes in the text block chain.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace scrivo::ichitaro {

// Where the blocks lie: block k (from 1) at firstBlock + blockSize * (k - 1).
struct BlockLayout {
  std::size_t firstBlock = 0;
  std::size_t blockSize = 0;
  std::size_t blockCount = 0;  // blocks that start inside the file
};

// Block number -> the block after it in its chain, from the index blocks.
class BlockMap {
 public:
  static BlockMap Build(std::span<const std::uint8_t> file, const BlockLayout& layout);
  // The successor of `block`, or nullopt at the end of a chain.
  std::optional<std::uint32_t> Next(std::uint32_t block) const;

 private:
  std::vector<std::uint32_t> next_;  // indexed by block number; 0 = none
  std::uint64_t covered_ = 0;        // "last" of the final index block
};

// Shift_JIS text with the control codes resolved, or nullopt when the header
// is not a block document's (`why` then says so). `damage` (when given) says
// why the text is shorter than its length field gives.
std::optional<std::string> DecodeBlockDocument(std::span<const std::uint8_t> file,
                                               std::string* why = nullptr, std::string* damage = nullptr);

// The control-code decoding of a block document's text bytes.
std::string DecodeBlockText(std::span<const std::uint8_t> text);

}  // namespace scrivo::ichitaro
