#include "htmlfilter/entity_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/unicode/html_entities.h"
#include "platform/unicode/utf8.h"

namespace tagshed {
namespace {

// The five ASCII characters, then the Latin-1 set 160..255. The ASCII column
// follows code page 437 where the program used that code and falls back to an
// ASCII look-alike (or "~") elsewhere; 0xF9 for middot and the plain letters
// for acirc and ecirc are what the program wrote, not the code page's bytes.
// clang-format off
constexpr std::array<EntityRow, 101> kRows = {{
    {34, "quot", 0x22},
    {38, "amp", 0x26},
    {39, "", 0x27},
    {60, "lt", 0x3C},
    {62, "gt", 0x3E},
    {160, "nbsp", 0x20},
    {161, "iexcl", 0xAD},
    {162, "cent", 0x9B},
    {163, "pound", 0x9C},
    {164, "curren", 0x6F},
    {165, "yen", 0x9D},
    {166, "brvbar", 0x7C},
    {167, "sect", 0x53},
    {168, "uml", 0x7E},
    {169, "copy", 0x63},
    {170, "ordf", 0xA6},
    {171, "laquo", 0xAE},
    {172, "not", 0xAA},
    {173, "shy", 0x2D},
    {174, "reg", 0x72},
    {175, "macr", 0x7E},
    {176, "deg", 0xF8},
    {177, "plusmn", 0xF1},
    {178, "sup2", 0xFD},
    {179, "sup3", 0x7E},
    {180, "acute", 0x27},
    {181, "micro", 0xE6},
    {182, "para", 0x50},
    {183, "middot", 0xF9},
    {184, "cedil", 0x2C},
    {185, "sup1", 0x7E},
    {186, "ordm", 0xA7},
    {187, "raquo", 0xAF},
    {188, "frac14", 0xAC},
    {189, "frac12", 0xAB},
    {190, "frac34", 0x7E},
    {191, "iquest", 0xA8},
    {192, "Agrave", 0x41},
    {193, "Aacute", 0x41},
    {194, "Acirc", 0x41},
    {195, "Atilde", 0x41},
    {196, "Auml", 0x8E},
    {197, "Aring", 0x8F},
    {198, "AElig", 0x92},
    {199, "Ccedil", 0x80},
    {200, "Egrave", 0x45},
    {201, "Eacute", 0x90},
    {202, "Ecirc", 0x45},
    {203, "Euml", 0x45},
    {204, "Igrave", 0x49},
    {205, "Iacute", 0x49},
    {206, "Icirc", 0x49},
    {207, "Iuml", 0x49},
    {208, "ETH", 0x44},
    {209, "Ntilde", 0xA5},
    {210, "Ograve", 0x4F},
    {211, "Oacute", 0x4F},
    {212, "Ocirc", 0x4F},
    {213, "Otilde", 0x4F},
    {214, "Ouml", 0x99},
    {215, "times", 0x78},
    {216, "Oslash", 0x4F},
    {217, "Ugrave", 0x55},
    {218, "Uacute", 0x55},
    {219, "Ucirc", 0x55},
    {220, "Uuml", 0x9A},
    {221, "Yacute", 0x59},
    {222, "THORN", 0x7E},
    {223, "szlig", 0xE1},
    {224, "agrave", 0x85},
    {225, "aacute", 0xA0},
    {226, "acirc", 0x61},
    {227, "atilde", 0x61},
    {228, "auml", 0x84},
    {229, "aring", 0x86},
    {230, "aelig", 0x91},
    {231, "ccedil", 0x87},
    {232, "egrave", 0x8A},
    {233, "eacute", 0x82},
    {234, "ecirc", 0x65},
    {235, "euml", 0x89},
    {236, "igrave", 0x8D},
    {237, "iacute", 0xA1},
    {238, "icirc", 0x8C},
    {239, "iuml", 0x8B},
    {240, "eth", 0x7E},
    {241, "ntilde", 0xA4},
    {242, "ograve", 0x95},
    {243, "oacute", 0xA2},
    {244, "ocirc", 0x93},
    {245, "otilde", 0x6F},
    {246, "ouml", 0x94},
    {247, "divide", 0xF6},
    {248, "oslash", 0x6F},
    {249, "ugrave", 0x97},
    {250, "uacute", 0xA3},
    {251, "ucirc", 0x96},
    {252, "uuml", 0x81},
    {253, "yacute", 0x79},
    {254, "thorn", 0x7E},
    {255, "yuml", 0x98},
}};
// clang-format on

constexpr std::size_t kNoRow = kRows.size();

// Row of each code for the numeric keys.
constexpr std::array<std::size_t, 256> kRowOfCode = [] {
  std::array<std::size_t, 256> all{};
  all.fill(kNoRow);
  for (std::size_t i = 0; i < kRows.size(); ++i) all[static_cast<std::size_t>(kRows[i].code)] = i;
  return all;
}();

// A name of up to seven bytes as one number: the bytes, then the length in the
// top byte (so that a NUL inside a candidate cannot match a shorter name).
constexpr std::size_t kMaxPackedName = 7;
constexpr std::uint64_t PackName(std::string_view name) {
  std::uint64_t packed = static_cast<std::uint64_t>(name.size()) << 56;
  for (std::size_t i = 0; i < name.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
  }
  return packed;
}

// The named rows in an open-addressed hash table of packed names, laid out by
// the compiler: a lookup is a multiply and, nearly always, one comparison.
// An empty slot holds 0, which no packed name is (its length is never 0).
struct NameSlot {
  std::uint64_t packed = 0;
  std::size_t row = kNoRow;
};
constexpr std::size_t kNameSlots = 256;
constexpr std::size_t NameHash(std::uint64_t packed) {
  return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15u) >> 56) & (kNameSlots - 1);
}
constexpr std::array<NameSlot, kNameSlots> kRowOfName = [] {
  std::array<NameSlot, kNameSlots> slots{};
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (kRows[i].name.empty()) continue;
    const std::uint64_t packed = PackName(kRows[i].name);
    std::size_t at = NameHash(packed);
    while (slots[at].packed != 0) at = (at + 1) & (kNameSlots - 1);
    slots[at] = {packed, i};
  }
  return slots;
}();

