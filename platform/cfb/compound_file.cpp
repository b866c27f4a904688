/*
 * Parses a compound file held in the caller's bytes. Load checks the header, collects FAT sector
 * numbers from the header slots and the DIFAT chain, builds fat_, reads the directory into
 * entries_ and, when a mini FAT exists, loads it and the mini stream from the root entry's chain.
 * Copying reads go through Chain, which turns a start sector into a bounded, loop-free sector
 * list, and then take bytes from ReadSectors or the copied mini stream; StreamInPlace checks FAT
 * links itself. Lookups walk the directory's sibling trees with a seen set, so crossed or looping
 * links reach each entry at most once.
 */
#include "platform/cfb/compound_file.h"

#include <algorithm>

#include "platform/memory/large_buffer.h"

namespace platform {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;

// Folds case for name comparison: ASCII a-z, the Latin-1 letters U+00E0 to U+00FE except the
// division sign U+00F7, and full-width a-z each move down by 0x20; anything else is kept.
char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);  // full-width a-z
  return c;
}

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return Upper(x) == Upper(y); });
}

}  // namespace

// The full eight-byte check, which Load requires.
bool CompoundFile::HasSignature(ByteSpan data) {
  return data.size() >= 8 && std::equal(data.begin(), data.begin() + 8, kSignature);
}

bool CompoundFile::StartsLikeCompoundFile(ByteSpan data) {
  return data.size() >= 4 && std::equal(data.begin(), data.begin() + 4, kSignature);
}

std::optional<CompoundFile> CompoundFile::Parse(ByteSpan data, std::string* why) {
  CompoundFile file(data);
  std::string reason;
  if (!file.Load(reason)) {
    if (why) *why = reason;
    return std::nullopt;
  }
  return file;
}

