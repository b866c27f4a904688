#include "converter/readers/pdf/fonts.h"

#include <algorithm>

#include "converter/readers/pdf/cid_table.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/glyph_table.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/cp932/cp932.h"

namespace scrivo::pdf {
namespace {

// Widths beyond this many codes are not kept (simple fonts use 256).
constexpr std::int64_t kMaxWidths = 65536;
// Two-byte codes above this are not mapped.
constexpr std::uint32_t kMaxCode = 0xFFFF;

bool IsDelimiter(const Token& t, std::string_view text) { return t.kind == kDelimiter && t.text == text; }

void PutUnit(std::vector<std::uint16_t>& table, std::uint32_t low, std::uint32_t code, std::uint32_t unit) {
  const std::uint32_t i = code - low;
  if (code >= low && i < table.size()) table[i] = static_cast<std::uint16_t>(unit & 0xFFFF);
}

// Reads "/Differences [code /name ...]" from an encoding dictionary text.
void ReadDifferences(std::string_view dict, PdfFont& font) {
  TokenCursor cursor(dict);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName || !t.text.starts_with("/Differences")) continue;
    if (!font.differences) font.differences = std::make_unique<std::array<std::string, 256>>();
    if (!IsDelimiter(cursor.Next(), "[")) continue;
    std::int64_t code = 0;
    for (Token d = cursor.Next();; d = cursor.Next()) {
      if (d.kind == kNumber) {
        code = d.value;
      } else if (d.kind == kName) {
        if (code >= 0 && code < 256) {
          if (const char* text = GlyphText(std::string_view(d.text).substr(1))) {
            (*font.differences)[static_cast<std::size_t>(code)] = text;
          }
        }
        ++code;
      } else {
        break;
      }
    }
    return;  // only the first array counts
  }
}

void ReadWidths(std::string_view array, PdfFont& font) {
  const std::int64_t count = std::int64_t{font.lastChar} - font.firstChar + 1;
  if (count <= 0) return;
  font.widths.assign(static_cast<std::size_t>(std::min(count, kMaxWidths)), 0);
  TokenCursor cursor(array);
  for (std::size_t i = 0; i < font.widths.size(); ++i) {
    const Token t = cursor.Next();
    if (t.kind != kNumber) break;
    font.widths[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(t.value, INT16_MIN, INT16_MAX));
  }
}

int EncodingOfName(std::string_view name) {
  if (name.starts_with("/Identity")) return kEncodingIdentity;
  if (name.starts_with("/WinAnsiEncoding")) return kEncodingWinAnsi;
  if (name.starts_with("/MacRomanEncoding")) return kEncodingMacRoman;
  if (name.starts_with("/90ms") || name.starts_with("/78ms") || name.starts_with("/90pv") ||
      name.starts_with("/83pv")) {
    return kEncodingShiftJisCMap;
  }
  if (name.starts_with("/EUC")) return kEncodingEucCMap;
  return kEncodingNone;
}

const ToUnicodeMap* LoadToUnicode(PdfDocument& doc, std::int32_t n) {
  PdfObject* obj = doc.LoadObject(n);
  if (!obj) return nullptr;
  if (!obj->toUnicode) {
    obj->toUnicode = std::make_unique<ToUnicodeMap>();
    // An unfiltered CMap is read as well as a compressed one.
    if (obj->type == kStream) *obj->toUnicode = ParseToUnicodeMap(obj->StreamData());
  }
  return obj->toUnicode.get();
}

void ReadFontEntries(PdfDocument& doc, TokenCursor& cursor, ResourceSet& set) {
  while (true) {
    const std::size_t before = cursor.pos();
    const Token name = cursor.Next();
    if (name.kind != kName) {
      cursor.set_pos(before);
      return;
    }
    const Token ref = cursor.Next();
    if (ref.kind != kReference) return;
    if (PdfFont* font = LoadFont(doc, ref.value)) set.fonts[name.text] = font;
  }
}

std::shared_ptr<ResourceSet> ReadResources(PdfDocument& doc, std::string_view text) {
  auto set = std::make_shared<ResourceSet>();
  TokenCursor cursor(text);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName || !t.text.starts_with("/Font")) continue;
    const Token next = cursor.Next();
    if (IsDelimiter(next, "<<")) {
      ReadFontEntries(doc, cursor, *set);
    } else if (next.kind == kReference) {
      TokenCursor inner(doc.DictionaryText(next.value));
      ReadFontEntries(doc, inner, *set);
    }
  }
  return set;
}

}  // namespace

std::uint16_t ToUnicodeMap::Lookup(std::uint32_t code) const {
  if (!table1.empty() && code >= low1 && code <= high1 && code - low1 < table1.size()) return table1[code - low1];
  if (!table2.empty() && code >= low2 && code <= high2 && code - low2 < table2.size()) return table2[code - low2];
  return 0;
}

