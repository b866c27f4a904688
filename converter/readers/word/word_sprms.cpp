/*
 * Tells how many operand bytes follow a Word 97 sprm code: a fixed size from the code's top three
 * bits, or else a count read from the data at `at`.
 */
#include "converter/readers/word/word_sprms.h"

#include "platform/bytes/byte_reader.h"

namespace scrivo::word {
namespace {

constexpr std::uint16_t kSprmTableDefinition = 0xD608;
constexpr std::uint16_t kSprmOldTableDefinition = 0xD606;
constexpr std::uint16_t kSprmChangeTabs = 0xC615;

}  // namespace

std::optional<std::size_t> SprmOperandBytes(std::uint16_t sprm, std::span<const std::uint8_t> prls,
                                            std::size_t at) {
  // Size code 6 has no fixed size and falls through to the counted forms below; for example 0xC615
  // >> 13 is 6.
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
    const auto cb = platform::U16le(prls, at);
    if (!cb || *cb == 0) return std::nullopt;
    // The two count bytes, then one byte fewer than the count: a count of 10 gives 2 + 9 = 11
    // bytes.
    return std::size_t{2} + *cb - 1;
  }
  if (at >= prls.size()) return std::nullopt;
  const std::uint8_t cb = prls[at];
  if (sprm == kSprmChangeTabs && cb == 255) return std::nullopt;
  return std::size_t{1} + cb;
}

}  // namespace scrivo::word