bool CompoundFile::Load(std::string& why) {
  // 512 bytes is the smallest size that holds the whole header, so the fixed-offset header reads
  // below stay inside data_.
  if (data_.size() < 512 || !HasSignature(data_)) {
    why = "not a compound file (bad signature)";
    return false;
  }
  ByteReader h(data_);
  h.seek(0x1A);
  majorVersion_ = h.u16le();
  const std::uint16_t byteOrder = h.u16le();
  sectorShift_ = h.u16le();
  miniShift_ = h.u16le();
  // Accepts only byte-order mark 0xFFFE with 512-byte sectors (shift 9) in version 3 or 4096-byte
  // sectors (shift 12) in version 4, and 64-byte mini sectors.
  if (byteOrder != 0xFFFE || !((majorVersion_ == 3 && sectorShift_ == 9) ||
                               (majorVersion_ == 4 && sectorShift_ == 12)) ||
      miniShift_ != 6) {
    why = "unsupported header (version, byte order or sector size)";
    return false;
  }
  h.seek(0x2C);
  const std::uint32_t fatSectors = h.u32le();
  const std::uint32_t firstDir = h.u32le();
  h.skip(4);
  miniCutoff_ = h.u32le();
  const std::uint32_t firstMiniFat = h.u32le();
  h.skip(4);
  std::uint32_t difatSector = h.u32le();
  const std::uint32_t difatCount = h.u32le();
  (void)difatCount;  // the chain itself is followed, bounded by the file size

  const std::size_t sectorSize = std::size_t{1} << sectorShift_;
  // Counts the header as a sector and rounds up: a 1500-byte file with 512-byte sectors gives
  // (1500 + 511) / 512 = 3.
  const std::size_t sectorsInFile = (data_.size() + sectorSize - 1) / sectorSize;
  if (fatSectors > sectorsInFile) {
    why = "FAT sector count beyond the file";
    return false;
  }

  // FAT sector list: 109 entries in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fatSids;
  // The 109 header slots run from 0x4C to exactly 512, so these reads always have a value; only as
  // many as fatSectors are taken.
  for (std::size_t i = 0; i < kHeaderDifatEntries && fatSids.size() < fatSectors; ++i) {
    fatSids.push_back(*U32le(data_, 0x4C + 4 * i));
  }
  // Marks DIFAT sectors already followed, so a chain that loops back fails instead of running
  // forever.
  std::vector<bool> seen(sectorsInFile + 1, false);
  // Every slot but the last holds a FAT sector number; the last names the next DIFAT sector, so
  // 512-byte sectors give 127 entries.
  const std::size_t perDifat = sectorSize / 4 - 1;
  while (fatSids.size() < fatSectors) {
    if (difatSector >= sectorsInFile || seen[difatSector]) {
      why = "DIFAT chain broken or looping";
      return false;
    }
    seen[difatSector] = true;
    // Sector 0 starts right after the header sector: with shift 9, sector 3 starts at (3 + 1) << 9
    // = 2048.
    const std::size_t base = (std::size_t{difatSector} + 1) << sectorShift_;
    for (std::size_t i = 0; i < perDifat && fatSids.size() < fatSectors; ++i) {
      const auto sid = U32le(data_, base + 4 * i);
      if (!sid) {
        why = "DIFAT sector past the end";
        return false;
      }
      fatSids.push_back(*sid);
    }
    const auto next = U32le(data_, base + 4 * perDifat);
    // A missing next pointer becomes end of chain, which the range check above rejects if more FAT
    // sectors are still needed.
    difatSector = next.value_or(kEndOfChain);
  }

  fat_.clear();
  fat_.reserve(fatSids.size() * (sectorSize / 4));
  for (std::uint32_t sid : fatSids) {
    if (sid >= sectorsInFile) {
      why = "FAT sector past the end";
      return false;
    }
    // The whole entries the file holds, assembled in one pass (the FAT is
    // most of what parsing a large file costs); a last sector cut short
    // leaves the rest free.
    const std::size_t base = (std::size_t{sid} + 1) << sectorShift_;
    // Whole 4-byte entries present in this sector; zero when the sector starts at or past the end
    // of the data.
    const std::size_t held = base < data_.size() ? std::min(sectorSize, data_.size() - base) / 4 : 0;
    for (std::size_t i = 0; i < held; ++i) {
      const std::uint8_t* b = data_.data() + base + 4 * i;
      fat_.push_back(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                     std::uint32_t{b[3]} << 24);
    }
    // Pads each FAT sector to its full entry count so an index into fat_ is always the sector
    // number it describes.
    fat_.insert(fat_.end(), sectorSize / 4 - held, kNoStream);
  }

  const auto dirChain = Chain(fat_, firstDir, why);
  std::vector<std::uint8_t> dir;
  if (!dirChain || !ReadSectors(*dirChain, dir, why)) {
    // Chain or ReadSectors has already set why; the structure that failed is put in front.
    why = "directory: " + why;
    return false;
  }
  // Each 128-byte entry gets its own bounds-checked reader; a trailing piece shorter than an entry
  // is ignored.
  for (std::size_t off = 0; off + kDirEntrySize <= dir.size(); off += kDirEntrySize) {
    ByteReader r(ByteSpan(dir), off);
    Entry e;
    const ByteSpan rawName = r.bytes(64);
    const std::uint16_t nameBytes = r.u16le();
    e.type = r.u8();
    r.skip(1);
    e.left = r.u32le();
    e.right = r.u32le();
    e.child = r.u32le();
    const ByteSpan clsid = r.bytes(16);
    if (clsid.size() == 16) std::copy(clsid.begin(), clsid.end(), e.clsid.begin());
    // Skips the fields between the class id and the start sector.
    r.seek(off + 0x74);
    e.start = r.u32le();
    e.size = r.u64le();
    // In version 3 only the low 32 bits of the size count.
    if (majorVersion_ == 3) e.size &= 0xFFFFFFFFu;
    // The name is at most 32 UTF-16 units in the 64-byte field; the recorded byte length caps it,
    // and the first zero unit ends it.
    const std::size_t units = std::min<std::size_t>(nameBytes / 2, 32);
    for (std::size_t i = 0; i < units; ++i) {
      const char16_t c = static_cast<char16_t>(rawName[2 * i] | (rawName[2 * i + 1] << 8));
      if (c == 0) break;
      e.name.push_back(c);
    }
    entries_.push_back(std::move(e));
  }
  // Entry 0 must be the root (type 5): RootChildren, Children and the mini stream read all start
  // from it.
  if (entries_.empty() || entries_[0].type != 5) {
    why = "no root entry";
    return false;
  }

  // The mini stream lives in the root entry's chain; the mini FAT in its own.
  if (firstMiniFat != kEndOfChain && firstMiniFat != kNoStream) {
    const auto miniFatChain = Chain(fat_, firstMiniFat, why);
    std::vector<std::uint8_t> raw;
    if (!miniFatChain || !ReadSectors(*miniFatChain, raw, why)) {
      why = "mini FAT: " + why;
      return false;
    }
    // Whole 4-byte words only; a trailing partial word is dropped.
    for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) miniFat_.push_back(*U32le(raw, i));
    const Entry& root = entries_[0];
    // Checked first, so the size_t narrowing in the trim below loses nothing.
    if (root.size > data_.size()) {
      why = "mini stream size beyond the file";
      return false;
    }
    const auto miniChain = Chain(fat_, root.start, why);
    if (!miniChain || !ReadSectors(*miniChain, miniStream_, why)) {
      why = "mini stream: " + why;
      return false;
    }
    // The chain covers whole sectors; the root's size trims the tail, and a shorter result keeps
    // all that was read.
    miniStream_.resize(std::min<std::size_t>(miniStream_.size(), root.size));
  }
  return true;
}

