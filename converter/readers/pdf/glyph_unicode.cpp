#include "converter/readers/pdf/glyph_unicode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "platform/unicode/utf8.h"

namespace scrivo::pdf {
namespace {

struct GlyphName {
  const char* name;
  const char* utf8;
};

#include "converter/readers/pdf/glyph_unicode.inc"

// Names longer than this are no glyph names anyone writes.
constexpr std::size_t kMaxGlyphName = 127;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the glyph-name forms use upper-case digits only
}

// The value of a run of upper-case hex digits; -1 when one is not.
long HexRun(std::string_view digits) {
  long v = 0;
  for (char c : digits) {
    const int d = HexValue(c);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool IsScalar(long cp) { return cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

const GlyphName* Find(std::span<const GlyphName> list, std::string_view name) {
  const auto it = std::lower_bound(list.begin(), list.end(), name,
                                   [](const GlyphName& g, std::string_view n) { return std::string_view(g.name) < n; });
  return it != list.end() && std::string_view(it->name) == name ? &*it : nullptr;
}

// One component of a glyph name: a list name, "uni" + groups of four digits,
// or "u" + four to six digits.
bool AppendComponent(std::string_view name, std::string& out) {
  if (const GlyphName* g = Find(kAdobeGlyphList, name)) {
    out += g->utf8;
    return true;
  }
  if (name.size() >= 7 && name.starts_with("uni") && (name.size() - 3) % 4 == 0) {
    std::string text;
    for (std::size_t i = 3; i < name.size(); i += 4) {
      const long cp = HexRun(name.substr(i, 4));
      if (!IsScalar(cp)) return false;
      platform::unicode::AppendUtf8(text, static_cast<char32_t>(cp));
    }
    out += text;
    return true;
  }
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
    const long cp = HexRun(name.substr(1));
    if (!IsScalar(cp)) return false;
    platform::unicode::AppendUtf8(out, static_cast<char32_t>(cp));
    return true;
  }
  return false;
}

}  // namespace

bool AppendGlyphNameText(std::string_view name, std::string& out) {
  if (name.empty() || name.size() > kMaxGlyphName) return false;
  // "a.sc", "one.oldstyle": the part before the first period names the glyph.
  name = name.substr(0, name.find('.'));
  if (name.empty()) return false;
  if (name.find('_') == std::string_view::npos) return AppendComponent(name, out);
  // "f_f_i": a ligature of its components.
  std::string text;
  while (true) {
    const std::size_t cut = name.find('_');
    if (!AppendComponent(name.substr(0, cut), text)) return false;
    if (cut == std::string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  out += text;
  return true;
}

bool AppendDingbatsGlyphText(std::string_view name, std::string& out) {
  const GlyphName* g = Find(kDingbatsGlyphList, name);
  if (!g) return false;
  out += g->utf8;
  return true;
}

char32_t EncodingUnicode(BaseEncoding encoding, std::uint8_t code) {
  switch (encoding) {
    case BaseEncoding::kMacRoman: return kMacRomanUnicode[code];
    case BaseEncoding::kWinAnsi: return kWinAnsiUnicode[code];
    case BaseEncoding::kSymbol: return kSymbolUnicode[code];
    case BaseEncoding::kZapfDingbats: return kZapfDingbatsUnicode[code];
    case BaseEncoding::kStandard: break;
  }
  return kStandardUnicode[code];
}

}  // namespace scrivo::pdf
