/*
 * Walks a TIFF file's chain of image directories without decoding any image. ReadTiffPages follows
 * the next-directory offsets from the header, stopping on a loop, an overlong chain or a bad entry
 * count. It hands each directory to ReadDirectory, which copies the value of each entry not
 * Dropped and collects the strip or tile spans from the offset and byte-count tags. Reader reads
 * numbers in the byte order the header names. WriteTiffPage later passes the kept entries and
 * chunks to ocr::WriteTiffPage, together with the tags that place the data.
 */
#include "converter/readers/image/tiff_pages.h"

#include <unordered_set>

#include "platform/bytes/byte_reader.h"

namespace scrivo::image {
namespace {

// The three limits are entries per directory, bytes per value and chunks per page. A directory
// over the first stops the walk; a value over the second is skipped; a page over the third gets no
// chunks.
constexpr std::uint32_t kMaxEntries = 4096;
constexpr std::uint64_t kMaxValueBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kMaxChunks = std::uint64_t{1} << 20;

// Tags that point elsewhere in the file: the data's places are written anew,
// the rest (sub-images, Exif, old-style JPEG tables) is left out.
bool Dropped(std::uint16_t tag) {
  // 273 and 279 are the TIFF strip offsets and byte counts, and 324 and 325 the tile ones; their
  // values are still read below, just not copied.
  switch (tag) {
    case 273: case 279: case 324: case 325: case 330: case 513: case 514: case 34665: case 34853: case 40965:
      return true;
    default:
      return false;
  }
}

class Reader {
 public:
  Reader(std::span<const std::uint8_t> file, bool big) : f_(file), big_(big) {}
  std::optional<std::uint16_t> U16(std::uint64_t at) const {
    // Only an offset past the span is refused here, which also keeps 64-bit offsets from being
    // truncated by the cast. A read starting inside but running off the end is left to the
    // platform reader.
    if (at > f_.size()) return std::nullopt;
    return big_ ? platform::U16be(f_, static_cast<std::size_t>(at)) : platform::U16le(f_, static_cast<std::size_t>(at));
  }
  std::optional<std::uint32_t> U32(std::uint64_t at) const {
    if (at > f_.size()) return std::nullopt;
    return big_ ? platform::U32be(f_, static_cast<std::size_t>(at)) : platform::U32le(f_, static_cast<std::size_t>(at));
  }
  // Value i of a SHORT or LONG array.
  std::optional<std::uint32_t> Value(std::uint16_t type, std::span<const std::uint8_t> bytes, std::uint32_t i) const {
    // A type other than SHORT or LONG gives nullopt. For the offset or count tags, the chunk loop
    // then marks every chunk as past the end of the file.
    if (type == ocr::kTiffShort) {
      const auto v = big_ ? platform::U16be(bytes, std::size_t{i} * 2) : platform::U16le(bytes, std::size_t{i} * 2);
      return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
    }
    if (type == ocr::kTiffLong) return big_ ? platform::U32be(bytes, std::size_t{i} * 4) : platform::U32le(bytes, std::size_t{i} * 4);
    return std::nullopt;
  }
  std::span<const std::uint8_t> file() const { return f_; }

