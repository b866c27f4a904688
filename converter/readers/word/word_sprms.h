// The property modifiers (sprms) of Word 97 and later: a two-byte code whose
// top three bits tell the size of the operand that follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scrivo::word {

// The bytes of the operand of `sprm`, which starts at `at` in `prls`, or
// nullopt when its size cannot be told (a count past the data). Inline: it
// runs for every sprm of every property page.
inline std::optional<std::size_t> SprmOperandBytes(std::uint16_t sprm, std::span<const std::uint8_t> prls,
                                                   std::size_t at) {
  constexpr std::uint16_t kSprmTableDefinition = 0xD608;
  constexpr std::uint16_t kSprmOldTableDefinition = 0xD606;
  constexpr std::uint16_t kSprmChangeTabs = 0xC615;
  switch (sprm >> 13) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 4:
    case 5:
      return 2;
    case 3:
      return 4;
    case 7:
      return 3;
    default:
      break;
  }
  if (sprm == kSprmTableDefinition || sprm == kSprmOldTableDefinition) {
    if (at + 2 > prls.size()) return std::nullopt;
    const std::size_t cb = prls[at] | (prls[at + 1] << 8);
    if (cb == 0) return std::nullopt;
    return std::size_t{2} + cb - 1;
  }
  if (at >= prls.size()) return std::nullopt;
  const std::uint8_t cb = prls[at];
  if (sprm == kSprmChangeTabs && cb == 255) return std::nullopt;
  return std::size_t{1} + cb;
}

// Calls visit(sprm, operand) for each sprm of `prls` (operands cut to the
// data), stopping at the first whose size cannot be told.
template <typename Visit>
void ForEachSprm(std::span<const std::uint8_t> prls, Visit&& visit) {
  std::size_t at = 0;
  while (at + 2 <= prls.size()) {
    const auto sprm = static_cast<std::uint16_t>(prls[at] | (prls[at + 1] << 8));
    at += 2;
    const auto size = SprmOperandBytes(sprm, prls, at);
    if (!size) return;
    const std::size_t take = *size < prls.size() - at ? *size : prls.size() - at;
    visit(sprm, prls.subspan(at, take));
    at += take;
  }
}

}  // namespace scrivo::word
