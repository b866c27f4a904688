// Writes Compound File Binary images (version 3: 512-byte sectors, streams
// below 4096 bytes in the mini stream), so that a storage found inside one
// document (an embedded workbook, an attached Outlook message) becomes a
// document of its own for the reader of its kind.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cfb/compound_file.h"

namespace platform {

struct CompoundNode {
  std::u16string name;  // at most 31 UTF-16 units; the root's is ignored
  bool storage = false;
  std::vector<std::uint8_t> data;       // a stream's bytes
  std::vector<CompoundNode> children;   // a storage's streams and storages
  std::array<std::uint8_t, 16> clsid{};  // a storage's class
};

std::vector<std::uint8_t> WriteCompoundFile(const CompoundNode& root);

// A storage of `file` and everything below it, as a tree to write. nullopt
// (and the reason in `why`) when its streams together pass `maxBytes`, it
// nests deeper than `maxDepth`, or a stream cannot be read.
std::optional<CompoundNode> CopyStorage(const CompoundFile& file, std::uint32_t storage, std::uint64_t maxBytes,
                                        std::string* why = nullptr, int maxDepth = 32);

}  // namespace platform
