// Where the two-byte characters of a 16-byte block of Shift_JIS text lie,
// for decoders that copy plain text a block at a time: a lead byte takes the
// byte after it whatever that is, so which bytes are seconds of a pair
// follows from the lead bytes alone, counted from a character boundary.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::cp932 {

namespace detail {

// For 8 bytes with lead-byte bits `leads` (byte 0 in bit 0), and whether
// byte 0 is the second of a pair begun before them: the second-byte bits,
// with bit 8 set when byte 7 leads a pair that ends after them.
constexpr std::array<std::uint16_t, 512> MakeSecondBytes() {
  std::array<std::uint16_t, 512> table{};
  for (unsigned carry = 0; carry < 2; ++carry) {
    for (unsigned leads = 0; leads < 256; ++leads) {
      unsigned seconds = carry;
      unsigned i = carry;
      while (i < 8) {
        if ((leads >> i & 1) == 0) {
          ++i;
        } else if (i + 1 < 8) {
          seconds |= 1u << (i + 1);
          i += 2;
        } else {
          seconds |= 0x100;
          i += 1;
        }
      }
      table[carry << 8 | leads] = static_cast<std::uint16_t>(seconds);
    }
  }
  return table;
}

inline constexpr std::array<std::uint16_t, 512> kSecondBytes = MakeSecondBytes();

}  // namespace detail

// The pairs of a block of 16 bytes that starts on a character boundary:
// bit i of `firsts` marks byte i as the lead byte of a pair, bit i of
// `seconds` as its second byte; a byte in neither is a character of its own.
// A pair whose lead is byte 15 ends after the block.
struct BlockPairs {
  std::uint32_t firsts;
  std::uint32_t seconds;
};

// `leads`: bit i set where byte i is a lead byte value (IsLeadByte).
constexpr BlockPairs PairsOfBlock(std::uint32_t leads) {
  const unsigned low = detail::kSecondBytes[leads & 0xFF];
  const unsigned high = detail::kSecondBytes[(low >> 8) << 8 | (leads >> 8 & 0xFF)];
  const std::uint32_t seconds = (low & 0xFF) | (high & 0xFF) << 8;
  return {leads & ~seconds & 0xFFFF, seconds};
}

#if defined(__SSE2__)
// 0xFF in each byte of `block` from `low` to `high` (as unsigned bytes), else 0.
inline __m128i BytesInRange(__m128i block, std::uint8_t low, std::uint8_t high) {
  // b - low, unsigned, is below the range's size; flipping the top bit of
  // both sides lets the signed comparison order them as unsigned.
  const __m128i shifted = _mm_add_epi8(block, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>((high - low + 1) ^ 0x80)));
}

// 0xFF in each byte of `block` that is a lead byte value (0x81..0x9F, 0xE0..0xFC).
inline __m128i LeadBytes(__m128i block) {
  return _mm_or_si128(BytesInRange(block, 0x81, 0x9F), BytesInRange(block, 0xE0, 0xFC));
}

// Bit i set where byte i of `mask` is set.
inline std::uint32_t BitsOf(__m128i mask) { return static_cast<std::uint32_t>(_mm_movemask_epi8(mask)); }
#endif

}  // namespace platform::cp932