ToUnicodeMap ParseToUnicodeMap(std::string_view cmap) {
  ToUnicodeMap map;
  TokenCursor cursor(cmap);
  std::int64_t count = 0;
  const auto value = [](const Token& t) { return static_cast<std::uint32_t>(t.value); };
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind == kNumber) {
      count = t.value;
      continue;
    }
    if (t.kind != kString) continue;
    if (t.text == "begincodespacerange") {
      for (std::int64_t i = 0; i < count; ++i) {
        const Token lo = cursor.Next();
        const Token hi = cursor.Next();
        if (lo.kind != kString || hi.kind != kString) break;
        const std::uint32_t l = std::min(value(lo), kMaxCode);
        const std::uint32_t h = std::min(value(hi), kMaxCode);
        if (l > 255 || h > 255) {
          map.low2 = std::min(map.low2, l);
          map.high2 = std::max(map.high2, h);
        } else {
          map.low1 = std::min(map.low1, l);
          map.high1 = std::max(map.high1, h);
        }
      }
      if (cursor.Next().text != "endcodespacerange") break;
      if (map.table1.empty() && map.high1 >= map.low1) map.table1.assign(map.high1 - map.low1 + 1, 0);
      if (map.table2.empty() && map.high2 >= map.low2) map.table2.assign(map.high2 - map.low2 + 1, 0);
    } else if (t.text == "beginbfchar") {
      for (std::int64_t i = 0; i < count; ++i) {
        const Token src = cursor.Next();
        const Token dst = cursor.Next();
        if (src.kind != kString || dst.kind != kString) break;
        const std::uint32_t code = value(src);
        if (!map.table1.empty() && code >= map.low1 && code <= map.high1) {
          PutUnit(map.table1, map.low1, code, value(dst));
        } else if (!map.table2.empty() && code >= map.low2 && code <= map.high2) {
          PutUnit(map.table2, map.low2, code, value(dst));
        }
      }
      if (cursor.Next().text != "endbfchar") break;
    } else if (t.text == "beginbfrange") {
      bool ok = true;
      for (std::int64_t i = 0; i < count && ok; ++i) {
        const Token lo = cursor.Next();
        const Token hi = cursor.Next();
        const Token dst = cursor.Next();
        if (lo.kind != kString || hi.kind != kString) {
          ok = false;
          break;
        }
        if (IsDelimiter(dst, "[")) {
          // Array destinations are passed over.
          Token e = cursor.Next();
          while (e.kind != kEnd && !IsDelimiter(e, "]")) e = cursor.Next();
          continue;
        }
        if (dst.kind != kString) {
          ok = false;
          break;
        }
        const std::uint32_t l = value(lo), h = value(hi), d = value(dst);
        const bool one = !map.table1.empty() && l >= map.low1 && l <= map.high1;
        const bool two = !one && !map.table2.empty() && l >= map.low2 && l <= map.high2;
        if (!one && !two) continue;
        std::vector<std::uint16_t>& table = one ? map.table1 : map.table2;
        const std::uint32_t low = one ? map.low1 : map.low2;
        const std::uint32_t high = std::min(h, one ? map.high1 : map.high2);
        for (std::uint32_t code = l; code <= high && code - low < table.size(); ++code) {
          PutUnit(table, low, code, d + (code - l));
          if (code == UINT32_MAX) break;
        }
      }
      if (!ok || cursor.Next().text != "endbfrange") break;
    }
  }
  return map;
}

const PdfFont* ResourceSet::Find(std::string_view name) const {
  const auto it = fonts.find(name);
  return it == fonts.end() ? nullptr : it->second;
}

std::shared_ptr<const ResourceSet> LoadResourceSet(PdfDocument& doc, std::int32_t n) {
  PdfObject* obj = doc.LoadObject(n);
  if (!obj) return std::make_shared<ResourceSet>();
  if (!obj->resources) {
    auto set = ReadResources(doc, obj->type == kDictionary || obj->type == kStream ? obj->body : std::string_view{});
    set->objectNumber = n;
    obj->resources = std::move(set);
  }
  return obj->resources;
}

std::shared_ptr<const ResourceSet> LoadInlineResourceSet(PdfDocument& doc, std::string_view text) {
  return ReadResources(doc, text);
}

