/*
 * Builds a zip archive as a string: one local header plus data per member, a central directory
 * built alongside, then an end record. Per-member overrides of CRC and size, and layout overrides
 * for overlapping headers and the entry count, let tests produce inconsistent archives.
 */
#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {
namespace {

// Writes only the low 16 bits of v, low byte first.
void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Negative window bits give raw deflate with no zlib wrapper. The buffer is sized by deflateBound,
// so a single Z_FINISH call must complete the stream.
std::string RawDeflate(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate");
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string BuildZip(const std::vector<ZipMember>& members, const ZipLayout& layout) {
  std::string out, central;
  std::vector<std::uint32_t> offsets;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ZipMember& m = members[i];
    const std::string packed = m.deflate ? RawDeflate(m.content) : m.content;
    // The CRC is computed over the uncompressed content. statedSize replaces only the uncompressed
    // size, and the compressed size is always the real packed length.
    const auto crc = m.statedCrc.value_or(static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(m.content.data()), static_cast<uInt>(m.content.size()))));
    const std::uint32_t size = m.statedSize.value_or(static_cast<std::uint32_t>(m.content.size()));
    const std::uint16_t method = m.deflate ? 8 : 0;
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // For an overlapping member, no local header or data is written, and its central entry reuses
    // the previous member's offset. overlapAt 0 has no effect because i > 0 is required.
    if (layout.overlapAt == i && i > 0) offset = offsets.back();
    offsets.push_back(offset);
    if (!(layout.overlapAt == i && i > 0)) {
      Put32(out, 0x04034b50);
      Put16(out, 20);
      Put16(out, m.flags);
      Put16(out, method);
      // Modification time and date are zero.
      Put32(out, 0);
      Put32(out, crc);
      Put32(out, static_cast<std::uint32_t>(packed.size()));
      Put32(out, size);
      Put16(out, static_cast<std::uint32_t>(m.name.size()));
      Put16(out, 0);
      out += m.name;
      out += packed;
    }
    // The central entry repeats the local fields and adds the version-made-by field, zeroed
    // comment, disk and attribute fields, and the local header offset.
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, m.flags);
    Put16(central, method);
    Put32(central, 0);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(packed.size()));
    Put32(central, size);
    Put16(central, static_cast<std::uint32_t>(m.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += m.name;
  }
  // The central directory starts right after the last member's data.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // statedEntries replaces both entry counts in the end record.
  const std::uint16_t count =
      layout.statedEntries.value_or(static_cast<std::uint16_t>(members.size()));
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, count);
  Put16(out, count);
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

}  // namespace testsupport
