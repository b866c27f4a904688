/*
 * Converts between code page 932 and UTF-16, and from code page 932 directly to UTF-8. Both
 * directions look up two 65536-entry tables built at compile time from the generated pair lists.
 * The single-unit lookups return nullopt for kNoCode, while the bulk converters substitute '?' or
 * U+FFFD. The bulk converters write through a ChunkWriter and take ASCII runs eight at a time
 * before looking up characters one by one.
 */
#include "platform/cp932/cp932.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory/chunk_writer.h"
#include "platform/memory/large_buffer.h"
#include "platform/unicode/utf8.h"

namespace platform::cp932 {
namespace {

struct CodePair {
  std::uint16_t from;
  std::uint16_t to;
};

#include "platform/cp932/cp932_tables.inc"

constexpr std::uint16_t kNone = kNoCode;

struct Tables {
  std::array<std::uint16_t, 0x10000> decode;  // CP932 code -> UTF-16 unit
  std::array<std::uint16_t, 0x10000> encode;  // UTF-16 unit -> CP932 code
};

// Built by the compiler, so the tables are ready-made data in the program
// and cost nothing at start-up.
constexpr Tables MakeTables() {
  Tables t{};
  for (auto& v : t.decode) v = kNone;
  for (auto& v : t.encode) v = kNone;
  // Codes absent from the lists stay kNone; if a from value repeats, the later pair wins.
  for (const CodePair& p : kCp932Decode) t.decode[p.from] = p.to;
  for (const CodePair& p : kCp932Encode) t.encode[p.from] = p.to;
  return t;
}

constexpr Tables kTables = MakeTables();

const Tables& GetTables() { return kTables; }

}  // namespace

const std::uint16_t* EncodeTable() { return GetTables().encode.data(); }

std::optional<std::uint16_t> EncodeUnit(char16_t unit) {
  // Any unit indexes the table directly, since it has 65536 entries.
  const std::uint16_t code = GetTables().encode[unit];
  if (code == kNone) return std::nullopt;
  return code;
}

std::optional<char16_t> DecodeCode(std::uint16_t code) {
  const std::uint16_t unit = GetTables().decode[code];
  if (unit == kNone) return std::nullopt;
  return static_cast<char16_t>(unit);
}

std::string FromUtf16(std::u16string_view text) {
  std::string out;
  ReserveLarge(out, text.size() * 2);
  AppendFromUtf16(out, text);
  return out;
}

void AppendFromUtf16(std::string& out, std::u16string_view text) {
  const Tables& t = GetTables();
  ChunkWriter w(out);
  char* p = w.Begin();
  const char16_t* next = text.data();
  const char16_t* const end = next + text.size();
  while (next != end) {
    // Room is called once per step, and no step writes more than eight bytes.
    p = w.Room(p);
#if defined(__SSE2__)
    if (end - next >= 8) {
      // ASCII is itself in both: eight units at a time while they are.
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
      // A unit is ASCII when its bits above 0x7F are clear; the movemask is 0xFFFF only when all
      // eight are.
      const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
        // The saturating pack narrows each unit to a byte, and the low 8 bytes hold all eight.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(units, units));
        p += 8;
        next += 8;
        continue;
      }
    }
#endif
    const char16_t unit = *next++;
    const std::uint16_t code = t.encode[unit];
    // Codes below 0x100 are written as one byte, and others lead byte first.
    if (code == kNone) {
      // A surrogate pair is one character: one '?' for both units.
      if (unit >= 0xD800 && unit <= 0xDBFF && next != end && *next >= 0xDC00 && *next <= 0xDFFF) ++next;
      *p++ = static_cast<char>(kReplacement);
    } else if (code < 0x100) {
      *p++ = static_cast<char>(code);
    } else {
      *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
    }
  }
  w.Finish(p);
}

std::u16string ToUtf16(std::string_view text) {
  const Tables& t = GetTables();
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    std::uint16_t code = b;
    // A lead byte that ends the text or whose pair is undefined is decoded alone, and the
    // following byte is then read as its own character.
    if (IsLeadByte(b) && i + 1 < text.size()) {
      code = static_cast<std::uint16_t>((b << 8) | static_cast<std::uint8_t>(text[i + 1]));
      if (t.decode[code] != kNone) ++i;
      else code = b;
    }
    const std::uint16_t unit = t.decode[code];
    out.push_back(unit == kNone ? u'\uFFFD' : static_cast<char16_t>(unit));
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  platform::unicode::AppendUtf16AsUtf8(out, text);
  return out;
}

std::string ToUtf8(std::string_view text) {
  const Tables& t = GetTables();
  std::string out;
  // Every table unit lies in the BMP and takes at most 3 UTF-8 bytes, so 3 per input byte bounds
  // the output.
  ReserveLarge(out, 3 * text.size());  // the most a text can grow
  ChunkWriter w(out);
  char* p = w.Begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    p = w.Room(p);
    if (text.size() - i >= 8) {
      // ASCII is itself in both: eight bytes at a time while they are.
      std::uint64_t eight;
      std::memcpy(&eight, text.data() + i, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        std::memcpy(p, &eight, sizeof eight);
        p += 8;
        // Together with the loop's ++i this skips all eight bytes.
        i += 7;  // the loop steps over the eighth
        continue;
      }
    }
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {  // ASCII is itself in both
      *p++ = static_cast<char>(b);
      continue;
    }
    std::uint16_t unit = kNone;
    if (IsLeadByte(b) && i + 1 < text.size()) {
      unit = t.decode[(b << 8) | static_cast<std::uint8_t>(text[i + 1])];
      if (unit != kNone) ++i;
    }
    // As in ToUtf16, a failed pair falls back to the lead byte alone, and an undefined byte
    // becomes U+FFFD.
    if (unit == kNone) unit = t.decode[b];
    if (unit == kNone) unit = 0xFFFD;
    if (unit < 0x80) {
      *p++ = static_cast<char>(unit);
      continue;
    }
    // Unit 0x3042, for example, is at least 0x800 and becomes E3 81 82.
    if (unit < 0x800) {
      *p++ = static_cast<char>(0xC0 | (unit >> 6));
    } else {
      *p++ = static_cast<char>(0xE0 | (unit >> 12));
      *p++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  w.Finish(p);
  return out;
}

}  // namespace platform::cp932
