// Reader of archives through libarchive: zip, tar (plain or compressed with
// gzip, bzip2, xz, lzma, zstd, compress or lzip), 7z, LZH/LHA, cab, ISO 9660,
// rar, cpio, and a single compressed file (report.doc.gz). An archive has no
// text of its own: every regular member comes back in ReadResult::embedded,
// in archive order, for the driver to read in its turn.
//
// What goes wrong with one member stays with it: an encrypted member is an
// embedded document with an error (and a warning naming it), a damaged one
// the same; the others are read. The members together unpack to at most
// `budget` bytes and within the zip layer's ratio rule (unpack_limits.h);
// past either the archive stops there, partial. At most `maxMembers`
// members are handed over; a warning counts the rest. Bytes that are no
// archive at all fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

class ArchiveReader {
 public:
  ReadResult Read(const InputFile& file, std::uint64_t budget = limits::kMaxDecodedBytes,
                  std::size_t maxMembers = limits::kMaxEmbeddedDocuments);
};

}  // namespace scrivo