// Gives the sectors in chain order from start; reaching maxLength stops early without error. A
// start of end-of-chain yields an empty chain, while free or special values, a sector beyond the
// table, or a repeat fail.
std::optional<std::vector<std::uint32_t>> CompoundFile::Chain(const std::vector<std::uint32_t>& fat,
                                                              std::uint32_t start, std::string& why,
                                                              std::size_t maxLength) const {
  std::vector<std::uint32_t> chain;
  std::vector<bool> seen(fat.size(), false);
  std::uint32_t sid = start;
  while (sid != kEndOfChain && chain.size() < maxLength) {
    if (sid > kMaxRegular || sid >= fat.size()) {
      why = "chain points past the allocation table";
      return std::nullopt;
    }
    if (seen[sid]) {
      why = "chain loops";
      return std::nullopt;
    }
    seen[sid] = true;
    chain.push_back(sid);
    sid = fat[sid];
  }
  return chain;
}

// Replaces out with the bytes of the chain's sectors, concatenated in chain order.
bool CompoundFile::ReadSectors(const std::vector<std::uint32_t>& chain,
                               std::vector<std::uint8_t>& out, std::string& why) const {
  const std::size_t sectorSize = std::size_t{1} << sectorShift_;
  out.clear();
  ReserveLarge(out, chain.size() * sectorSize);
  for (std::uint32_t sid : chain) {
    const std::size_t base = (std::size_t{sid} + 1) << sectorShift_;
    if (base >= data_.size()) {
      why = "sector past the end of the file";
      return false;
    }
    // A short final sector is taken as far as the file goes.
    const std::size_t n = std::min(sectorSize, data_.size() - base);
    out.insert(out.end(), data_.begin() + static_cast<std::ptrdiff_t>(base),
               data_.begin() + static_cast<std::ptrdiff_t>(base + n));
  }
  return true;
}

// The stack pops the right link before the left, so an entry comes first, then its right subtree,
// then its left; out-of-range links such as the no-stream value and repeats are skipped.
std::vector<std::uint32_t> CompoundFile::RootChildren() const {
  // In-order walk of the root's sibling tree, each entry visited at most once.
  std::vector<std::uint32_t> found;
  std::vector<bool> seen(entries_.size(), false);
  std::vector<std::uint32_t> stack{entries_[0].child};
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    if (id >= entries_.size() || seen[id]) continue;
    seen[id] = true;
    found.push_back(id);
    stack.push_back(entries_[id].left);
    stack.push_back(entries_[id].right);
  }
  return found;
}

// Only streams (type 2) directly under the root; storages are left out.
std::vector<std::u16string> CompoundFile::RootStreamNames() const {
  std::vector<std::u16string> names;
  for (std::uint32_t id : RootChildren()) {
    if (entries_[id].type == 2) names.push_back(entries_[id].name);
  }
  return names;
}