std::size_t FindNamedRow(std::uint64_t packed) {
  for (std::size_t at = NameHash(packed);; at = (at + 1) & (kNameSlots - 1)) {
    const NameSlot& slot = kRowOfName[at];
    if (slot.packed == packed) return slot.row;
    if (slot.packed == 0) return kNoRow;
  }
}

// The row a key names, or kNoRow. Numbers are plain decimal: no sign, no
// leading zero, no "x".
std::size_t FindRow(std::string_view key) {
  if (key.size() < 2 || key.back() != ';') return kNoRow;
  key.remove_suffix(1);
  if (key.front() != '#') {
    if (key.size() > kMaxPackedName) return kNoRow;
    return FindNamedRow(PackName(key));
  }
  key.remove_prefix(1);
  if (key.empty() || key.size() > 3 || key.front() == '0') return kNoRow;
  std::size_t code = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return kNoRow;
    code = code * 10 + static_cast<std::size_t>(c - '0');
  }
  return code < 256 ? kRowOfCode[code] : kNoRow;
}

}  // namespace

std::span<const EntityRow> EntityRows() { return kRows; }

std::optional<std::uint8_t> DecodeEntity(std::string_view key, OutputMode mode) {
  const std::size_t row = FindRow(key);
  if (row == kNoRow) return std::nullopt;
  return mode == OutputMode::kAscii ? kRows[row].ascii : static_cast<std::uint8_t>(kRows[row].code);
}

namespace {

// A decimal or hexadecimal reference ("#8364;", "#x20AC;") to a character
// that may appear in text, or 0.
char32_t NumericReference(std::string_view key) {
  if (key.size() < 3 || key.front() != '#' || key.back() != ';') return 0;
  std::string_view digits = key.substr(1, key.size() - 2);
  int base = 10;
  if (digits.front() == 'x' || digits.front() == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

}  // namespace

std::size_t DecodeEntityUtf8(std::string_view key, char (&out)[kMaxEntityBytes]) {
  char one[4];
  std::size_t n = 0;
  if (const std::size_t row = FindRow(key); row != kNoRow) {
    n = platform::unicode::EncodeUtf8(static_cast<char32_t>(kRows[row].code), one);
  } else if (const char32_t cp = NumericReference(key)) {
    n = platform::unicode::EncodeUtf8(cp, one);
  } else if (key.size() > 1 && key.back() == ';' && key.front() != '#') {
    const std::string_view text = platform::unicode::HtmlEntityText(key.substr(0, key.size() - 1));
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  std::copy(one, one + n, out);
  return n;
}

char* WriteEntity(std::string_view key, OutputMode mode, char* out) {
  if (mode == OutputMode::kUtf8) {
    char bytes[kMaxEntityBytes];
    const std::size_t n = DecodeEntityUtf8(key, bytes);
    if (n == 0) {
      *out++ = '~';
      return out;
    }
    for (std::size_t i = 0; i < n; ++i) *out++ = bytes[i];
    return out;
  }
  const std::optional<std::uint8_t> byte = DecodeEntity(key, mode);
  *out++ = byte ? static_cast<char>(*byte) : '~';
  return out;
}

}  // namespace tagshed
