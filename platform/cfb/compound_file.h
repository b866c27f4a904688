// Reader of the Compound File Binary format (OLE structured storage): version 3
// and 4 files, FAT, DIFAT, mini FAT and mini stream, root-level streams by name.
// It views bytes owned by the caller. Every chain is bounded: a loop, a sector
// past the end or a size beyond the file makes Parse or ReadStream fail, with
// the reason in `why` when asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/byte_reader.h"

namespace platform {

class CompoundFile {
 public:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
    std::array<std::uint8_t, 16> clsid{};  // a storage's class (what kind of object it holds)
  };

  static bool HasSignature(ByteSpan data);
  // The first four signature bytes: enough for a reader to take the file as
  // meant to be a compound file (a broken one then fails instead of being
  // read as some other kind).
  static bool StartsLikeCompoundFile(ByteSpan data);
  // The parsed header, FAT and directory; nullopt when the file is not a
  // well-formed compound file.
  static std::optional<CompoundFile> Parse(ByteSpan data, std::string* why = nullptr);

  // A root-level stream by name (compared case-insensitively); nullopt when
  // there is no such stream or its sectors are broken. `maxBytes`: only the
  // stream's first bytes (its sectors after them are not followed).
  std::optional<std::vector<std::uint8_t>> ReadStream(std::u16string_view name, std::string* why = nullptr,
                                                      std::size_t maxBytes = SIZE_MAX) const;
  // The same bytes seen in place when the stream's sectors follow one another
  // in the file (as writers store large streams), so a reader needs no copy;
  // nullopt otherwise (a mini stream, scattered sectors, no such stream).
  std::optional<ByteSpan> StreamInPlace(std::u16string_view name) const;
  std::vector<std::u16string> RootStreamNames() const;

  // Storages below the root (embedded objects, mail attachments). Entries
  // are numbered as in the directory; the root is entry 0.
  static constexpr std::uint32_t kRootEntry = 0;
  std::size_t EntryCount() const { return entries_.size(); }
  const Entry& EntryAt(std::uint32_t id) const { return entries_.at(id); }
  // The entries directly inside a storage, each once, in directory order
  // (names by length, then case-insensitively); empty for a stream.
  std::vector<std::uint32_t> Children(std::uint32_t storage) const;
  // The child of that name (compared case-insensitively), or nullopt.
  std::optional<std::uint32_t> FindChild(std::uint32_t storage, std::u16string_view name) const;
  // The stream with that entry number; nullopt when it is no stream or its
  // sectors are broken.
  std::optional<std::vector<std::uint8_t>> ReadStreamAt(std::uint32_t id, std::string* why = nullptr) const;

 private:
  explicit CompoundFile(ByteSpan data) : data_(data) {}
  bool Load(std::string& why);
  std::optional<std::vector<std::uint32_t>> Chain(const std::vector<std::uint32_t>& fat, std::uint32_t start,
                                                  std::string& why, std::size_t maxLength = SIZE_MAX) const;
  bool ReadSectors(const std::vector<std::uint32_t>& chain, std::vector<std::uint8_t>& out,
                   std::string& why) const;
  std::vector<std::uint32_t> RootChildren() const;
  std::optional<std::vector<std::uint8_t>> ReadEntry(const Entry& e, std::string& why,
                                                     std::size_t maxBytes = SIZE_MAX) const;

  ByteSpan data_;
  unsigned sectorShift_ = 9;
  unsigned miniShift_ = 6;
  std::uint32_t miniCutoff_ = 4096;
  std::uint16_t majorVersion_ = 3;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::vector<std::uint8_t> miniStream_;
};

}  // namespace platform