 private:
  std::span<const std::uint8_t> f_;
  bool big_;
};

TiffPage ReadDirectory(const Reader& r, std::uint32_t at, std::uint16_t count) {
  TiffPage page;
  std::span<const std::uint8_t> offsets, counts;
  std::uint16_t offsetsType = 0, countsType = 0;
  std::uint32_t chunkCount = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Entries are 12 bytes each after the 2-byte count, so entry i of a directory at 100 starts at
    // 102 + 12i. Within it, the tag is at +0, the type at +2, the count at +4 and the value or its
    // offset at +8.
    const std::uint64_t entry = std::uint64_t{at} + 2 + std::uint64_t{i} * 12;
    const auto tag = r.U16(entry), type = r.U16(entry + 2);
    const auto n = r.U32(entry + 4);
    if (!tag || !type || !n) {
      page.damage = "its page directory is cut short";
      break;
    }
    // The size is computed in 64 bits, so a count near 2^32 cannot wrap. An unknown type (size 0)
    // or a value over kMaxValueBytes drops the entry from the page entirely.
    const std::uint64_t size = std::uint64_t{ocr::TiffTypeSize(*type)} * *n;
    if (size == 0 || size > kMaxValueBytes) continue;
    std::uint64_t where = entry + 8;
    // Values of four bytes or fewer sit in the entry itself; larger ones lie at the offset stored
    // there.
    if (size > 4) {
      const auto offset = r.U32(entry + 8);
      if (!offset) continue;
      where = *offset;
    }
    // The sum is 64-bit. A value outside the file marks damage and drops the entry, but the walk
    // goes on.
    if (where + size > r.file().size()) {
      page.damage = "its page directory points past the end of the file";
      continue;
    }
    const auto value = r.file().subspan(static_cast<std::size_t>(where), static_cast<std::size_t>(size));
    if (*tag == 256 || *tag == 257) {
      const auto v = r.Value(*type, value, 0);
      // Width and height take the first value, whether SHORT or LONG.
      if (v) (*tag == 256 ? page.width : page.height) = *v;
    }
    if (*tag == 273 || *tag == 324) {
      offsets = value;
      offsetsType = *type;
      chunkCount = *n;
      // The chunk count comes from the offsets tag; if both strip and tile offsets appear, the
      // later one wins.
      page.tiled = *tag == 324;
    } else if (*tag == 279 || *tag == 325) {
      counts = value;
      countsType = *type;
    }
    if (Dropped(*tag)) continue;
    page.entries.push_back({*tag, *type, *n, std::vector<std::uint8_t>(value.begin(), value.end())});
  }
  // A page claiming too many chunks gets none at all, rather than a truncated list.
  if (chunkCount > kMaxChunks) chunkCount = 0;
  for (std::uint32_t c = 0; c < chunkCount; ++c) {
    const auto offset = r.Value(offsetsType, offsets, c);
    const auto length = r.Value(countsType, counts, c);
    // An empty placeholder keeps chunk positions aligned with the offsets list when a chunk cannot
    // be found.
    if (!offset || !length || *offset >= r.file().size()) {
      page.damage = "its image data lies past the end of the file";
      page.chunks.emplace_back();
      continue;
    }
    const std::uint64_t available = r.file().size() - *offset;
    // A chunk running past the end is cut there. With offset 900 and length 200 in a 1000-byte
    // file, it keeps 100 bytes and the page is marked damaged.
    if (*length > available) page.damage = "its image data is cut short";
    page.chunks.push_back(r.file().subspan(*offset, static_cast<std::size_t>(std::min<std::uint64_t>(*length, available))));
  }
  return page;
}

}  // namespace

TiffPages ReadTiffPages(std::span<const std::uint8_t> file) {
  TiffPages result;
  if (file.size() < 8) {
    result.stopped = "the file is cut short";
    return result;
  }
  // "MM" marks big-endian; any other first byte is read as little-endian, since the header is not
  // checked further here.
  result.bigEndian = file[0] == 'M';
  const Reader r(file, result.bigEndian);
  std::unordered_set<std::uint32_t> seen;
  // The header's word at offset 4 gives the first directory; an offset of 0 ends the chain.
  auto next = r.U32(4);
  while (next && *next != 0) {
    if (result.pages.size() >= kMaxTiffDirectories) {
      result.stopped = "more than " + std::to_string(kMaxTiffDirectories) + " pages";
      break;
    }
    // A directory offset seen before ends the walk, so a chain pointing back at itself is read
    // once.
    if (!seen.insert(*next).second) {
      result.stopped = "a loop in its page chain";
      break;
    }
    const auto count = r.U16(*next);
    // A count of 0, a count over kMaxEntries, or one that cannot be read stops the walk before the
    // directory is parsed.
    if (!count || *count == 0 || *count > kMaxEntries) {
      result.stopped = "a damaged page directory";
      break;
    }
    result.pages.push_back(ReadDirectory(r, *next, *count));
    // The next-directory offset follows the entries: 2 + 12 × count bytes after the directory's
    // start.
    next = r.U32(std::uint64_t{*next} + 2 + std::uint64_t{*count} * 12);
  }
  return result;
}

std::vector<std::uint8_t> WriteTiffPage(bool bigEndian, const TiffPage& page) {
  // A tiled page is written with the tile tags, any other with the strip tags.
  return ocr::WriteTiffPage(bigEndian, page.entries, page.chunks, page.tiled ? 324 : 273, page.tiled ? 325 : 279);
}

}  // namespace scrivo::image
