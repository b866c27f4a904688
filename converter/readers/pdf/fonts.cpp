#include "converter/readers/pdf/fonts.h"

#include <algorithm>
#include <cstdlib>

#include "converter/readers/pdf/cid_table.h"
#include "converter/readers/pdf/cid_unicode.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/embedded_fonts.h"
#include "converter/readers/pdf/glyph_table.h"
#include "converter/readers/pdf/glyph_unicode.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo::pdf {
namespace {

// Widths beyond this many codes are not kept (simple fonts use 256).
constexpr std::int64_t kMaxWidths = 65536;
// Two-byte codes above this are not mapped.
constexpr std::uint32_t kMaxCode = 0xFFFF;

bool IsDelimiter(const Token& t, std::string_view text) { return t.kind == kDelimiter && t.text == text; }

// Destinations of one map beyond this many characters in all are not kept.
constexpr std::size_t kMaxMultipleTexts = 1 << 16;

void PutEntry(std::vector<std::uint32_t>& table, std::uint32_t low, std::uint32_t code, std::uint32_t entry) {
  const std::uint32_t i = code - low;
  if (code >= low && i < table.size()) table[i] = entry;
}

// The entry of a destination string (UTF-16BE bytes) whose last unit is
// raised by `offset` (the codes of a bfrange after the first).
std::uint32_t MapEntry(ToUnicodeMap& map, std::string_view dst, std::uint32_t offset) {
  if (dst.size() == 2) {
    const std::uint32_t unit = (static_cast<std::uint32_t>(static_cast<unsigned char>(dst[0])) << 8 |
                                static_cast<unsigned char>(dst[1])) + offset;
    if (unit <= 0xFFFF && !(unit >= 0xD800 && unit <= 0xDFFF)) return unit;
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < dst.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(dst[i]) << 8 | static_cast<unsigned char>(dst[i + 1])));
  }
  if (dst.size() == 1) units.push_back(static_cast<unsigned char>(dst[0]));  // a one-byte destination
  if (units.empty()) return 0;
  units.back() = static_cast<char16_t>(units.back() + offset);
  if (units.size() == 1 && !(units[0] >= 0xD800 && units[0] <= 0xDFFF)) return units[0];
  std::string text;
  platform::unicode::AppendUtf16AsUtf8(text, units);
  if (text.size() <= 4 && units.size() == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF) {
    // One character beyond the BMP: stored as its code point.
    std::size_t at = 0;
    return platform::unicode::NextCodePoint(text, at);
  }
  if (map.texts.size() >= kMaxMultipleTexts) return 0;
  map.texts.push_back(std::move(text));
  return ToUnicodeMap::kMultiple | static_cast<std::uint32_t>(map.texts.size() - 1);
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
  if (name.starts_with("/Uni") && (name.find("UCS2") != std::string_view::npos || name.find("UTF16") != std::string_view::npos)) {
    return kEncodingUnicodeCMap;
  }
  return kEncodingNone;
}

// A named simple-font encoding: the font's own, in place of its program's.
void SetBaseEncoding(std::string_view name, PdfFont& font) {
  font.encoding = EncodingOfName(name);
  font.standardEncoding = name.starts_with("/StandardEncoding");
}

