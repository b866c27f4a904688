// Builds Matsu documents for tests: one of the three headers, then cells of a
// character byte and a kind byte.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport::matsu {

using Bytes = std::vector<std::uint8_t>;

enum class Variant : std::uint16_t { k4D00 = 0x4D00, k4D01 = 0x4D01, k4D1A = 0x4D1A };

struct Cell {
  std::uint8_t c;
  std::uint8_t kind;
};

inline constexpr std::uint8_t kLineEnd = 0x80;
inline constexpr std::uint8_t kTab = 0x82;
inline constexpr std::uint8_t kEnd = 0x84;
inline constexpr std::uint8_t kSkip = 0xFE;

// The header for the variant with line width and tab width; for 4D00,
// `startField` is written at 0x44 (0 leaves it empty).
Bytes Header(Variant variant, std::uint16_t lineWidth, std::uint16_t tabWidth, std::uint16_t startField = 0);
std::size_t TextStart(Variant variant, std::uint16_t startField = 0);
// Shift_JIS text as cells: pairs as JIS cells, "\n" as a line end, "\t" as a
// tab, other bytes as single-byte cells.
std::vector<Cell> SjisToCells(std::string_view sjis);
Bytes Document(Variant variant, std::uint16_t lineWidth, std::uint16_t tabWidth, const std::vector<Cell>& cells,
               std::uint16_t startField = 0);

}  // namespace testsupport::matsu