PdfFont* LoadFont(PdfDocument& doc, std::int32_t n) {
  PdfObject* obj = doc.LoadObject(n);
  if (!obj) return nullptr;
  if (obj->font) return obj->font.get();
  obj->font = std::make_unique<PdfFont>();
  PdfFont& font = *obj->font;
  font.objectNumber = n;
  if (obj->type != kDictionary) return &font;
  TokenCursor cursor(obj->body);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName) continue;
    if (t.text.starts_with("/Encoding")) {
      const Token v = cursor.Next();
      if (v.kind == kName) {
        font.encoding = EncodingOfName(v.text);
      } else if (v.kind == kReference) {
        ReadDifferences(doc.DictionaryText(v.value), font);
      } else if (IsDelimiter(v, "<<")) {
        ReadDifferences(obj->body.substr(cursor.pos()), font);
      }
    } else if (t.text.starts_with("/ToUnicode")) {
      const Token v = cursor.Next();
      if (v.kind == kReference) font.toUnicode = LoadToUnicode(doc, v.value);
    } else if (t.text.starts_with("/FirstChar")) {
      const Token v = cursor.Next();
      if (v.kind == kNumber) font.firstChar = v.value;
    } else if (t.text.starts_with("/LastChar")) {
      const Token v = cursor.Next();
      if (v.kind == kNumber) font.lastChar = v.value;
    } else if (t.text == "/Widths") {
      const Token v = cursor.Next();
      if (v.kind == kReference) {
        const PdfObject* array = doc.LoadObject(v.value);
        if (array && array->type == kArray) ReadWidths(array->body, font);
      } else if (IsDelimiter(v, "[")) {
        ReadWidths(obj->body.substr(cursor.pos()), font);
      }
    }
  }
  return &font;
}

const char* SimpleText(const PdfFont& font, int code) {
  if (code < 0 || code > 255) return nullptr;
  if (font.differences && !(*font.differences)[static_cast<std::size_t>(code)].empty()) {
    return (*font.differences)[static_cast<std::size_t>(code)].c_str();
  }
  const auto c = static_cast<std::uint8_t>(code);
  if (font.encoding == kEncodingMacRoman) return CodeText(LatinEncoding::kMacRoman, c);
  if (font.encoding == kEncodingWinAnsi) return CodeText(LatinEncoding::kWinAnsi, c);
  return CodeText(LatinEncoding::kStandard, c);
}

int CodeWidth(const PdfFont& font, std::uint32_t code) {
  if (code > 255) return 1000;
  const std::int64_t i = std::int64_t{code} - font.firstChar;
  if (!font.widths.empty() && static_cast<std::int64_t>(code) >= font.firstChar &&
      static_cast<std::int64_t>(code) <= font.lastChar && i >= 0 && i < static_cast<std::int64_t>(font.widths.size())) {
    return font.widths[static_cast<std::size_t>(i)];
  }
  return 600;
}

void AppendUnicode(std::string& out, std::uint16_t unit) {
  if (unit == 0) return;
  const std::optional<std::uint16_t> code = platform::cp932::EncodeUnit(static_cast<char16_t>(unit));
  if (!code) {
    out.push_back(platform::cp932::kReplacement);
  } else if (*code < 0x100) {
    out.push_back(static_cast<char>(*code));
  } else {
    out.push_back(static_cast<char>(*code >> 8));
    out.push_back(static_cast<char>(*code & 0xFF));
  }
}

void AppendCid(std::string& out, std::uint32_t cid) {
  if (cid < 231) {
    // CIDs 1..95 are the proportional ASCII glyphs; the rest of this block has
    // no single-byte form that would not break the Shift_JIS text.
    if (cid >= 1 && cid <= 95) {
      out.push_back(static_cast<char>(cid + 31));
    } else if (cid != 0) {
      out += "\x81\xA0";
    }
    return;
  }
  const std::uint16_t code = CidToShiftJis(cid);
  if (code < 0x100) {
    out.push_back(static_cast<char>(code));  // half-width ASCII and katakana
  } else {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
}

void AppendIdentityCode(const PdfFont& font, std::uint32_t code, std::string& out) {
  if (font.toUnicode) {
    AppendUnicode(out, font.toUnicode->Lookup(code));
  } else {
    AppendCid(out, code);
  }
}

bool AppendSimpleByte(const PdfFont* font, std::uint8_t b, bool hex, std::string& out) {
  const auto raw = [&] {
    out.push_back(static_cast<char>(b));
    return platform::cp932::IsLeadByte(b);
  };
  if (hex && b == 0) return false;
  if (!font) return hex ? raw() : (out.push_back(static_cast<char>(b)), false);
  if (font->toUnicode) {
    AppendUnicode(out, font->toUnicode->Lookup(b));
    return false;
  }
  const bool latin = font->encoding == kEncodingMacRoman || font->encoding == kEncodingWinAnsi;
  // Shift_JIS CMap fonts show their bytes as they are, in literal strings too.
  if ((hex && !latin) || font->encoding == kEncodingShiftJisCMap) return raw();
  if (const char* text = SimpleText(*font, b)) out += text;
  return false;
}

}  // namespace scrivo::pdf