// An encoding dictionary (its text from "<<" or from just after it): the
// base encoding and the first /Differences array.
void ReadDifferences(std::string_view dict, PdfFont& font) {
  TokenCursor cursor(dict);
  int depth = 0;
  bool read = false;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (IsDelimiter(t, "<<")) ++depth;
    if (IsDelimiter(t, ">>") && depth-- == 0) return;  // the end of the dictionary
    if (t.kind != kName) continue;
    if (t.text.starts_with("/BaseEncoding")) {
      const Token v = cursor.Next();
      if (v.kind == kName) SetBaseEncoding(v.text, font);
      continue;
    }
    if (read || !t.text.starts_with("/Differences")) continue;
    read = true;
    if (!font.differences) font.differences = std::make_unique<std::array<std::string, 256>>();
    if (!font.differenceNames) font.differenceNames = std::make_unique<std::array<std::string, 256>>();
    if (!IsDelimiter(cursor.Next(), "[")) continue;
    std::int64_t code = 0;
    for (Token d = cursor.Next();; d = cursor.Next()) {
      if (d.kind == kNumber) {
        code = d.value;
      } else if (d.kind == kName) {
        if (code >= 0 && code < 256) {
          const std::string_view name = std::string_view(d.text).substr(1);
          if (const char* text = GlyphText(name)) (*font.differences)[static_cast<std::size_t>(code)] = text;
          (*font.differenceNames)[static_cast<std::size_t>(code)] = name;
        }
        ++code;
      } else {
        if (IsDelimiter(d, ">>") && depth-- == 0) return;
        break;
      }
    }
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


// What a font takes from its CMap: the encoding its codes are read in and
// the writing mode (1: vertical).
struct CMapInfo {
  int encoding = kEncodingNone;
  int wmode = 0;
};

// A predefined CMap by name ("/UniJIS-UCS2-V"): -V names write vertically.
CMapInfo NamedCMap(std::string_view name) { return {EncodingOfName(name), name.ends_with("-V") ? 1 : 0}; }

// Links of a /UseCMap chain followed; the definitions and code space of a
// CMap lie before its mappings, so no more of it than this is read.
constexpr int kMaxCMapChain = 8;
constexpr std::size_t kCMapHeadBytes = 64 << 10;

// An embedded CMap (an /Encoding stream). Its encoding is that of the
// predefined CMap it names or is based on (/UseCMap, "usecmap"); a CMap of its
// own with a two-byte code space reads its codes as CIDs, as producers write
// them (a ToUnicode map still comes first). Its writing mode is its /WMode
// (the dictionary's, or "/WMode 1 def" in the stream), else 1 for a -V name,
// else that of the CMap it is based on.
CMapInfo ReadEmbeddedCMap(PdfDocument& doc, std::int32_t n, int depth) {
  const PdfObject* obj = doc.LoadObject(n);
  if (!obj || obj->type != kStream) return {};
  std::string name;
  int wmode = -1;
  Token use = ValueOfKey(obj->body, "/UseCMap");
  if (const Token t = ValueOfKey(obj->body, "/CMapName"); t.kind == kName) name = t.text;
  if (const Token t = ValueOfKey(obj->body, "/WMode"); t.kind == kNumber) wmode = t.value;
  bool oneByte = false, twoByte = false;
  TokenCursor cursor(obj->StreamData().substr(0, kCMapHeadBytes));
  Token before, last;
  for (Token t = cursor.Next(); t.kind != kEnd; before = std::move(last), last = std::move(t), t = cursor.Next()) {
    if (t.kind != kString) continue;
    if (t.text == "def" && before.kind == kName) {
      if (before.text == "/WMode" && last.kind == kNumber && wmode < 0) wmode = last.value;
      if (before.text == "/CMapName" && last.kind == kName && name.empty()) name = last.text;
    } else if (t.text == "usecmap" && use.kind == kEnd && last.kind == kName) {
      use = last;
    } else if (t.text == "begincodespacerange") {
      for (Token lo = cursor.Next(); lo.kind == kString && lo.text != "endcodespacerange"; lo = cursor.Next()) {
        (lo.text.size() >= 2 ? twoByte : oneByte) = true;
        cursor.Next();  // the range's high end
      }
    } else if (t.text == "endcmap" || t.text.ends_with("range") || t.text.ends_with("char")) {
      break;  // the mappings: begincidrange, beginbfchar, ...
    }
  }
  CMapInfo base;
  if (use.kind == kName) base = NamedCMap(use.text);
  if (use.kind == kReference && use.value != n && depth < kMaxCMapChain) base = ReadEmbeddedCMap(doc, use.value, depth + 1);
  CMapInfo info;
  info.encoding = EncodingOfName(name);
  if (info.encoding == kEncodingNone) info.encoding = base.encoding;
  if (info.encoding == kEncodingNone && twoByte && !oneByte) info.encoding = kEncodingIdentity;
  info.wmode = wmode >= 0 ? wmode : name.ends_with("-V") ? 1 : base.wmode;
  return info;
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

// Calls take(name, reference) for each "/Name N G R" entry of the dictionary
// the cursor stands in, up to the first entry that is not one.
template <typename Take>
void ReadNamedReferences(TokenCursor& cursor, Take take) {
  while (true) {
    const std::size_t before = cursor.pos();
    const Token name = cursor.Next();
    if (name.kind != kName) {
      cursor.set_pos(before);
      return;
    }
    const Token ref = cursor.Next();
    if (ref.kind != kReference) return;
    take(name.text, ref.value);
  }
}

// The same for the value of a resource key: a dictionary in place, or a
// reference to one.
template <typename Take>
void ReadResourceEntries(PdfDocument& doc, TokenCursor& cursor, Take take) {
  const Token next = cursor.Next();
  if (IsDelimiter(next, "<<")) {
    ReadNamedReferences(cursor, take);
  } else if (next.kind == kReference) {
    TokenCursor inner(doc.DictionaryText(next.value));
    ReadNamedReferences(inner, take);
  }
}

std::shared_ptr<ResourceSet> ReadResources(PdfDocument& doc, std::string_view text) {
  auto set = std::make_shared<ResourceSet>();
  TokenCursor cursor(text);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName) continue;
    if (t.text == "/XObject") {
      ReadResourceEntries(doc, cursor,
                          [&](const auto& name, auto ref) { set->xobjects[name] = ref; });
    } else if (t.text.starts_with("/Font")) {
      ReadResourceEntries(doc, cursor, [&](const auto& name, auto ref) {
        if (PdfFont* font = LoadFont(doc, ref)) set->fonts[name] = font;
      });
    }
  }
  return set;
}