std::optional<std::vector<std::uint8_t>> CompoundFile::ReadEntry(const Entry& e, std::string& why,
                                                                 std::size_t maxBytes) const {
  // Checked first, so the cast to size_t below cannot cut the size.
  if (e.size > data_.size()) {
    why = "stream size beyond the file";
    return std::nullopt;
  }
  const std::size_t size = std::min(static_cast<std::size_t>(e.size), maxBytes);
  std::vector<std::uint8_t> out;
  // The recorded size, not the capped one, decides: a stream under the header's cutoff lives in
  // mini sectors indexed into the copied miniStream_.
  if (e.size < miniCutoff_) {
    // Follows only the mini sectors the wanted bytes need, plus one: size 100 gives (100 >> 6) + 1
    // = 2 sectors, 128 bytes.
    const auto chain = Chain(miniFat_, e.start, why, (size >> miniShift_) + 1);
    if (!chain) return std::nullopt;
    const std::size_t miniSize = std::size_t{1} << miniShift_;
    for (std::uint32_t sid : *chain) {
      if (out.size() >= size) break;
      const std::size_t base = std::size_t{sid} * miniSize;
      if (base >= miniStream_.size()) {
        why = "mini sector past the mini stream";
        return std::nullopt;
      }
      const std::size_t n = std::min(miniSize, miniStream_.size() - base);
      out.insert(out.end(), miniStream_.begin() + static_cast<std::ptrdiff_t>(base),
                 miniStream_.begin() + static_cast<std::ptrdiff_t>(base + n));
    }
  } else {
    const auto chain = Chain(fat_, e.start, why, (size >> sectorShift_) + 1);
    if (!chain || !ReadSectors(*chain, out, why)) return std::nullopt;
  }
  // A chain that ends before the wanted bytes fails; surplus bytes from the last sector are
  // trimmed.
  if (out.size() < size) {
    why = "stream shorter than its recorded size";
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<ByteSpan> CompoundFile::StreamInPlace(std::u16string_view name) const {
  for (std::uint32_t id : RootChildren()) {
    const Entry& e = entries_[id];
    if (e.type != 2 || !NamesEqual(e.name, name)) continue;
    // Small streams live in the copied mini stream, so they are never seen in place.
    if (e.size < miniCutoff_ || e.size > data_.size()) return std::nullopt;
    // The chain is followed only while each sector is the one after the
    // last: a scattered stream is told at its first jump.
    const std::size_t size = static_cast<std::size_t>(e.size);
    // Rounds up to whole sectors: size 1024 with shift 9 gives (1023 >> 9) + 1 = 2.
    const std::size_t sectors = ((size - 1) >> sectorShift_) + 1;
    std::uint32_t sid = e.start;
    if (sid > kMaxRegular || sid >= fat_.size()) return std::nullopt;
    for (std::size_t k = 1; k < sectors; ++k) {
      // Each sector's FAT entry must name the very next sector; the last sector's own entry is not
      // checked.
      if (fat_[sid] != sid + 1 || sid + 1 >= fat_.size()) return std::nullopt;
      ++sid;
    }
    const std::size_t base = (std::size_t{e.start} + 1) << sectorShift_;
    // Written as a remaining-space test, so base + size is never computed.
    if (base > data_.size() || data_.size() - base < size) return std::nullopt;
    return data_.subspan(base, size);
  }
  return std::nullopt;
}

// The first matching stream in walk order is read; when none matches, why gets "no such stream".
std::optional<std::vector<std::uint8_t>> CompoundFile::ReadStream(std::u16string_view name, std::string* why,
                                                                  std::size_t maxBytes) const {
  std::string reason = "no such stream";
  for (std::uint32_t id : RootChildren()) {
    const Entry& e = entries_[id];
    if (e.type == 2 && NamesEqual(e.name, name)) {
      auto bytes = ReadEntry(e, reason, maxBytes);
      if (!bytes && why) *why = reason;
      return bytes;
    }
  }
  if (why) *why = reason;
  return std::nullopt;
}

// Types 1 and 5, storage and root, are the only entries that have children.
std::vector<std::uint32_t> CompoundFile::Children(std::uint32_t storage) const {
  std::vector<std::uint32_t> found;
  if (storage >= entries_.size() || (entries_[storage].type != 1 && entries_[storage].type != 5)) return found;
  // In-order walk of the storage's sibling tree, each entry visited at most
  // once whatever its links say.
  std::vector<bool> seen(entries_.size(), false);
  // Marking the storage itself stops a sibling link that points back at it.
  seen[storage] = true;
  std::vector<std::uint32_t> stack;
  std::uint32_t id = entries_[storage].child;
  // In-order walk: go left while entries are unseen and in range, take the top of the stack, then
  // continue from its right link; an out-of-range link ends that branch.
  while (!stack.empty() || (id < entries_.size() && !seen[id])) {
    while (id < entries_.size() && !seen[id]) {
      seen[id] = true;
      stack.push_back(id);
      id = entries_[id].left;
    }
    if (stack.empty()) break;
    const std::uint32_t at = stack.back();
    stack.pop_back();
    found.push_back(at);
    id = entries_[at].right;
  }
  return found;
}

// The first match in in-order position wins; names that fold to the same text are not told apart.
std::optional<std::uint32_t> CompoundFile::FindChild(std::uint32_t storage, std::u16string_view name) const {
  for (const std::uint32_t id : Children(storage)) {
    if (NamesEqual(entries_[id].name, name)) return id;
  }
  return std::nullopt;
}

// Reads the whole stream with no byte limit; an entry that is not a stream reports "no such
// stream".
std::optional<std::vector<std::uint8_t>> CompoundFile::ReadStreamAt(std::uint32_t id, std::string* why) const {
  std::string reason = "no such stream";
  if (id < entries_.size() && entries_[id].type == 2) {
    auto bytes = ReadEntry(entries_[id], reason);
    if (bytes) return bytes;
  }
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace platform
