/*
 * Builds a Compound File Binary image in memory from root-level streams. Streams shorter than
 * kCutoff are packed into the mini stream with their own mini FAT. Sectors are then laid out in a
 * fixed order: regular streams, mini stream, mini FAT, directory, FAT and DIFAT. The directory
 * holds a root entry followed by one entry per stream, linked by right siblings. The FAT is sized
 * by a loop so that it also covers its own sectors and the DIFAT's. The header goes last, and
 * CompoundImage records where the sectors landed so tests can corrupt them.
 */
#include "tests/support/compound_file_writer.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// Chain markers written into FAT, mini FAT and DIFAT slots. kNoStream fills unused sibling and
// child links in directory entries.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Mini sectors are 64 bytes. Streams shorter than kCutoff go into the mini stream, and kCutoff is
// also written into the header.
constexpr std::size_t kMiniSize = 64;
constexpr std::size_t kCutoff = 4096;

// Integer division rounding up, for example Ceil(513, 512) = 2 and Ceil(0, b) = 0. b must be
// nonzero.
std::size_t Ceil(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
// Widens each char to one char16_t unit as it is, so only ASCII input gives the intended text.
std::u16string Utf16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// Grows the vector with zero bytes when writing past its end, which is what lets the Append
// helpers write at out.size().
void PutU16le(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  if (out.size() < at + 2) out.resize(at + 2);
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes the low half first, so 0x11223344 becomes the bytes 44 33 22 11.
void PutU32le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  PutU16le(out, at, static_cast<std::uint16_t>(v));
  PutU16le(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}
void AppendU16le(std::vector<std::uint8_t>& out, std::uint16_t v) { PutU16le(out, out.size(), v); }
void AppendU32le(std::vector<std::uint8_t>& out, std::uint32_t v) { PutU32le(out, out.size(), v); }
// Big-endian order, high byte first.
void AppendU16be(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void AppendU32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  AppendU16be(out, static_cast<std::uint16_t>(v >> 16));
  AppendU16be(out, static_cast<std::uint16_t>(v));
}

// FAT[sid] lives in FAT sector sid / perSector. With 512-byte sectors perSector is 128, so sid 130
// is byte 8 of the second FAT sector. fatSectors.at throws std::out_of_range for a sid past the
// FAT.
std::size_t CompoundImage::FatEntryOffset(std::uint32_t sid) const {
  const std::size_t perSector = sectorSize / 4;
  return SectorOffset(fatSectors.at(sid / perSector)) + 4 * (sid % perSector);
}

// Directory entries are 128 bytes each. This is only correct because allocChain gives the
// directory consecutive sector ids.
std::size_t CompoundImage::DirEntryOffset(std::uint32_t entry) const {
  // The directory is written in consecutive sectors.
  return SectorOffset(firstDirSector) + 128 * entry;
}

CompoundImage BuildCompoundFile(const std::vector<CompoundStream>& streams,
                                const CompoundLayout& layout) {
  CompoundImage img;
  // Sector shift 9 or 12 is written in the header to match, since 2^9 = 512 and 2^12 = 4096.
  img.sectorSize = layout.version4 ? 4096 : 512;
  const std::size_t S = img.sectorSize;
  const std::size_t perFat = S / 4;

  // Sector plan: regular streams, mini stream, mini FAT, directory, FAT, DIFAT.
  std::vector<std::uint32_t> fat;
  // sectors and fat grow in step, so a sector's index in sectors is its sector id and fat[id] is
  // its next link.
  std::vector<std::vector<std::uint8_t>> sectors;
  // Appends max(ceil(size / S), minSectors) zero-padded sectors as one consecutive chain. Returns
  // the first id, or kEnd when no sectors are needed.
  auto allocChain = [&](const std::vector<std::uint8_t>& data, std::size_t minSectors) {
    const std::size_t count = std::max(Ceil(data.size(), S), minSectors);
    const auto first = static_cast<std::uint32_t>(sectors.size());
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<std::uint8_t> sector(S, 0);
      const std::size_t from = i * S;
      if (from < data.size()) {
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(from),
                  data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), from + S)),
                  sector.begin());
      }
      sectors.push_back(std::move(sector));
      // For example, first = 3 and count = 2 gives fat[3] = 4 and fat[4] = kEnd.
      fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
    }
    return count ? first : kEnd;
  };

  std::vector<std::uint8_t> mini;
  std::vector<std::uint32_t> miniFat;
  // For example, a 100-byte stream starting at mini offset 0 takes 2 mini sectors: miniFat gets
  // {1, kEnd} and mini is padded to 128 bytes, so the next stream starts at mini sector 2.
  for (const CompoundStream& s : streams) {
    if (s.data.size() < kCutoff) {
      // The division is exact because mini is padded to a multiple of 64 after every stream.
      const auto first = static_cast<std::uint32_t>(mini.size() / kMiniSize);
      const std::size_t count = Ceil(s.data.size(), kMiniSize);
      for (std::size_t i = 0; i < count; ++i) {
        miniFat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
      }
      mini.insert(mini.end(), s.data.begin(), s.data.end());
      mini.resize(Ceil(mini.size(), kMiniSize) * kMiniSize, 0);
      // An empty stream takes this branch, adds no mini FAT entries and starts at kEnd.
      img.streamStart.push_back(count ? first : kEnd);
    } else {
      // streamStart holds a regular sector id here but a mini sector id in the branch above,
      // depending on the stream's size.
      img.streamStart.push_back(allocChain(s.data, 0));
    }
  }
  // The mini stream is stored as a regular chain after all large streams, and its start and size
  // go into the root entry.
  const std::uint32_t miniStart = mini.empty() ? kEnd : allocChain(mini, 0);
  std::vector<std::uint8_t> miniFatBytes;
  for (std::uint32_t v : miniFat) AppendU32le(miniFatBytes, v);
  // The mini FAT is serialized at 4 bytes per entry and stored right after the mini stream.
  // miniFatCount is its sector count for the header.
  const std::uint32_t miniFatStart = miniFatBytes.empty() ? kEnd : allocChain(miniFatBytes, 0);
  const std::size_t miniFatCount = Ceil(miniFatBytes.size(), S);

  std::vector<std::uint8_t> dir;
  // Appends one zero-filled 128-byte entry. The name is cut to 31 UTF-16 units, and the zero fill
  // supplies the terminator counted in the length field, so "Root Entry" (10 units) stores 22. The
  // left sibling is always kNoStream, and the size is split into low and high 32-bit words.
  auto addEntry = [&](std::u16string_view name, std::uint8_t type, std::uint32_t child,
                      std::uint32_t right, std::uint32_t start, std::uint64_t size) {
    const std::size_t at = dir.size();
    dir.resize(at + 128, 0);
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) PutU16le(dir, at + 2 * i, name[i]);
    PutU16le(dir, at + 0x40, static_cast<std::uint16_t>((std::min<std::size_t>(name.size(), 31) + 1) * 2));
    dir[at + 0x42] = type;
    dir[at + 0x43] = 1;  // black
    PutU32le(dir, at + 0x44, kNoStream);
    PutU32le(dir, at + 0x48, right);
    PutU32le(dir, at + 0x4C, child);
    PutU32le(dir, at + 0x74, start);
    PutU32le(dir, at + 0x78, static_cast<std::uint32_t>(size));
    PutU32le(dir, at + 0x7C, static_cast<std::uint32_t>(size >> 32));
  };
  // Root entry of type 5. Its child is entry 1 when there are streams, and its start and size
  // describe the mini stream.
  addEntry(u"Root Entry", 5, streams.empty() ? kNoStream : 1, kNoStream, miniStart, mini.size());
  // Entries form a right-sibling chain: entry n points to n + 1, and the last points to kNoStream.
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
    addEntry(streams[i].name, 2, kNoStream, right, img.streamStart[i], streams[i].data.size());
  }
  // The directory is the last data chain. dirCount is written to the header only for version 4.
  img.firstDirSector = allocChain(dir, 0);
  const std::size_t dirCount = Ceil(dir.size(), S);

  // FAT and DIFAT sectors must be counted in the FAT they describe.
  std::size_t fatCount = std::max<std::size_t>(1, layout.minFatSectors), difatCount = 0;
  for (;;) {
    difatCount = fatCount > 109 ? Ceil(fatCount - 109, perFat - 1) : 0;
    const std::size_t total = sectors.size() + fatCount + difatCount;
    if (Ceil(total, perFat) <= fatCount) break;
    ++fatCount;
  }
  // FAT sectors follow the data chains, and their ids are recorded in img.fatSectors.
  const auto fatFirst = static_cast<std::uint32_t>(sectors.size());
  for (std::size_t i = 0; i < fatCount; ++i) {
    img.fatSectors.push_back(fatFirst + static_cast<std::uint32_t>(i));
    sectors.emplace_back(S, 0);
    fat.push_back(kFatSect);
  }
  const auto difatFirst = static_cast<std::uint32_t>(sectors.size());
  for (std::size_t i = 0; i < difatCount; ++i) {
    sectors.emplace_back(S, 0);
    fat.push_back(kDifSect);
  }
  // Pads the table to whole FAT sectors with kFree. The sizing loop ensures fat never exceeds this
  // size.
  fat.resize(fatCount * perFat, kFree);
  for (std::size_t i = 0; i < fatCount; ++i) {
    std::vector<std::uint8_t>& sector = sectors[fatFirst + i];
    for (std::size_t j = 0; j < perFat; ++j) PutU32le(sector, 4 * j, fat[i * perFat + j]);
  }
  // Each DIFAT sector lists FAT sector ids from index 109 onward, fills unused slots with kFree
  // and uses its last slot for the next DIFAT sector or kEnd.
  for (std::size_t d = 0; d < difatCount; ++d) {
    std::vector<std::uint8_t>& sector = sectors[difatFirst + d];
    for (std::size_t j = 0; j < perFat - 1; ++j) {
      const std::size_t k = 109 + d * (perFat - 1) + j;
      PutU32le(sector, 4 * j, k < fatCount ? img.fatSectors[k] : kFree);
    }
    PutU32le(sector, S - 4, d + 1 < difatCount ? difatFirst + static_cast<std::uint32_t>(d) + 1 : kEnd);
  }

  // The header fills a whole first sector, which is why SectorOffset adds one sector to every
  // sector id.
  std::vector<std::uint8_t>& out = img.bytes;
  out.assign(S, 0);
  const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, out.begin());
  PutU16le(out, 0x18, 0x003E);
  PutU16le(out, 0x1A, layout.version4 ? 4 : 3);
  PutU16le(out, 0x1C, 0xFFFE);
  PutU16le(out, 0x1E, layout.version4 ? 12 : 9);
  // Mini sector shift 6, since 2^6 = 64 = kMiniSize.
  PutU16le(out, 0x20, 6);
  PutU32le(out, 0x28, layout.version4 ? static_cast<std::uint32_t>(dirCount) : 0);
  PutU32le(out, 0x2C, static_cast<std::uint32_t>(fatCount));
  PutU32le(out, 0x30, img.firstDirSector);
  PutU32le(out, 0x38, kCutoff);
  PutU32le(out, 0x3C, miniFatStart);
  PutU32le(out, 0x40, static_cast<std::uint32_t>(miniFatCount));
  PutU32le(out, 0x44, difatCount ? difatFirst : kEnd);
  PutU32le(out, 0x48, static_cast<std::uint32_t>(difatCount));
  // The header holds the first 109 FAT sector ids; unused slots get kFree.
  for (std::size_t i = 0; i < 109; ++i) {
    PutU32le(out, 0x4C + 4 * i, i < fatCount ? img.fatSectors[i] : kFree);
  }
  out.resize(S, 0);
  // Sectors are appended in id order, so sector n starts at byte (n + 1) * S.
  for (const auto& sector : sectors) out.insert(out.end(), sector.begin(), sector.end());
  return img;
}

}  // namespace testsupport
