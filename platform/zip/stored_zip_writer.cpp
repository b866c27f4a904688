/*
 * Builds the archive in one pass: each entry's local header and bytes go to out while its central
 * record is built up in a separate string, which is appended with the end record once all entries
 * are written.
 */
#include "platform/zip/stored_zip_writer.h"

#include <zlib.h>

#include <cstdint>

namespace platform::zip {
namespace {

// Little-endian, low byte first: 0x0800 is written as 00 08.
void U16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& out, std::uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

}  // namespace

std::string WriteStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  std::string directory;
  for (const auto& [name, bytes] : entries) {
    const auto crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Taken before the header is written: the central record points at the header, not at the
    // data.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Local header: signature, version 1.0, UTF-8 names, stored, no time.
    U32(out, 0x04034b50);
    U16(out, 10);
    U16(out, 0x0800);
    U16(out, 0);
    U32(out, 0);
    U32(out, crc);
    U32(out, size);
    // Packed and unpacked sizes are equal because nothing is compressed.
    U32(out, size);
    U16(out, static_cast<std::uint32_t>(name.size()));
    U16(out, 0);
    out += name;
    out += bytes;
    U32(directory, 0x02014b50);
    U16(directory, 10);
    U16(directory, 10);
    U16(directory, 0x0800);
    U16(directory, 0);
    U32(directory, 0);
    U32(directory, crc);
    U32(directory, size);
    U32(directory, size);
    U16(directory, static_cast<std::uint32_t>(name.size()));
    U16(directory, 0);
    U16(directory, 0);
    U16(directory, 0);
    U16(directory, 0);
    U32(directory, 0);
    U32(directory, offset);
    directory += name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  U32(out, 0x06054b50);
  // Disk numbers are zero for a single-file archive; the two counts are entries on this disk and
  // in total.
  U16(out, 0);
  U16(out, 0);
  U16(out, static_cast<std::uint32_t>(entries.size()));
  U16(out, static_cast<std::uint32_t>(entries.size()));
  U32(out, static_cast<std::uint32_t>(directory.size()));
  U32(out, directoryOffset);
  U16(out, 0);
  return out;
}

}  // namespace platform::zip
