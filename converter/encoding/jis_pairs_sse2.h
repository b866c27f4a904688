// JIS pairs to Shift_JIS eight at a time, for the cell decoders' runs of
// two-byte characters.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace scrivo::encoding {

// What JisPairToSjis gives for eight pairs of JIS bytes (0x21..0x7E each):
// `first` and `second` hold the pairs' bytes in 16-bit lanes; each lane of
// the result holds its pair's Shift_JIS bytes in text order.
inline __m128i JisPairsToSjis(__m128i first, __m128i second) {
  const __m128i rowStart = _mm_add_epi16(
      _mm_set1_epi16(0x81), _mm_and_si128(_mm_cmpgt_epi16(first, _mm_set1_epi16(0x5E)), _mm_set1_epi16(0x40)));
  const __m128i lead = _mm_add_epi16(_mm_srli_epi16(_mm_sub_epi16(first, _mm_set1_epi16(0x21)), 1), rowStart);
  // Odd rows: 0x1F below 0x60, 0x20 from there on (the comparison gives -1);
  // even rows: 0x7E.
  const __m128i odd = _mm_cmpeq_epi16(_mm_and_si128(first, _mm_set1_epi16(1)), _mm_set1_epi16(1));
  const __m128i oddShift = _mm_sub_epi16(_mm_set1_epi16(0x1F), _mm_cmpgt_epi16(second, _mm_set1_epi16(0x5F)));
  const __m128i shift = _mm_or_si128(_mm_and_si128(odd, oddShift), _mm_andnot_si128(odd, _mm_set1_epi16(0x7E)));
  const __m128i trail = _mm_add_epi16(second, shift);
  return _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
}

}  // namespace scrivo::encoding
#endif
