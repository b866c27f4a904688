/*
 * Turns a CompoundNode tree into a version 3 Compound File Binary image, and copies a storage of
 * an opened compound file back into such a tree. Layout flattens the tree into directory entries
 * and links each sibling group as a balanced binary tree. Write then packs small streams into the
 * mini stream, sizes the FAT and DIFAT until the counts stop changing, and assigns sector ids in a
 * fixed order. It then fills a zeroed buffer. Copy walks the source directory recursively, sharing
 * one byte budget and a path of open storages across the whole walk.
 */
#include "platform/cfb/compound_file_writer.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniSector = 64;
// A stream of 4096 bytes or more gets its own chain of 512-byte sectors; anything shorter goes in
// the mini stream.
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// The header itself lists the first 109 FAT sectors; any more are listed in DIFAT sectors.
constexpr std::size_t kHeaderDifat = 109;
// 128 four-byte sector ids fit in one sector.
constexpr std::size_t kPerSector = kSector / 4;

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Only ASCII letters are folded; every other unit compares by its raw value.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

// The order the format keeps siblings in: shorter names first, then by the
// upper-cased units.
bool NameBefore(const std::u16string& a, const std::u16string& b) {
  // A 3-unit name precedes any 4-unit one; "abc" and "ABC" compare equal, so neither comes before
  // the other.
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return Upper(a[i]) < Upper(b[i]);
  }
  return false;
}

// Its index in entries_ is its directory id, and left, right and child hold ids in that same
// numbering.
struct DirEntry {
  const CompoundNode* node;
  std::uint8_t type;
  std::uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
  // A mini sector index for small streams, a regular sector id for large ones, and kEndOfChain for
  // empty streams and storages.
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

class Layout {
 public:
  // The root always gets id 0; AddChildren appends every descendant before Write runs.
  explicit Layout(const CompoundNode& root) {
    entries_.push_back({&root, 5});
    AddChildren(0);
  }

