/*
 * Reads a zip archive held in memory. Open finds the end record and takes the directory location
 * from it or from its zip64 record, then walks the central headers into entries_. It checks that
 * each entry's local header and data lie before the directory and that no two entries overlap,
 * then indexes the names. Find looks a name up exactly and then ASCII case-insensitively. Stream
 * checks method, encryption, budget and ratio, then hands chunks to the sink while counting them
 * against the stated size, charging the budget and computing the CRC; Read gathers those chunks
 * into a string, and error_ keeps the reason of the last failure.
 */
#include "platform/zip/zip_archive.h"

#include <zlib.h>

#include <algorithm>

#include "platform/zip/inflate.h"

namespace platform::zip {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kEnd64Locator = 0x07064b50;
constexpr std::uint32_t kEnd64Record = 0x06064b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kChunk = 64 * 1024;

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The end-of-directory record is the last one whose comment reaches exactly to
// the end of the file; failing that, the last one whose comment fits at all.
std::optional<std::size_t> FindEndRecord(ByteSpan data) {
  if (data.size() < kEndRecordSize) return std::nullopt;
  const std::size_t last = data.size() - kEndRecordSize;
  const std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
  std::optional<std::size_t> loose;
  // Scans backward from the last offset where a 22-byte record fits down to kMaxComment bytes
  // earlier, and the at-- > first form reaches first without wrapping; for a 100-byte file with no
  // comment, last is 78 and the record there gives 78 + 22 + 0 == 100.
  for (std::size_t at = last + 1; at-- > first;) {
    if (data[at] != 0x50 || U32le(data, at) != kEndRecord) continue;
    const std::size_t comment = *U16le(data, at + 20);
    if (at + kEndRecordSize + comment == data.size()) return at;
    if (!loose && at + kEndRecordSize + comment <= data.size()) loose = at;
  }
  return loose;
}

std::optional<Directory> ReadDirectoryLocation(ByteSpan data, std::size_t end) {
  // Entry count, directory size and offset sit at +10, +12 and +16 of the end record.
  Directory dir{*U16le(data, end + 10), *U32le(data, end + 12), *U32le(data, end + 16)};
  const bool wide = dir.entries == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
  // Only a saturated field sends the reader to the zip64 record, through the locator in the 20
  // bytes just before the end record; without a locator the narrow values are used as they are.
  if (wide && end >= 20 && U32le(data, end - 20) == kEnd64Locator) {
    const std::uint64_t at = *U64le(data, end - 20 + 8);
    if (at > data.size() || U32le(data, at) != kEnd64Record || !Slice(data, at, 56))
      return std::nullopt;
    dir = {*U64le(data, at + 32), *U64le(data, at + 40), *U64le(data, at + 48)};
  }
  return dir;
}

// Widens the 32-bit fields marked 0xFFFFFFFF from the zip64 extra field.
bool ApplyZip64Extra(ByteSpan extra, ZipEntry& entry) {
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::uint16_t id = *U16le(extra, at);
    const std::uint16_t length = *U16le(extra, at + 2);
    const auto body = Slice(extra, at + 4, length);
    if (!body) return false;
    if (id == 0x0001) {
      std::size_t field = 0;
      for (std::uint64_t* value : {&entry.size, &entry.packedSize, &entry.headerOffset}) {
        if (*value != 0xFFFFFFFF) continue;
        const auto wide = U64le(*body, field);
        if (!wide) return false;
        *value = *wide;
        field += 8;
      }
      return true;
    }
    at += 4 + std::size_t{length};
  }
  return entry.size != 0xFFFFFFFF && entry.packedSize != 0xFFFFFFFF &&
         entry.headerOffset != 0xFFFFFFFF;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string_view ZipErrorText(ZipError error) {
  switch (error) {
    case ZipError::kNone:
      return "no error";
    case ZipError::kNotZip:
      return "not a zip archive";
    case ZipError::kDamaged:
      return "damaged zip archive";
    case ZipError::kTooManyEntries:
      return "too many entries in the zip directory";
    case ZipError::kEncrypted:
      return "encrypted zip entry";
    case ZipError::kUnsupportedMethod:
      return "unsupported zip compression method";
    case ZipError::kTooLarge:
      return "zip entry inflates too far";
    case ZipError::kNoSuchEntry:
      return "no such zip entry";
    case ZipError::kStopped:
      return "stopped";
  }
  return "zip error";
}

bool ZipArchive::HasSignature(ByteSpan data) {
  // A local header at the start is an ordinary archive; an end record there is an empty one.
  return U32le(data, 0) == kLocalHeader || U32le(data, 0) == kEndRecord;
}

std::optional<ZipArchive> ZipArchive::Open(ByteSpan data, std::uint64_t budget, ZipError* error) {
  ZipArchive archive(data, budget);
  const ZipError why = archive.LoadDirectory();
  if (error) *error = why;
  if (why != ZipError::kNone) return std::nullopt;
  return archive;
}

ZipError ZipArchive::LoadDirectory() {
  const auto end = FindEndRecord(data_);
  if (!end) return ZipError::kNotZip;
  const auto dir = ReadDirectoryLocation(data_, *end);
  if (!dir) return ZipError::kDamaged;
  // Checked before reserve, so a stated count cannot force a large allocation.
  if (dir->entries > kMaxEntries) return ZipError::kTooManyEntries;
  // Written as a subtraction so large stated values cannot overflow; the directory must end at or
  // before the end record.
  if (dir->offset > *end || dir->size > *end - dir->offset) return ZipError::kDamaged;
  if (dir->entries * kCentralHeaderSize > dir->size) return ZipError::kDamaged;
  const ByteSpan central = data_.subspan(dir->offset, dir->size);

  entries_.reserve(dir->entries);
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < dir->entries; ++i) {
    if (U32le(central, at) != kCentralHeader || !Slice(central, at, kCentralHeaderSize))
      return ZipError::kDamaged;
    ZipEntry entry;
    entry.flags = *U16le(central, at + 8);
    entry.method = *U16le(central, at + 10);
    entry.crc = *U32le(central, at + 16);
    entry.packedSize = *U32le(central, at + 20);
    entry.size = *U32le(central, at + 24);
    const std::size_t nameLength = *U16le(central, at + 28);
    const std::size_t extraLength = *U16le(central, at + 30);
    const std::size_t commentLength = *U16le(central, at + 32);
    entry.headerOffset = *U32le(central, at + 42);
    const auto name = Slice(central, at + kCentralHeaderSize, nameLength);
    const auto extra = Slice(central, at + kCentralHeaderSize + nameLength, extraLength);
    if (!name || !extra || !ApplyZip64Extra(*extra, entry)) return ZipError::kDamaged;
    entry.name.assign(reinterpret_cast<const char*>(name->data()), name->size());
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;

    // The local header says where the data starts; it must lie wholly before
    // the central directory.
    const std::uint64_t local = entry.headerOffset;
    if (local > dir->offset || U32le(data_, local) != kLocalHeader ||
        !Slice(data_, local, kLocalHeaderSize)) {
      return ZipError::kDamaged;
    }
    // The local name and extra lengths, at +26 and +28, can differ from the central ones, so the
    // data offset is taken from the local header.
    entry.dataOffset =
        local + kLocalHeaderSize + *U16le(data_, local + 26) + *U16le(data_, local + 28);
    if (entry.dataOffset > dir->offset || entry.packedSize > dir->offset - entry.dataOffset) {
      return ZipError::kDamaged;
    }
    entries_.push_back(std::move(entry));
  }