// The object a key's value refers to, directly or as the first element of an
// array ("/DescendantFonts [5 0 R]"); 0 when none.
std::int32_t ReferenceOfKey(PdfDocument& doc, std::string_view dict, std::string_view key) {
  TokenCursor cursor(dict);
  int depth = 0;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (IsDelimiter(t, "<<")) ++depth;
    if (IsDelimiter(t, ">>")) --depth;
    if (depth != 0 || t.kind != kName || t.text != key) continue;
    const Token v = cursor.Next();
    if (v.kind == kReference) {
      const PdfObject* target = doc.LoadObject(v.value);
      if (target && target->type == kArray) {
        const Token first = NextToken(target->body, 0);
        return first.kind == kReference ? first.value : 0;
      }
      return v.value;
    }
    if (IsDelimiter(v, "[")) {
      const Token first = cursor.Next();
      return first.kind == kReference ? first.value : 0;
    }
    return 0;
  }
  return 0;
}

// The text of a key's value when it is an array, inline or referred to.
std::string_view ArrayOfKey(PdfDocument& doc, std::string_view dict, std::string_view key) {
  TokenCursor cursor(dict);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName || t.text != key) continue;
    const Token v = cursor.Next();
    if (IsDelimiter(v, "[")) return dict.substr(cursor.pos());
    if (v.kind == kReference) {
      const PdfObject* target = doc.LoadObject(v.value);
      if (target && target->type == kArray) return target->body;
    }
    return {};
  }
  return {};
}

// /W: "c [w1 w2 ...]" and "c1 c2 w" entries.
void ReadCidWidths(std::string_view array, PdfFont& font) {
  TokenCursor cursor(array);
  std::vector<std::int64_t> numbers;
  for (Token t = cursor.Next(); t.kind != kEnd && font.cidWidths.size() < kMaxWidths; t = cursor.Next()) {
    if (IsDelimiter(t, "]")) break;
    if (t.kind == kNumber) {
      numbers.push_back(t.value);
      if (numbers.size() == 3) {
        if (numbers[0] >= 0 && numbers[1] >= numbers[0]) {
          font.cidWidths.push_back({static_cast<std::uint32_t>(numbers[0]), static_cast<std::uint32_t>(numbers[1]),
                                    static_cast<std::int32_t>(numbers[2])});
        }
        numbers.clear();
      }
    } else if (IsDelimiter(t, "[") && numbers.size() == 1 && numbers[0] >= 0) {
      std::uint32_t cid = static_cast<std::uint32_t>(numbers[0]);
      for (Token w = cursor.Next(); w.kind == kNumber && font.cidWidths.size() < kMaxWidths; w = cursor.Next(), ++cid) {
        font.cidWidths.push_back({cid, cid, w.value});
      }
      numbers.clear();
    } else {
      break;
    }
  }
  std::stable_sort(font.cidWidths.begin(), font.cidWidths.end(),
                   [](const CidWidthRange& a, const CidWidthRange& b) { return a.first < b.first; });
}

