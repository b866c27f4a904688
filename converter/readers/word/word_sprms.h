// The property modifiers (sprms) of Word 97 and later: a two-byte code whose
// top three bits tell the size of the operand that follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scrivo::word {

// The bytes of the operand of `sprm`, which starts at `at` in `prls`, or
// nullopt when its size cannot be told (a count past the data).
std::optional<std::size_t> SprmOperandBytes(std::uint16_t sprm, std::span<const std::uint8_t> prls,
                                            std::size_t at);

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
