// Builds Compound File Binary images for tests: root-level streams by name,
// small ones in the mini stream, with switches for the layouts readers must
// handle (4096-byte sectors, a DIFAT beyond the header's 109 entries).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct CompoundStream {
  std::u16string name;
  std::vector<std::uint8_t> data;
};

struct CompoundLayout {
  bool version4 = false;        // 4096-byte sectors
  std::size_t minFatSectors = 0;  // pad the FAT to at least this many sectors
};

struct CompoundImage {
  std::vector<std::uint8_t> bytes;
  // Where things landed, so tests can corrupt them on purpose.
  std::size_t sectorSize = 512;
  std::uint32_t firstDirSector = 0;
  std::vector<std::uint32_t> fatSectors;
  std::vector<std::uint32_t> streamStart;  // per input stream: first sector (or mini sector)
  std::size_t SectorOffset(std::uint32_t sid) const { return (sid + 1) * sectorSize; }
  std::size_t FatEntryOffset(std::uint32_t sid) const;  // byte offset of FAT[sid]
  std::size_t DirEntryOffset(std::uint32_t entry) const;  // entry 0 is the root
};

CompoundImage BuildCompoundFile(const std::vector<CompoundStream>& streams,
                                const CompoundLayout& layout = {});

// Shorthands.
std::vector<std::uint8_t> Bytes(std::string_view text);
std::u16string Utf16(std::string_view ascii);
void PutU16le(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v);
void PutU32le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v);
void AppendU16le(std::vector<std::uint8_t>& out, std::uint16_t v);
void AppendU32le(std::vector<std::uint8_t>& out, std::uint32_t v);
void AppendU16be(std::vector<std::uint8_t>& out, std::uint16_t v);
void AppendU32be(std::vector<std::uint8_t>& out, std::uint32_t v);

}  // namespace testsupport
