#include "converter/readers/ichitaro/ruled_lines.h"

#include <array>

namespace scrivo::ichitaro {
namespace {

struct RuledLine {
  std::uint8_t code;  // 0x21..0x2F
  std::uint16_t sjis;
};

// Each code also stands with 0x60 added (0x21 and 0x81 are the same line).
constexpr std::array<RuledLine, 15> kRuledLines = {{
    {0x21, 0x84A0}, {0x22, 0x84A0}, {0x23, 0x84A0},  // vertical
    {0x24, 0x849F}, {0x28, 0x849F}, {0x2C, 0x849F},  // horizontal
    {0x25, 0x84A1}, {0x26, 0x84A4}, {0x27, 0x84A5}, {0x29, 0x84A2}, {0x2A, 0x84A3},
    {0x2B, 0x84A7}, {0x2D, 0x84A6}, {0x2E, 0x84A8}, {0x2F, 0x84A9},
}};

constexpr std::uint16_t kMiddleDot = 0x8145;

// Every byte's character, so a ruled line costs one look-up.
constexpr std::array<std::uint16_t, 256> MakeRuledLineTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    const unsigned base = code >= 0x81 && code <= 0x8F ? code - 0x60 : code;
    table[code] = kMiddleDot;
    for (const RuledLine& line : kRuledLines) {
      if (line.code == base) table[code] = line.sjis;
    }
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kRuledLineTable = MakeRuledLineTable();

}  // namespace

std::uint16_t RuledLineChar(std::uint8_t code) { return kRuledLineTable[code]; }

}  // namespace scrivo::ichitaro
