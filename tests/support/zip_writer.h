// Builds small zip archives for tests, sound or broken on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ZipMember {
  ZipMember(std::string name, std::string content, bool deflate = true)
      : name(std::move(name)), content(std::move(content)), deflate(deflate) {}

  std::string name;
  std::string content;
  bool deflate = true;
  // Overrides of what the central directory states, for broken archives.
  std::optional<std::uint32_t> statedSize;
  std::optional<std::uint32_t> statedCrc;
  std::uint16_t flags = 0;
};

struct ZipLayout {
  static ZipLayout Overlapping(std::size_t at) {
    ZipLayout layout;
    layout.overlapAt = at;
    return layout;
  }
  static ZipLayout Claiming(std::uint16_t entries) {
    ZipLayout layout;
    layout.statedEntries = entries;
    return layout;
  }

  // Entries with this index point their header at the previous entry's.
  std::optional<std::size_t> overlapAt;
  // Count written in the end record instead of the real one.
  std::optional<std::uint16_t> statedEntries;
};

std::string BuildZip(const std::vector<ZipMember>& members, const ZipLayout& layout = {});

}  // namespace testsupport
