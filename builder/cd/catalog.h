// The CD's catalog: one 40-byte entry per group that goes on the disc, behind a
// 16-byte header, always 336 bytes on disk. Built from the page's per-group
// state by RecountGroups; written by WriteCatalogFile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace libravo::cd {

inline constexpr int kGroupCount = 8;
inline constexpr std::size_t kCatalogHeaderSize = 16;
inline constexpr std::size_t kCatalogEntrySize = 40;
inline constexpr std::size_t kCatalogFileSize =
    kCatalogHeaderSize + kGroupCount * kCatalogEntrySize;  // 336
// Bytes 2..31 of an entry; a name this long has no terminator of its own.
inline constexpr std::size_t kDisplayNameLength = 30;

using CatalogEntry = std::array<std::uint8_t, kCatalogEntrySize>;

// What the page knows of one group when it recounts. The name is the name
// box's text in the encoding of the file it goes to: CP932 for the catalog,
// UTF-8 for the book list (whose group lists hold the books' file names).
struct GroupChoice {
  bool checked = false;
  bool compiled = false;
  int bookCount = 0;
  std::uint64_t size = 0;
  std::string name;
};

struct Selection {
  // Entry n-1 belongs to group n; the ninth is the all-zero padding entry.
  std::array<CatalogEntry, kGroupCount + 1> catalog{};
  int selectedCount = 0;
  int selectedBooks = 0;
  std::uint64_t selectedSize = 0;
};

// Number of CP932 characters in text (a lead byte and its trail count once).
std::size_t Cp932Length(std::string_view text);
// The typed name when it is longer than 2 characters, else "Group <n>";
// cut to 30 bytes without splitting a two-byte character.
std::string DisplayName(std::string_view typed, int groupNumber);

// A group is included when its box is checked and it is compiled.
Selection RecountGroups(std::span<const GroupChoice, kGroupCount> groups);

// Header with the count, the included entries in group order, zero padding.
std::array<std::uint8_t, kCatalogFileSize> CatalogBytes(const Selection& selection);

// Writes the bytes through a new file renamed over `path`; false when it cannot
// be written completely (the old file is then as it was).
bool WriteCatalogFile(const std::filesystem::path& path,
                      const std::array<std::uint8_t, kCatalogFileSize>& bytes);
// The same for `relative` below the folder `base`, whose parts are never
// followed through a link (false then).
bool WriteCatalogFile(const std::string& base, std::string_view relative,
                      const std::array<std::uint8_t, kCatalogFileSize>& bytes);

}  // namespace libravo::cd
