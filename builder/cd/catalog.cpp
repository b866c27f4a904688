/*
 * Turns the page's per-group choices into the CD catalog. RecountGroups takes each checked,
 * compiled group and fills that group's own 40-byte slot with its running ordinal, its display
 * name and its directory name, summing books and sizes as it goes. CatalogBytes then packs the
 * filled slots behind the header in group order, and WriteCatalogFile stores the result. Display
 * names are measured and cut in CP932 characters, so no two-byte character is split.
 */
#include "builder/cd/catalog.h"

#include <algorithm>

#include "platform/cp932/cp932.h"
#include "platform/files/safe_files.h"

namespace libravo::cd {

// A lead byte that ends the text has no trail byte and counts as one character by itself.
std::size_t Cp932Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const bool pair = platform::cp932::IsLeadByte(static_cast<std::uint8_t>(text[i])) &&
                      i + 1 < text.size();
    i += pair ? 2 : 1;
  }
  return count;
}

namespace {

// At most `limit` bytes, backing off one byte rather than keeping half of a
// two-byte character.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const bool pair = platform::cp932::IsLeadByte(static_cast<std::uint8_t>(text[end])) &&
                      end + 1 < text.size();
    const std::size_t next = end + (pair ? 2 : 1);
    // Example with limit 30: 29 single bytes and then a two-byte character give next = 31, so the
    // cut stays at 29 bytes.
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

std::string DisplayName(std::string_view typed, int groupNumber) {
  // Typed "AB" for group 3 is 2 characters and becomes "Group 3"; a longer name is only cut, never
  // padded.
  if (Cp932Length(typed) > 2) return std::string(CutAtCharacter(typed, kDisplayNameLength));
  return "Group " + std::to_string(groupNumber);
}

Selection RecountGroups(std::span<const GroupChoice, kGroupCount> groups) {
  Selection result;
  for (int n = 1; n <= kGroupCount; ++n) {
    const GroupChoice& group = groups[static_cast<std::size_t>(n - 1)];
    if (!group.checked || !group.compiled) continue;
    ++result.selectedCount;
    result.selectedBooks += group.bookCount;
    result.selectedSize += group.size;

    CatalogEntry& entry = result.catalog[static_cast<std::size_t>(n - 1)];
    // The first byte is the group's ordinal among the included groups, never 0 for an included
    // one: with groups 2 and 5 checked and compiled, entry 1 gets 1 and entry 4 gets 2. Byte 1
    // stays zero.
    entry[0] = static_cast<std::uint8_t>(result.selectedCount & 0xFF);
    const std::string name = DisplayName(group.name, n);
    std::copy(name.begin(), name.end(), entry.begin() + 2);
    // A 30-byte name loses its would-be terminator to the directory name.
    const std::string dir = "GROUP" + std::to_string(n);
    std::copy(dir.begin(), dir.end(), entry.begin() + 32);
    entry[32 + dir.size()] = 0;
  }
  return result;
}

std::array<std::uint8_t, kCatalogFileSize> CatalogBytes(const Selection& selection) {
  std::array<std::uint8_t, kCatalogFileSize> bytes{};
  bytes[1] = static_cast<std::uint8_t>(selection.selectedCount);
  std::size_t at = kCatalogHeaderSize;
  for (int i = 0; i < kGroupCount; ++i) {
    const CatalogEntry& entry = selection.catalog[static_cast<std::size_t>(i)];
    // A zero first byte marks a group left out, and the ninth, padding entry is never visited;
    // with groups 2 and 5 included, their entries land at offsets 16 and 56.
    if (entry[0] == 0) continue;
    std::copy(entry.begin(), entry.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += kCatalogEntrySize;
  }
  // The rest stays zero: copies of the padding entry.
  return bytes;
}

bool WriteCatalogFile(const std::filesystem::path& path,
                      const std::array<std::uint8_t, kCatalogFileSize>& bytes) {
  // Replaced, never written through: a link planted as CATALOG stays as it points.
  return platform::ReplaceFileContents(
      path.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WriteCatalogFile(const std::string& base, std::string_view relative,
                      const std::array<std::uint8_t, kCatalogFileSize>& bytes) {
  return platform::ReplaceFileBelow(
      base, relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace libravo::cd