  // Entries sharing bytes are how the smallest zip bombs multiply themselves.
  std::vector<const ZipEntry*> byOffset;
  byOffset.reserve(entries_.size());
  for (const ZipEntry& e : entries_) byOffset.push_back(&e);
  std::sort(byOffset.begin(), byOffset.end(),
            [](const ZipEntry* a, const ZipEntry* b) { return a->headerOffset < b->headerOffset; });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    // Sorted by header offset, each header must start at or after the end of the previous entry's
    // data: with a header at 0, data at 40 and 100 packed bytes, the next header must be at 140 or
    // later. Two entries at one offset always fail, since data starts after its header.
    if (byOffset[i]->headerOffset < byOffset[i - 1]->dataOffset + byOffset[i - 1]->packedSize) {
      return ZipError::kDamaged;
    }
  }
  byName_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(entries_[i].name, i);
  return ZipError::kNone;
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  // One leading slash is dropped, so absolute part names from a package match archive names.
  if (name.starts_with('/')) name.remove_prefix(1);
  if (const auto it = byName_.find(std::string(name)); it != byName_.end())
    return &entries_[it->second];
  // A package naming many missing parts would otherwise walk the whole
  // directory for each of them.
  if (!byFoldedName_) {
    byFoldedName_.emplace();
    byFoldedName_->reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
      byFoldedName_->emplace(LowerAscii(entries_[i].name), i);
  }
  const auto it = byFoldedName_->find(LowerAscii(name));
  return it != byFoldedName_->end() ? &entries_[it->second] : nullptr;
}

