/*
 * Builds TIFF files in memory. Out appends 16- and 32-bit values in the chosen byte order and
 * patches them later, and TiffValue makes single-value entries. WriteTiffPage lays out the header,
 * the sorted entry table, the out-of-line values and the image chunks, then fills in the offsets
 * once every place is known. WrapFaxData puts PDF CCITT data behind the tags a bilevel one-strip
 * page needs.
 */
#include "converter/ocr/tiff_writer.h"

#include <algorithm>

namespace scrivo::ocr {
namespace {

class Out {
 public:
  explicit Out(bool bigEndian) : big_(bigEndian) {}
  void U16(std::uint16_t v) {
    if (big_) {
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
      bytes.push_back(static_cast<std::uint8_t>(v));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(v));
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  }
  void U32(std::uint32_t v) {
    if (big_) {
      U16(static_cast<std::uint16_t>(v >> 16));
      U16(static_cast<std::uint16_t>(v));
    } else {
      U16(static_cast<std::uint16_t>(v));
      U16(static_cast<std::uint16_t>(v >> 16));
    }
  }
  // Patches four bytes already written at `at` rather than appending, so `at` + 4 must lie within
  // bytes.
  void PutU32(std::size_t at, std::uint32_t v) {
    Out o(big_);
    o.U32(v);
    std::copy(o.bytes.begin(), o.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::vector<std::uint8_t> bytes;

 private:
  bool big_;
};

// Room for n LONG values, filled in once the data's place is known.
std::vector<std::uint8_t> LongArray(std::size_t n) { return std::vector<std::uint8_t>(n * 4, 0); }

}  // namespace

// TIFF field types by size: BYTE, ASCII, SBYTE and UNDEFINED are one byte; SHORT and SSHORT two;
// LONG, SLONG, FLOAT and IFD four; RATIONAL, SRATIONAL and DOUBLE eight.
std::uint32_t TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

TiffEntry TiffValue(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  // The value is always written little-endian: a SHORT fills two bytes, any other type four.
  Out o(false);
  if (type == kTiffShort) {
    o.U16(static_cast<std::uint16_t>(value));
  } else {
    o.U32(value);
  }
  return {tag, type, 1, std::move(o.bytes)};
}

std::vector<std::uint8_t> WriteTiffPage(bool bigEndian, std::vector<TiffEntry> entries,
                                        const std::vector<std::span<const std::uint8_t>>& chunks,
                                        std::uint16_t offsetsTag, std::uint16_t countsTag) {
  // Offsets and counts from the caller are dropped and replaced by zeroed placeholders of one LONG
  // per chunk; the entries are then sorted by tag, the order TIFF requires.
  std::erase_if(entries, [&](const TiffEntry& e) { return e.tag == offsetsTag || e.tag == countsTag; });
  const auto n = static_cast<std::uint32_t>(chunks.size());
  entries.push_back({offsetsTag, kTiffLong, n, LongArray(n)});
  entries.push_back({countsTag, kTiffLong, n, LongArray(n)});
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });

  Out out(bigEndian);
  out.bytes = bigEndian ? std::vector<std::uint8_t>{'M', 'M', 0, 42} : std::vector<std::uint8_t>{'I', 'I', 42, 0};
  out.U32(8);
  out.U16(static_cast<std::uint16_t>(entries.size()));
  const std::size_t table = out.bytes.size();
  // Each entry takes 12 bytes: tag, type, count and four bytes holding either the value or its
  // offset; resize leaves them zero until they are filled below.
  out.bytes.resize(table + entries.size() * 12);
  out.U32(0);  // no next page
  // Values of more than four bytes follow the table, each at an even offset.
  std::vector<std::size_t> valueAt(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].value.size() <= 4) continue;
    if (out.bytes.size() % 2) out.bytes.push_back(0);
    valueAt[i] = out.bytes.size();
    out.bytes.insert(out.bytes.end(), entries[i].value.begin(), entries[i].value.end());
  }
  std::vector<std::uint32_t> offsets;
  for (const auto& chunk : chunks) {
    if (out.bytes.size() % 2) out.bytes.push_back(0);
    offsets.push_back(static_cast<std::uint32_t>(out.bytes.size()));
    out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.end());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TiffEntry& e = entries[i];
    if (e.tag == offsetsTag || e.tag == countsTag) {
      // With one chunk, the four-byte array fits inside the entry; with more, it lies out of line.
      // A valueAt of 0 marks an inline value, since no out-of-line value can start in the header.
      const std::size_t base = valueAt[i] != 0 ? valueAt[i] : table + i * 12 + 8;
      for (std::uint32_t c = 0; c < n; ++c) {
        out.PutU32(base + c * 4, e.tag == offsetsTag ? offsets[c] : static_cast<std::uint32_t>(chunks[c].size()));
      }
    }
    Out head(bigEndian);
    head.U16(e.tag);
    head.U16(e.type);
    head.U32(e.count);
    std::copy(head.bytes.begin(), head.bytes.end(), out.bytes.begin() + static_cast<std::ptrdiff_t>(table + i * 12));
    if (valueAt[i] != 0) {
      out.PutU32(table + i * 12 + 8, static_cast<std::uint32_t>(valueAt[i]));
    } else if (e.tag != offsetsTag && e.tag != countsTag) {
      std::copy(e.value.begin(), e.value.end(), out.bytes.begin() + static_cast<std::ptrdiff_t>(table + i * 12 + 8));
    }
  }
  return std::move(out.bytes);
}

std::vector<std::uint8_t> WrapFaxData(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                                      int k, bool inverted) {
  // Width, height, 1 bit per sample, compression 4 (T.6) or 3 (T.4), photometric, fill order 1,
  // one sample per pixel, and rows per strip equal to the height, so the data is a single strip.
  std::vector<TiffEntry> entries = {
      TiffValue(256, kTiffLong, width),
      TiffValue(257, kTiffLong, height),
      TiffValue(258, kTiffShort, 1),
      TiffValue(259, kTiffShort, k < 0 ? 4 : 3),
      // 0 is white unless the data is the other way round.
      TiffValue(262, kTiffShort, inverted ? 1 : 0),
      TiffValue(266, kTiffShort, 1),
      TiffValue(277, kTiffShort, 1),
      TiffValue(278, kTiffLong, height),
  };
  // Group 4 gets T6Options 0; Group 3 gets T4Options with bit 0 set, marking two-dimensional
  // coding, when k > 0.
  if (k < 0) {
    entries.push_back(TiffValue(293, kTiffLong, 0));
  } else {
    entries.push_back(TiffValue(292, kTiffLong, k > 0 ? 1 : 0));
  }
  // Eleven entries, all inline: 10 header bytes, 132 for the table and 4 for the next-page link
  // put the strip at offset 146.
  return WriteTiffPage(false, std::move(entries), {data});
}

}  // namespace scrivo::ocr
