#include "platform/unicode/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/unicode/single_byte_pages.h"

namespace platform::unicode {

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(cp, bytes));
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
  // Written in place into room for the longest result (three bytes a unit),
  // with runs of four ASCII units copied at once: long documents are mostly
  // ASCII.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* p = out.data() + start;
  const char16_t* u = text.data();
  const char16_t* const end = u + text.size();
  while (u < end) {
    if (end - u >= 4) {
      std::uint64_t four;
      std::memcpy(&four, u, sizeof four);
      if ((four & 0xFF80FF80FF80FF80u) == 0) {
        p[0] = static_cast<char>(u[0]);
        p[1] = static_cast<char>(u[1]);
        p[2] = static_cast<char>(u[2]);
        p[3] = static_cast<char>(u[3]);
        p += 4;
        u += 4;
        continue;
      }
    }
    char32_t cp = *u++;
    if (cp < 0x80) {
      *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *p++ = static_cast<char>(0xC0 | (cp >> 6));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        if (cp <= 0xDBFF && u < end && *u >= 0xDC00 && *u <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*u++ - 0xDC00u);
          // A pair of units gives four bytes: within the six reserved for them.
          *p++ = static_cast<char>(0xF0 | (cp >> 18));
          *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
          *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          *p++ = static_cast<char>(0x80 | (cp & 0x3F));
          continue;
        }
        cp = kReplacementCharacter;
      }
      *p++ = static_cast<char>(0xE0 | (cp >> 12));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<std::uint8_t>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacementCharacter;
  }
  if (text.size() - i < length) {
    ++i;
    return kReplacementCharacter;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<std::uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacementCharacter;
  }
  i += length;
  return cp;
}

namespace {

// Index of the first byte of the first invalid sequence, or text.size().
std::size_t FirstInvalid(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
#if defined(__SSE2__)
    // ASCII sixteen bytes at a time: most text is mostly ASCII.
    if (n - i >= 16) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      if (_mm_movemask_epi8(sixteen) == 0) {
        i += 16;
        continue;
      }
    }
#endif
    if (n - i >= 8) {
      // ASCII eight bytes at a time: most text is mostly ASCII.
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + i, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The common forms checked in place: two-byte, and three-byte whose lead
    // rules out overlong forms and surrogates.
    if (b >= 0xC2 && b <= 0xDF && n - i > 1 && (text[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && n - i > 2 && (text[i + 1] & 0xC0) == 0x80 &&
        (text[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const std::size_t at = i;
    if (NextCodePoint(text, i) == kReplacementCharacter) {
      // U+FFFD written out (EF BF BD) is valid; anything else that gave it is not.
      if (i - at != 3) return at;
    }
  }
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view text) { return FirstInvalid(text) == text.size(); }

std::string RepairUtf8(std::string text) {
  const std::size_t bad = FirstInvalid(text);
  if (bad == text.size()) return text;
  std::string out(text, 0, bad);
  out.reserve(text.size() + 16);
  for (std::size_t i = bad; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
  return out;
}

char32_t Windows1252ToUnicode(std::uint8_t byte) {
  static const char16_t* const kHighHalf = SingleByteHighHalf(1252);
  return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80]};
}

}  // namespace platform::unicode
