/*
 * Builds byte images of the two Ichitaro families for the reader tests. Units collects 16-bit
 * units and the format's control sequences. TextStream frames one or more unit lists as TextV.01
 * chunks after a 20-byte SsmgV.01 header, writing the units big-endian and filling in the header
 * total last. CompoundDocument packs such streams into a compound file under their stream names.
 * BlockDocument lays out a DOC header, an index of block successors (kept in one index block or
 * split over two), a two-entry directory and the text blocks, and returns the offsets a test needs
 * to inspect or damage the image.
 */
#include "tests/readers/ichitaro/ichitaro_builder.h"

#include <algorithm>
#include <stdexcept>

#include "converter/encoding/japanese_encodings.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "tests/support/compound_file_writer.h"

namespace testsupport::ichitaro {

// Appends each UTF-16 unit as given, so a character beyond U+FFFF enters as its two surrogate
// units.
Units& Units::Text(std::u16string_view text) {
  units_.insert(units_.end(), text.begin(), text.end());
  return *this;
}

Units& Units::Unit(std::uint16_t unit) {
  units_.push_back(unit);
  return *this;
}

Units& Units::Item(std::uint16_t type, std::u16string_view content, std::int64_t length,
                   std::uint16_t endUnit) {
  // The honest length counts start unit, type, the two length halves, the content and the end
  // unit: "pic" gives 4 + 3 + 1 = 8.
  const auto honest = static_cast<std::uint32_t>(4 + content.size() + 1);
  const auto l = length < 0 ? honest : static_cast<std::uint32_t>(length);
  // Low half first; a caller's length is cut to 32 bits, so 0x7FFFFFFF is stored as the halves
  // 0xFFFF then 0x7FFF.
  Unit(0x001C).Unit(type).Unit(static_cast<std::uint16_t>(l & 0xFFFF)).Unit(static_cast<std::uint16_t>(l >> 16));
  Text(content);
  return Unit(endUnit);
}

Units& Units::Close() { return Unit(0x001E).Unit(0).Unit(0).Unit(0).Unit(0); }

Bytes TextStream(const std::vector<Chunk>& chunks, std::int64_t a, std::int64_t b) {
  Bytes out = testsupport::Bytes("SsmgV.01");
  // Bytes 8 to 19 stay zero until the chunks are written, because the default B needs the final
  // size; only 12..15 (A) and 16..19 (B) are filled then.
  out.resize(20);
  for (const Chunk& chunk : chunks) {
    for (char c : std::string_view("TextV.01")) out.push_back(static_cast<std::uint8_t>(c));
    const auto& units = chunk.units.units();
    // A declared count replaces the true one in the count field without changing the units written
    // after it.
    AppendU32be(out, static_cast<std::uint32_t>(chunk.declaredUnits < 0 ? units.size() : chunk.declaredUnits));
    for (std::uint16_t u : units) AppendU16be(out, u);
  }
  const std::uint32_t av = a < 0 ? 1 : static_cast<std::uint32_t>(a);
  // The default B is everything after the 20-byte header, so with A = 1 the total A x B + 20
  // equals the stream's size.
  const std::uint32_t bv = b < 0 ? static_cast<std::uint32_t>(out.size() - 20) : static_cast<std::uint32_t>(b);
  // Both fields are written big-endian, most significant byte first.
  for (int i = 0; i < 4; ++i) {
    out[12 + i] = static_cast<std::uint8_t>(av >> (24 - 8 * i));
    out[16 + i] = static_cast<std::uint8_t>(bv >> (24 - 8 * i));
  }
  return out;
}

Bytes CompoundDocument(const Bytes& documentText, const Bytes& layoutBoxText, const Bytes& footnote) {
  std::vector<CompoundStream> streams = {{u"DocumentText", documentText}};
  // Empty extras are left out of the compound file; a stream holding an empty text still has its
  // header and chunk bytes, so it is included.
  if (!layoutBoxText.empty()) streams.push_back({u"LayoutBoxText", layoutBoxText});
  if (!footnote.empty()) streams.push_back({u"Footnote", footnote});
  return BuildCompoundFile(streams).bytes;
}

void BlockDocImage::PutField(std::size_t at, std::uint32_t v) {
  // Width 4 writes 32-bit little-endian; otherwise v is cut to its low 16 bits, so the 0xFFFF end
  // value fits either width.
  if (width == 4) {
    PutU32le(bytes, at, v);
  } else {
    PutU16le(bytes, at, static_cast<std::uint16_t>(v));
  }
}

BlockDocImage BlockDocument(const BlockDocSpec& spec) {
  BlockDocImage image;
  image.width = spec.width;
  image.blockSize = spec.blockSize;
  const std::size_t w = static_cast<std::size_t>(spec.width);

  Bytes body;
  // The blocks carry this whole body, length field included, not only the text.
  AppendU32le(body, static_cast<std::uint32_t>(spec.declaredLength < 0 ? spec.text.size() : spec.declaredLength));
  body.insert(body.end(), spec.text.begin(), spec.text.end());

  Bytes& out = image.bytes;
  out.assign(0x100, 0);
  out[0] = 'D';
  out[1] = 'O';
  out[2] = 'C';
  PutU32le(out, 0x3C, 0x22028919);

  // Here no index or blocks are written; the image is zero-padded to 0x800 and the body appended
  // there.
  if (!spec.withDirectory) {
    PutU16le(out, 0xE2, 0xC0);  // one directory entry that is no text entry
    PutU16le(out, 0xE4, 1);
    PutU16le(out, 0xC0, 3);
    out.resize(0x800, 0);
    out.insert(out.end(), body.begin(), body.end());
    return image;
  }

  // Blocks are numbered from 1; with a split index block 1 holds the second index, so text starts
  // at 2 and `total` is the highest block number. Example: "block text" gives a 14-byte body, one
  // 64-byte piece, total 1, or 2 when split.
  const std::size_t pieces = (body.size() + spec.blockSize - 1) / spec.blockSize;
  const std::uint32_t firstText = spec.splitIndex ? 2 : 1;
  const std::uint32_t total = firstText + static_cast<std::uint32_t>(pieces) - 1;
  for (std::size_t j = 0; j < pieces; ++j) {
    image.textBlocks.push_back(spec.reverseChain ? total - static_cast<std::uint32_t>(j)
                                                 : firstText + static_cast<std::uint32_t>(j));
  }
  // Successor of every block.
  std::vector<std::uint32_t> next(total + 1, 0xFFFF);
  // Index 0 is unused; the last text block and any index block keep the end value 0xFFFF.
  for (std::size_t j = 0; j + 1 < pieces; ++j) next[image.textBlocks[j]] = image.textBlocks[j + 1];

  // The first index lies at 0x100 with an 8-field header before its entries; the directory starts
  // at the next 16-byte boundary after it, and two 64-byte entries precede the first block.
  const std::uint32_t firstCovers = spec.splitIndex ? total / 2 : total;
  const std::size_t indexEnd = 0x100 + 8 * w + w * firstCovers;
  image.directory = (indexEnd + 15) / 16 * 16;
  image.firstBlock = image.directory + 2 * 64;
  // The first block's offset is stored in the 16-bit field at 0xE6, so a larger layout is refused.
  if (image.firstBlock > 0xFFFF) throw std::length_error("index too large for a 16-bit block offset");
  out.resize(image.firstBlock + std::size_t{spec.blockSize} * total, 0);

  PutU16le(out, 0xE2, static_cast<std::uint16_t>(image.directory));
  PutU16le(out, 0xE4, 2);
  PutU16le(out, 0xE6, static_cast<std::uint16_t>(image.firstBlock));
  PutU16le(out, 0xE8, spec.blockSize);
  // The text entry comes second, so the reader has to pass over entry 0; it holds the first chain
  // block as a 32-bit field at +8.
  PutU16le(out, image.directory, 3);  // an entry of another kind comes first
  PutU16le(out, image.directory + 64, 1);
  PutU16le(out, image.directory + 64 + 2, 2);
  PutU32le(out, image.directory + 64 + 8, image.textBlocks.empty() ? 0 : image.textBlocks.front());

  // Each index block holds its first and last block numbers, the block number of the next index
  // block (0xFFFF for none), then one successor per covered block.
  auto writeIndex = [&](std::size_t at, std::uint32_t first, std::uint32_t last, std::uint32_t nextIndex) {
    image.PutField(at, first);
    image.PutField(at + w, last);
    image.PutField(at + 2 * w, nextIndex);
    for (std::uint32_t k = first; k <= last; ++k) image.PutField(image.EntryOffset(at, first, k), next[k]);
  };
  if (spec.splitIndex) {
    image.secondIndexAt = image.BlockOffset(1);
    // The second index must fit in block 1: with width 2 and 64-byte blocks, 8 x 2 + 2 x n <= 64
    // allows at most 24 entries.
    if (8 * w + w * (total - firstCovers) > spec.blockSize) throw std::length_error("block too small for the index");
    // The first index names block 1 as the next index; the second ends the index chain.
    writeIndex(0x100, 1, firstCovers, 1);
    writeIndex(image.secondIndexAt, firstCovers + 1, total, 0xFFFF);
  } else {
    writeIndex(0x100, 1, total, 0xFFFF);
  }
  // Each piece goes to its chain block, so with reverseChain the first bytes land in the highest
  // block; the last piece may be short, and the rest of its block stays zero.
  for (std::size_t j = 0; j < pieces; ++j) {
    const std::size_t from = j * spec.blockSize;
    const std::size_t n = std::min<std::size_t>(spec.blockSize, body.size() - from);
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(from), n,
                out.begin() + static_cast<std::ptrdiff_t>(image.BlockOffset(image.textBlocks[j])));
  }
  return image;
}

std::u16string Utf16(std::string_view utf8) {
  return scrivo::encoding::Utf8ToUtf16(platform::AsBytes(utf8)).units;
}

Bytes Sjis(std::string_view utf8) {
  const std::string sjis = platform::cp932::FromUtf16(Utf16(utf8));
  return Bytes(sjis.begin(), sjis.end());
}

}  // namespace testsupport::ichitaro