std::optional<std::string> ZipArchive::Read(std::string_view name) {
  const ZipEntry* entry = Find(name);
  if (!entry) {
    error_ = ZipError::kNoSuchEntry;
    return std::nullopt;
  }
  return Read(*entry);
}

std::optional<std::string> ZipArchive::Read(const ZipEntry& entry) {
  std::string out;
  // The stated size is checked against the budget before anything is kept.
  if (entry.size <= budget_) out.reserve(entry.size);
  if (!Stream(entry, [&out](std::string_view chunk) {
        out.append(chunk);
        return true;
      })) {
    return std::nullopt;
  }
  return out;
}

bool ZipArchive::Stream(const ZipEntry& entry, const Sink& sink) {
  error_ = ZipError::kNone;
  if (entry.Encrypted()) return Fail(ZipError::kEncrypted);
  if (entry.method != 0 && entry.method != 8) return Fail(ZipError::kUnsupportedMethod);
  if (entry.size > budget_) return Fail(ZipError::kTooLarge);
  // Checked on the stated sizes before any work: 200 MiB from 100 KiB packed passes the 50 MiB
  // floor, and 200 MiB / 250 is about 819 KiB, above 100 KiB, so it is refused.
  if (InflatesTooFar(entry.size, entry.packedSize)) return Fail(ZipError::kTooLarge);

  const ByteSpan packed = data_.subspan(entry.dataOffset, entry.packedSize);
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t produced = 0;
  // Every chunk is checked against the stated size (which already passed the
  // budget and ratio rules), so a lying header cannot inflate further.
  auto deliver = [&](const std::uint8_t* bytes, std::size_t n) {
    produced += n;
    if (produced > entry.size) return Fail(ZipError::kDamaged);
    // Cannot wrap: produced stays within the stated size, which passed the budget, so each read
    // leaves budget_ smaller for the next one.
    budget_ -= n;
    crc = crc32_z(crc, bytes, n);
    if (!sink(std::string_view(reinterpret_cast<const char*>(bytes), n)))
      return Fail(ZipError::kStopped);
    return true;
  };

  if (entry.method == 0) {
    if (entry.packedSize != entry.size) return Fail(ZipError::kDamaged);
    for (std::size_t at = 0; at < packed.size(); at += kChunk) {
      if (!deliver(packed.data() + at, std::min(kChunk, packed.size() - at))) return false;
    }
  } else {
    InflateOptions options;
    options.wrapper = DeflateWrapper::kRaw;
    // One byte past the stated size is enough to know the header lies.
    options.cap = entry.size + 1;
    // With a stated size of 1000 the cap is 1001; the byte past 1000 makes deliver fail with
    // kDamaged, and Inflate then reports kStopped.
    const InflateOutcome outcome =
        Inflate(packed, options, [&](std::span<const std::uint8_t> chunk) { return deliver(chunk.data(), chunk.size()); });
    if (outcome.status == InflateStatus::kStopped) return false;  // deliver said why
    if (outcome.status == InflateStatus::kNoMemory) return Fail(ZipError::kTooLarge);
    if (outcome.status != InflateStatus::kDone) return Fail(ZipError::kDamaged);
  }
  // A stream that ends short, or whose bytes do not match the central CRC, fails here after the
  // sink has already received them.
  if (produced != entry.size || crc != entry.crc) return Fail(ZipError::kDamaged);
  return true;
}

}  // namespace platform::zip