std::span<const std::uint8_t> StreamBytes(PdfDocument& doc, std::int32_t n) {
  const PdfObject* obj = n ? doc.LoadObject(n) : nullptr;
  if (!obj || obj->type != kStream) return {};
  const std::string_view data = obj->StreamData();
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// What the embedded program adds: a TrueType cmap, a Type 1 built-in encoding.
void ReadFontFile(PdfDocument& doc, std::string_view descriptor, PdfFont& font) {
  if (const std::int32_t ff2 = ReferenceOfKey(doc, descriptor, "/FontFile2")) {
    font.glyphUnicode = TrueTypeGlyphUnicode(StreamBytes(doc, ff2));
  }
  if (const std::int32_t ff1 = ReferenceOfKey(doc, descriptor, "/FontFile")) {
    const std::span<const std::uint8_t> bytes = StreamBytes(doc, ff1);
    auto names = std::make_unique<std::array<std::string, 256>>(
        Type1BuiltInEncoding(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (std::any_of(names->begin(), names->end(), [](const std::string& n) { return !n.empty(); })) {
      font.builtIn = std::move(names);
    }
  }
}

// A Type 3 font's widths are in its glyph space, which /FontMatrix maps to
// text space; they are kept in thousandths like every other font's.
void ScaleType3Widths(std::string_view body, PdfFont& font) {
  const Token subtype = ValueOfKey(body, "/Subtype");
  if (subtype.kind != kName || subtype.text != "/Type3") return;
  const std::size_t key = body.find("/FontMatrix");
  if (key == std::string_view::npos) return;
  const std::size_t open = body.find('[', key);
  if (open == std::string_view::npos || open - key > 16) return;
  const std::string first(body.substr(open + 1, 32));
  char* end = nullptr;
  const float scale = std::strtof(first.c_str(), &end) * 1000.0f;
  if (end == first.c_str() || !(scale > 0.0f) || scale > 1e6f) return;
  for (std::int16_t& w : font.widths) {
    w = static_cast<std::int16_t>(std::clamp(static_cast<float>(w) * scale, -32768.0f, 32767.0f));
  }
}

void ReadFontProgram(PdfDocument& doc, std::string_view body, PdfFont& font) {
  const Token base = ValueOfKey(body, "/BaseFont");
  const bool namedSymbol = base.kind == kName && (base.text == "/Symbol" || base.text.ends_with("+Symbol"));
  const bool namedDingbats = base.kind == kName && (base.text == "/ZapfDingbats" || base.text.ends_with("+ZapfDingbats") ||
                                                    base.text == "/Dingbats" || base.text.ends_with("+Dingbats"));
  if (const std::int32_t cidFont = ReferenceOfKey(doc, body, "/DescendantFonts")) {
    const std::string_view cid = doc.DictionaryText(cidFont);
    const Token dw = ValueOfKey(cid, "/DW");
    if (dw.kind == kNumber) font.defaultWidth = dw.value;
    ReadCidWidths(ArrayOfKey(doc, cid, "/W"), font);
    const Token ordering = ValueOfKey(cid, "/Ordering");
    if (ordering.kind == kString) font.ordering = ordering.text;
    if (ordering.kind == kReference) {
      const PdfObject* o = doc.LoadObject(ordering.value);
      if (o && o->type == kString) font.ordering = NextToken(o->body, 0).text;
    }
    font.cidUnicode = CidToUnicodeTable(font.ordering);
    if (const std::int32_t map = ReferenceOfKey(doc, cid, "/CIDToGIDMap")) {
      const std::span<const std::uint8_t> bytes = StreamBytes(doc, map);
      for (std::size_t i = 0; i + 1 < bytes.size() && font.cidToGid.size() < kMaxWidths; i += 2) {
        font.cidToGid.push_back(static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
      }
    }
    if (const std::int32_t fd = ReferenceOfKey(doc, cid, "/FontDescriptor")) ReadFontFile(doc, doc.DictionaryText(fd), font);
    return;
  }
  if (const std::int32_t fd = ReferenceOfKey(doc, body, "/FontDescriptor")) ReadFontFile(doc, doc.DictionaryText(fd), font);
  // The Symbol and ZapfDingbats fonts without an encoding of their own read
  // their codes in their own encodings, not the Standard one.
  font.symbolEncoding = namedSymbol && font.encoding == kEncodingNone;
  font.dingbatsEncoding = namedDingbats && font.encoding == kEncodingNone;
}

}  // namespace

std::uint32_t ToUnicodeMap::Entry(std::uint32_t code) const {
  if (!table1.empty() && code >= low1 && code <= high1 && code - low1 < table1.size()) {
    if (table1[code - low1] != 0) return table1[code - low1];
  }
  if (!table2.empty() && code >= low2 && code <= high2 && code - low2 < table2.size()) return table2[code - low2];
  return 0;
}

bool ToUnicodeMap::Append(std::uint32_t code, std::string& out) const {
  const std::uint32_t e = Entry(code);
  if (e == 0) return false;
  if (e & kMultiple) {
    const std::size_t i = e & ~kMultiple;
    if (i >= texts.size()) return false;
    out += texts[i];
  } else {
    platform::unicode::AppendUtf8(out, static_cast<char32_t>(e));
  }
  return true;
}

ToUnicodeMap ParseToUnicodeMap(std::string_view cmap) {
  ToUnicodeMap map;
  TokenCursor cursor(cmap);
  std::int64_t count = 0;
  const auto value = [](const Token& t) { return static_cast<std::uint32_t>(t.value); };
  const auto ensureTables = [&map] {
    if (map.table1.empty() && map.high1 >= map.low1) map.table1.assign(map.high1 - map.low1 + 1, 0);
    if (map.table2.empty() && map.high2 >= map.low2) map.table2.assign(map.high2 - map.low2 + 1, 0);
  };
  // A map without a code space (some producers leave it out) is given the
  // two-byte space of the codes it lists, or the one-byte space.
  const auto defaultSpace = [&](std::uint32_t code, std::size_t srcBytes) {
    if (!map.table1.empty() || !map.table2.empty()) return;
    if (srcBytes >= 2 || code > 255) {
      map.low2 = 0;
      map.high2 = kMaxCode;
    } else {
      map.low1 = 0;
      map.high1 = 255;
    }
    ensureTables();
  };
  const auto put = [&map](std::uint32_t code, std::uint32_t entry) {
    if (!map.table1.empty() && code >= map.low1 && code <= map.high1) {
      PutEntry(map.table1, map.low1, code, entry);
    } else if (!map.table2.empty() && code >= map.low2 && code <= map.high2) {
      PutEntry(map.table2, map.low2, code, entry);
    }
  };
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
        if (l > 255 || h > 255 || lo.text.size() >= 2) {
          map.low2 = std::min(map.low2, l);
          map.high2 = std::max(map.high2, h);
        } else {
          map.low1 = std::min(map.low1, l);
          map.high1 = std::max(map.high1, h);
        }
      }
      if (cursor.Next().text != "endcodespacerange") break;
      ensureTables();
    } else if (t.text == "beginbfchar") {
      for (std::int64_t i = 0; i < count; ++i) {
        const Token src = cursor.Next();
        const Token dst = cursor.Next();
        if (src.kind != kString || dst.kind != kString) break;
        defaultSpace(value(src), src.text.size());
        put(value(src), MapEntry(map, dst.text, 0));
      }
      if (cursor.Next().text != "endbfchar") break;
    } else if (t.text == "beginbfrange") {
      bool ok = true;
      for (std::int64_t i = 0; i < count && ok; ++i) {
        const Token lo = cursor.Next();
        const Token hi = cursor.Next();
        if (lo.kind != kString || hi.kind != kString) {
          ok = false;
          break;
        }
        const std::uint32_t l = value(lo), h = std::min(value(hi), std::max(value(lo), kMaxCode));
        defaultSpace(l, lo.text.size());
        const Token dst = cursor.Next();
        if (IsDelimiter(dst, "[")) {
          // One destination per code, in order.
          std::uint32_t code = l;
          for (Token e = cursor.Next(); e.kind != kEnd && !IsDelimiter(e, "]"); e = cursor.Next()) {
            if (e.kind == kString && code <= h) put(code, MapEntry(map, e.text, 0));
            ++code;
          }
          continue;
        }
        if (dst.kind != kString) {
          ok = false;
          break;
        }
        // Each code adds its offset to the last unit of the destination.
        for (std::uint32_t code = l, n = 0; code <= h && n <= kMaxCode; ++code, ++n) {
          put(code, MapEntry(map, dst.text, n));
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

std::int32_t ResourceSet::FindXObject(std::string_view name) const {
  const auto it = xobjects.find(name);
  return it == xobjects.end() ? 0 : it->second;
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
  std::string_view widths;  // the /Widths array's text
  TokenCursor cursor(obj->body);
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName) continue;
    if (t.text.starts_with("/Encoding")) {
      const Token v = cursor.Next();
      if (v.kind == kName) {
        SetBaseEncoding(v.text, font);
        font.vertical = v.text.ends_with("-V");
      } else if (v.kind == kReference) {
        const PdfObject* target = doc.LoadObject(v.value);
        if (target && target->type == kStream) {
          const CMapInfo cmap = ReadEmbeddedCMap(doc, v.value, 0);
          font.encoding = cmap.encoding;
          font.vertical = cmap.wmode == 1;
        } else {
          ReadDifferences(doc.DictionaryText(v.value), font);
        }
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
        if (array && array->type == kArray) widths = array->body;
      } else if (IsDelimiter(v, "[")) {
        widths = obj->body.substr(cursor.pos());
      }
    }
  }
  // Read once the dictionary is: dvipdfmx writes /Widths before /FirstChar
  // and /LastChar.
  if (widths.data()) ReadWidths(widths, font);
  ReadFontProgram(doc, obj->body, font);
  ScaleType3Widths(obj->body, font);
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

namespace {

bool IsComposite(const PdfFont& font) {
  return font.encoding == kEncodingIdentity || font.encoding == kEncodingUnicodeCMap;
}

// Appends a Shift_JIS code (one byte, or lead << 8 | trail) as UTF-8; an
// undefined code gives U+FFFD.
void AppendSjisCode(std::string& out, std::uint16_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
    return;
  }
  const std::optional<char16_t> unit = platform::cp932::DecodeCode(code);
  platform::unicode::AppendUtf8(out, unit ? static_cast<char32_t>(*unit) : platform::unicode::kReplacementCharacter);
}

// A text of the Latin glyph table (ASCII, the yen byte or the ellipsis pair) as UTF-8.
void AppendLegacyText(std::string& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    const auto b = static_cast<std::uint8_t>(*p);
    if (platform::cp932::IsLeadByte(b) && p[1]) {
      AppendSjisCode(out, static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(p[1])));
      ++p;
    } else {
      AppendSjisCode(out, b);
    }
  }
}

BaseEncoding BaseOf(const PdfFont& font) {
  if (font.encoding == kEncodingWinAnsi) return BaseEncoding::kWinAnsi;
  if (font.encoding == kEncodingMacRoman) return BaseEncoding::kMacRoman;
  if (font.dingbatsEncoding) return BaseEncoding::kZapfDingbats;
  return font.symbolEncoding ? BaseEncoding::kSymbol : BaseEncoding::kStandard;
}

// A code of a simple font without a map entry: its /Differences glyph, the
// embedded program's own encoding, else its base encoding.
void AppendSimpleCode(const PdfFont& font, std::uint8_t b, DecodeMode mode, std::string& out) {
  if (font.differenceNames) {
    const std::string& name = (*font.differenceNames)[b];
    if (!name.empty()) {
      if (!mode.unicode && font.differences && !(*font.differences)[b].empty()) {
        AppendLegacyText(out, (*font.differences)[b].c_str());
        return;
      }
      if (AppendGlyphNameText(name, out)) return;
      if (font.dingbatsEncoding && AppendDingbatsGlyphText(name, out)) return;
    }
  }
  if (font.builtIn && font.encoding == kEncodingNone && !font.standardEncoding && !(*font.builtIn)[b].empty()) {
    if (AppendGlyphNameText((*font.builtIn)[b], out)) return;
  }
  const BaseEncoding base = BaseOf(font);
  if (!mode.unicode && base != BaseEncoding::kSymbol && base != BaseEncoding::kZapfDingbats) {
    if (const char* text = SimpleText(font, b)) {
      AppendLegacyText(out, text);
      return;
    }
  }
  if (const char32_t cp = EncodingUnicode(base, b)) platform::unicode::AppendUtf8(out, cp);
}

// The collections give the glyphs for vertical writing their vertical
// presentation forms; the text is the ordinary character.
char32_t HorizontalForm(char32_t c) {
  static constexpr char16_t kForms[] = {
      0xFF0C, 0x3001, 0x3002, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0x3016, 0x3017, 0x2026,  // U+FE10..FE19
  };
  static constexpr char16_t kCompatibility[] = {
      0x2025, 0x2014, 0x2013, 0xFF3F, 0xFF3F, 0xFF08, 0xFF09, 0xFF5B, 0xFF5D, 0x3014, 0x3015,  // U+FE30..FE3A
      0x3010, 0x3011, 0x300A, 0x300B, 0x3008, 0x3009, 0x300C, 0x300D, 0x300E, 0x300F,          // U+FE3B..FE44
  };
  if (c >= 0xFE10 && c <= 0xFE19) return kForms[c - 0xFE10];
  if (c >= 0xFE30 && c <= 0xFE44) return kCompatibility[c - 0xFE30];
  return c;
}

// A two-byte code of an Identity font: the map, the embedded TrueType cmap,
// the collection's table, else (Japanese collection) the built-in CID table.
void AppendCidCode(const PdfFont& font, std::uint32_t cid, std::string& out) {
  if (font.toUnicode && font.toUnicode->Append(cid, out)) return;
  if (!font.glyphUnicode.empty()) {
    const std::uint32_t gid = font.cidToGid.empty() ? cid : cid < font.cidToGid.size() ? font.cidToGid[cid] : 0;
    if (gid < font.glyphUnicode.size() && font.glyphUnicode[gid] != 0) {
      platform::unicode::AppendUtf8(out, font.glyphUnicode[gid]);
      return;
    }
  }
  if (cid < font.cidUnicode.size() && font.cidUnicode[cid] != 0) {
    platform::unicode::AppendUtf8(out, HorizontalForm(font.cidUnicode[cid]));
    return;
  }
  if (font.ordering.empty() || font.ordering == "Japan1") AppendCid(out, cid);
}

// EUC-JP pair to Shift_JIS.
std::uint16_t EucToSjis(std::uint8_t lead, std::uint8_t trail) {
  const unsigned row = lead - 0x80u, cell = trail - 0x80u;  // JIS X 0208, 0x21..0x7E each
  const unsigned sjLead = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
  const unsigned sjTrail = (row & 1) ? cell + (cell >= 0x60 ? 0x20 : 0x1F) : cell + 0x7E;
  return static_cast<std::uint16_t>(sjLead << 8 | sjTrail);
}

void Push(std::vector<ShownCode>& out, std::string&& text, float width, bool wordSpace, DecodeMode mode) {
  // A no-break space glyph is a blank like any other (Shift_JIS has no form for it).
  if (text == "\xC2\xA0") text = " ";
  // Shift_JIS has no Latin ligatures either: their letters instead of "?".
  static constexpr const char* kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  if (!mode.unicode && text.size() == 3 && text[0] == '\xEF' && text[1] == '\xAC' &&
      static_cast<unsigned char>(text[2]) >= 0x80 && static_cast<unsigned char>(text[2]) <= 0x86) {
    text = kLigatures[static_cast<unsigned char>(text[2]) - 0x80];
  }
  out.push_back({std::move(text), width, wordSpace});
}

}  // namespace

int CodeWidth(const PdfFont& font, std::uint32_t code) {
  if (IsComposite(font)) {
    const auto it = std::upper_bound(font.cidWidths.begin(), font.cidWidths.end(), code,
                                     [](std::uint32_t c, const CidWidthRange& r) { return c < r.first; });
    if (it != font.cidWidths.begin() && code <= std::prev(it)->last) return std::prev(it)->width;
    return font.defaultWidth;
  }
  if (code > 255) return 1000;
  const std::int64_t i = std::int64_t{code} - font.firstChar;
  if (!font.widths.empty() && static_cast<std::int64_t>(code) >= font.firstChar &&
      static_cast<std::int64_t>(code) <= font.lastChar && i >= 0 && i < static_cast<std::int64_t>(font.widths.size())) {
    return font.widths[static_cast<std::size_t>(i)];
  }
  return 600;
}

void AppendCid(std::string& out, std::uint32_t cid) {
  if (cid < 231) {
    // CIDs 1..95 are the proportional ASCII glyphs; the rest of this block has
    // no single-byte form.
    if (cid >= 1 && cid <= 95) {
      out.push_back(static_cast<char>(cid + 31));
    } else if (cid != 0) {
      AppendSjisCode(out, kUnmappedCid);
    }
    return;
  }
  AppendSjisCode(out, CidToShiftJis(cid));
}

void DecodeString(const PdfFont* font, std::string_view bytes, bool hex, DecodeMode mode, std::vector<ShownCode>& out) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (font && IsComposite(*font)) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const std::uint32_t code = static_cast<std::uint32_t>(byte(i)) << 8 | byte(i + 1);
      std::string text;
      if (font->encoding == kEncodingIdentity) {
        AppendCidCode(*font, code, text);
      } else if (!(font->toUnicode && font->toUnicode->Append(code, text))) {
        platform::unicode::AppendUtf8(text, code >= 0xD800 && code <= 0xDFFF ? platform::unicode::kReplacementCharacter : code);
      }
      Push(out, std::move(text), static_cast<float>(CodeWidth(*font, code)), false, mode);
    }
    return;
  }
  const bool passThrough = !font || font->encoding == kEncodingShiftJisCMap || font->encoding == kEncodingEucCMap ||
                           (hex && font->encoding == kEncodingNone && !font->toUnicode && !font->differenceNames &&
                            !font->builtIn && !font->symbolEncoding && !font->dingbatsEncoding);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = byte(i);
    std::string text;
    if (passThrough) {
      // Shift_JIS (or EUC-JP) as it stands in the string, a pair at a lead byte.
      if (hex && b == 0) continue;
      const bool euc = font && font->encoding == kEncodingEucCMap;
      std::uint32_t code = b;
      if (euc && b >= 0xA1 && b <= 0xFE && i + 1 < bytes.size() && byte(i + 1) >= 0xA1) {
        code = static_cast<std::uint32_t>(b) << 8 | byte(++i);
        if (!(font->toUnicode && font->toUnicode->Append(code, text))) AppendSjisCode(text, EucToSjis(b, byte(i)));
      } else if (!euc && platform::cp932::IsLeadByte(b) && i + 1 < bytes.size()) {
        code = static_cast<std::uint32_t>(b) << 8 | byte(++i);
        if (!(font && font->toUnicode && font->toUnicode->Append(code, text))) {
          AppendSjisCode(text, static_cast<std::uint16_t>(code));
        }
      } else if (!(font && font->toUnicode && font->toUnicode->Append(b, text))) {
        AppendSjisCode(text, b);
      }
      Push(out, std::move(text), font ? static_cast<float>(CodeWidth(*font, code)) : 0.0f, code == 32, mode);
      continue;
    }
    if (hex && b == 0 && !font->toUnicode && !font->differenceNames && !font->builtIn) continue;
    if (!(font->toUnicode && font->toUnicode->Append(b, text))) AppendSimpleCode(*font, b, mode, text);
    Push(out, std::move(text), static_cast<float>(CodeWidth(*font, b)), b == 32, mode);
  }
}

}  // namespace scrivo::pdf