  std::vector<std::uint8_t> Write() {
    // Mini stream: small streams, 64 bytes per mini sector.
    std::vector<std::uint8_t> mini;
    std::vector<std::uint32_t> miniFat;
    std::vector<DirEntry*> large;
    for (DirEntry& e : entries_) {
      if (e.type != 2) continue;
      e.size = e.node->data.size();
      // An empty stream keeps start kEndOfChain and size 0 and takes no sectors.
      if (e.size == 0) continue;
      if (e.size >= kMiniCutoff) {
        large.push_back(&e);
        continue;
      }
      const std::size_t first = mini.size() / kMiniSector;
      const std::size_t count = (e.size + kMiniSector - 1) / kMiniSector;
      e.start = static_cast<std::uint32_t>(first);
      mini.insert(mini.end(), e.node->data.begin(), e.node->data.end());
      // A 100-byte stream takes two mini sectors: its bytes are copied, then zeros pad the mini
      // stream to 128 so the next stream starts on a mini-sector boundary.
      mini.resize((first + count) * kMiniSector, 0);
      for (std::size_t k = 0; k < count; ++k) {
        // Each stream's mini sectors are consecutive, so entry first+k points to first+k+1 and the
        // last one ends the chain.
        miniFat.push_back(k + 1 < count ? static_cast<std::uint32_t>(first + k + 1) : kEndOfChain);
      }
    }
    auto sectorsFor = [](std::size_t bytes) { return (bytes + kSector - 1) / kSector; };
    // Four 128-byte entries per sector; the root guarantees at least one sector.
    const std::size_t dirSectors = sectorsFor(entries_.size() * 128);
    const std::size_t miniFatSectors = sectorsFor(miniFat.size() * 4);
    const std::size_t miniSectors = sectorsFor(mini.size());
    std::size_t dataSectors = dirSectors + miniFatSectors + miniSectors;
    for (const DirEntry* e : large) dataSectors += sectorsFor(e->size);
    // The FAT covers itself and the DIFAT sectors that list it.
    std::size_t fatSectors = 0, difatSectors = 0;
    // More FAT and DIFAT sectors can need more FAT space themselves, so the counts repeat until
    // stable. With 10 data sectors, 10 needs 1 FAT sector and 11 still needs 1, so the loop stops.
    for (;;) {
      const std::size_t total = dataSectors + fatSectors + difatSectors;
      const std::size_t fat = (total + kPerSector - 1) / kPerSector;
      // Each DIFAT sector lists 127 FAT sectors and uses its last slot as a link: 110 FAT sectors
      // need one DIFAT sector, 237 need two.
      const std::size_t difat = fat > kHeaderDifat ? (fat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
      if (fat == fatSectors && difat == difatSectors) break;
      fatSectors = fat;
      difatSectors = difat;
    }
    const std::size_t totalSectors = dataSectors + fatSectors + difatSectors;
    std::vector<std::uint32_t> fat(fatSectors * kPerSector, kFree);
    std::size_t next = 0;
    // Hands out count consecutive sectors from next, each linked to the following one. The call
    // order below fixes the layout: DIFAT, FAT, directory, mini FAT, mini stream, then large
    // streams.
    auto chain = [&](std::size_t count) {
      const std::size_t first = next;
      for (std::size_t k = 0; k < count; ++k) fat[first + k] = k + 1 < count ? static_cast<std::uint32_t>(first + k + 1) : kEndOfChain;
      next += count;
      return static_cast<std::uint32_t>(first);
    };
    const std::size_t firstDifat = next;
    for (std::size_t k = 0; k < difatSectors; ++k) fat[next++] = kDifatSector;
    const std::size_t firstFat = next;
    for (std::size_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSector;
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t miniFatStart = miniFatSectors ? chain(miniFatSectors) : kEndOfChain;
    const std::uint32_t miniStart = miniSectors ? chain(miniSectors) : kEndOfChain;
    // The root entry records where the mini stream starts and its size in bytes.
    entries_[0].start = miniStart;
    entries_[0].size = mini.size();
    for (DirEntry* e : large) e->start = chain(sectorsFor(e->size));

    // The extra sector is the 512-byte header, which is why sectorAt adds 1 to a sector id; fields
    // never written stay zero.
    std::vector<std::uint8_t> out((totalSectors + 1) * kSector, 0);
    static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
    PutU16(out, 0x18, 0x3E);
    PutU16(out, 0x1A, 3);
    PutU16(out, 0x1C, 0xFFFE);
    // Sector shifts: 2^9 is kSector and 2^6 is kMiniSector.
    PutU16(out, 0x1E, 9);
    PutU16(out, 0x20, 6);
    PutU32(out, 0x2C, static_cast<std::uint32_t>(fatSectors));
    PutU32(out, 0x30, dirStart);
    PutU32(out, 0x38, kMiniCutoff);
    PutU32(out, 0x3C, miniFatStart);
    PutU32(out, 0x40, static_cast<std::uint32_t>(miniFatSectors));
    PutU32(out, 0x44, difatSectors ? static_cast<std::uint32_t>(firstDifat) : kEndOfChain);
    PutU32(out, 0x48, static_cast<std::uint32_t>(difatSectors));
    auto sectorAt = [](std::size_t sid) { return (sid + 1) * kSector; };
    for (std::size_t k = 0; k < kHeaderDifat; ++k) {
      PutU32(out, 0x4C + 4 * k, k < fatSectors ? static_cast<std::uint32_t>(firstFat + k) : kFree);
    }
    for (std::size_t d = 0; d < difatSectors; ++d) {
      const std::size_t base = sectorAt(firstDifat + d);
      for (std::size_t k = 0; k < kPerSector - 1; ++k) {
        // Slot k of DIFAT sector d lists FAT sector 109 + 127·d + k.
        const std::size_t index = kHeaderDifat + d * (kPerSector - 1) + k;
        PutU32(out, base + 4 * k, index < fatSectors ? static_cast<std::uint32_t>(firstFat + index) : kFree);
      }
      PutU32(out, base + 4 * (kPerSector - 1),
             d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
    }
    for (std::size_t k = 0; k < fat.size(); ++k) PutU32(out, sectorAt(firstFat) + 4 * k, fat[k]);
    // Directory sectors follow one another, and so do those of every chain.
    for (std::size_t i = 0; i < entries_.size(); ++i) WriteEntry(out, sectorAt(dirStart) + 128 * i, entries_[i]);
    // The rest of the last directory sector holds empty entries: type 0 from the zeroed buffer,
    // with their links set to kNoEntry.
    for (std::size_t i = entries_.size(); i < dirSectors * (kSector / 128); ++i) {
      const std::size_t at = sectorAt(dirStart) + 128 * i;
      PutU32(out, at + 0x44, kNoEntry);
      PutU32(out, at + 0x48, kNoEntry);
      PutU32(out, at + 0x4C, kNoEntry);
    }
    for (std::size_t k = 0; k < miniFat.size(); ++k) PutU32(out, sectorAt(miniFatStart) + 4 * k, miniFat[k]);
    for (std::size_t k = miniFat.size(); k < miniFatSectors * kPerSector; ++k) {
      PutU32(out, sectorAt(miniFatStart) + 4 * k, kFree);
    }
    if (!mini.empty()) std::copy(mini.begin(), mini.end(), out.begin() + static_cast<std::ptrdiff_t>(sectorAt(miniStart)));
    for (const DirEntry* e : large) {
      std::copy(e->node->data.begin(), e->node->data.end(), out.begin() + static_cast<std::ptrdiff_t>(sectorAt(e->start)));
    }
    return out;
  }

 private:
  // Siblings are appended before any recursion, so they get consecutive ids and each storage's
  // subtree follows after its whole sibling group.
  void AddChildren(std::uint32_t parent) {
    const CompoundNode& node = *entries_[parent].node;
    if (node.children.empty()) return;
    std::vector<const CompoundNode*> sorted;
    for (const CompoundNode& child : node.children) sorted.push_back(&child);
    // Stable, so children whose names compare equal keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CompoundNode* a, const CompoundNode* b) { return NameBefore(a->name, b->name); });
    std::vector<std::uint32_t> ids;
    for (const CompoundNode* child : sorted) {
      ids.push_back(static_cast<std::uint32_t>(entries_.size()));
      entries_.push_back({child, static_cast<std::uint8_t>(child->storage ? 1 : 2)});
    }
    entries_[parent].child = Balance(ids, 0, ids.size());
    for (const std::uint32_t id : ids) {
      if (entries_[id].type == 1) AddChildren(id);
    }
  }

  // A balanced tree over the sorted siblings [from, to); returns its top.
  std::uint32_t Balance(const std::vector<std::uint32_t>& ids, std::size_t from, std::size_t to) {
    if (from >= to) return kNoEntry;
    // Sorted ids a, b, c, d make c the top, b its left with a below b, and d its right.
    const std::size_t middle = from + (to - from) / 2;
    entries_[ids[middle]].left = Balance(ids, from, middle);
    entries_[ids[middle]].right = Balance(ids, middle + 1, to);
    return ids[middle];
  }

  static void WriteEntry(std::vector<std::uint8_t>& out, std::size_t at, const DirEntry& e) {
    // At most 31 units leaves room for the zero terminator, already in the zeroed buffer, in the
    // 64-byte name field.
    const std::u16string name = e.type == 5 ? std::u16string(u"Root Entry") : e.node->name.substr(0, 31);
    for (std::size_t i = 0; i < name.size(); ++i) PutU16(out, at + 2 * i, name[i]);
    // The length is in bytes and includes the terminator, so a 5-unit name gives 12.
    PutU16(out, at + 0x40, static_cast<std::uint16_t>((name.size() + 1) * 2));
    out[at + 0x42] = e.type;
    out[at + 0x43] = 1;  // black
    PutU32(out, at + 0x44, e.left);
    PutU32(out, at + 0x48, e.right);
    PutU32(out, at + 0x4C, e.child);
    if (e.type != 2) std::copy(e.node->clsid.begin(), e.node->clsid.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 0x50));
    PutU32(out, at + 0x74, e.start);
    PutU32(out, at + 0x78, static_cast<std::uint32_t>(e.size));
  }

  std::vector<DirEntry> entries_;
};

// left is the byte budget of the whole walk, depth the levels still allowed, and path the storage
// ids from the top down to storage. On failure why holds the reason and node keeps what was copied
// so far.
bool Copy(const CompoundFile& file, std::uint32_t storage, CompoundNode& node, std::uint64_t& left, int depth,
          std::vector<std::uint32_t>& path, std::string& why) {
  if (depth <= 0) {
    why = "storages nested too deep";
    return false;
  }
  for (const std::uint32_t id : file.Children(storage)) {
    const CompoundFile::Entry& entry = file.EntryAt(id);
    CompoundNode child;
    child.name = entry.name;
    if (entry.type == 1) {
      // A storage whose entries lead back to itself: the directory loops.
      if (std::find(path.begin(), path.end(), id) != path.end()) {
        why = "storages loop";
        return false;
      }
      child.storage = true;
      child.clsid = entry.clsid;
      path.push_back(id);
      const bool copied = Copy(file, id, child, left, depth - 1, path, why);
      path.pop_back();
      if (!copied) return false;
    } else if (entry.type == 2) {
      // The declared size is checked before reading; the budget then drops by the bytes actually
      // read.
      if (entry.size > left) {
        why = "storage larger than allowed";
        return false;
      }
      auto bytes = file.ReadStreamAt(id, &why);
      if (!bytes) return false;
      left -= bytes->size();
      child.data = std::move(*bytes);
    } else {
      continue;
    }
    node.children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> WriteCompoundFile(const CompoundNode& root) { return Layout(root).Write(); }

std::optional<CompoundNode> CopyStorage(const CompoundFile& file, std::uint32_t storage, std::uint64_t maxBytes,
                                        std::string* why, int maxDepth) {
  CompoundNode root;
  root.storage = true;
  std::string reason;
  // The top storage starts on the path, so a child leading back to it counts as a loop.
  std::vector<std::uint32_t> path{storage};
  if (storage < file.EntryCount()) root.clsid = file.EntryAt(storage).clsid;
  // An id outside the directory leaves reason empty, which is reported as "no such storage".
  if (storage >= file.EntryCount() || !Copy(file, storage, root, maxBytes, maxDepth, path, reason)) {
    if (why) *why = reason.empty() ? "no such storage" : reason;
    return std::nullopt;
  }
  return root;
}

}  // namespace platform
