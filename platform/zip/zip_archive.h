// Reader of zip archives (the container of Office Open XML, OpenDocument and
// EPUB files) over bytes owned by the caller: the central directory is walked
// once when the archive is opened, and entries are inflated on demand with
// zlib, whole or in chunks.
//
// Hostile archives fail instead of exhausting the machine: a directory with
// more than kMaxEntries entries, entries that overlap one another or the
// directory, or lie outside the file, fail Open; an encrypted entry, an
// unknown method, a wrong checksum, or an entry that inflates past its stated
// size, past the archive's budget (counted over every entry inflated) or past
// the inflate ratio bound (platform/zip/inflate.h) fails that entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bytes/byte_reader.h"

namespace platform::zip {

enum class ZipError : std::uint8_t {
  kNone,
  kNotZip,          // no end-of-directory record
  kDamaged,         // directory or entry outside the file, overlaps, bad checksum
  kTooManyEntries,  // more than kMaxEntries
  kEncrypted,
  kUnsupportedMethod,
  kTooLarge,  // past the budget or the inflation ratio
  kNoSuchEntry,
  kStopped,  // the caller's sink asked to stop
};

std::string_view ZipErrorText(ZipError error);

struct ZipEntry {
  std::string name;  // as stored (office packages use ASCII paths with '/')
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t headerOffset = 0;  // local header
  std::uint64_t dataOffset = 0;    // first packed byte

  bool Encrypted() const { return (flags & 1) != 0; }
};

class ZipArchive {
 public:
  static constexpr std::size_t kMaxEntries = 65536;

  // True when the bytes start like a zip archive (a local header or an empty
  // archive's end record).
  static bool HasSignature(ByteSpan data);
  // The archive's directory; nullopt (and the reason in `error`) when the
  // bytes are not a sound zip archive. `budget` bounds the bytes inflated
  // over all entries together.
  static std::optional<ZipArchive> Open(ByteSpan data, std::uint64_t budget,
                                        ZipError* error = nullptr);

  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // The entry of that name: an exact match, else one that differs in ASCII
  // case only (the first in the directory), else null. A leading '/' is
  // ignored. Each look-up is one probe of an index.
  const ZipEntry* Find(std::string_view name) const;

  // The whole inflated entry, or nullopt (LastError() says why).
  std::optional<std::string> Read(const ZipEntry& entry);
  std::optional<std::string> Read(std::string_view name);
  // Hands the inflated bytes to `sink` in chunks as they come; the sink
  // returns false to stop (the result is then false with kStopped). True when
  // the whole entry was inflated and its checksum is right.
  using Sink = std::function<bool(std::string_view chunk)>;
  bool Stream(const ZipEntry& entry, const Sink& sink);

  ZipError LastError() const { return error_; }
  std::uint64_t BudgetLeft() const { return budget_; }

 private:
  ZipArchive(ByteSpan data, std::uint64_t budget) : data_(data), budget_(budget) {}
  ZipError LoadDirectory();
  bool Fail(ZipError error) {
    error_ = error;
    return false;
  }

  ByteSpan data_;
  std::uint64_t budget_;
  std::vector<ZipEntry> entries_;
  std::unordered_map<std::string, std::size_t> byName_;  // the first entry of each name
  // The same in ASCII lower case, built at the first miss: most packages
  // never need it.
  mutable std::optional<std::unordered_map<std::string, std::size_t>> byFoldedName_;
  ZipError error_ = ZipError::kNone;
};

}  // namespace platform::zip
