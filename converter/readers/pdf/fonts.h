// Fonts of a page and the decoding of shown string bytes into UTF-8 text:
// encodings, /Differences, built-in encodings, /Widths and /W, ToUnicode maps,
// the Adobe CID collections and embedded TrueType cmaps. Fonts are read once
// per font dictionary and owned by that dictionary's object.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivo::pdf {

class PdfDocument;

enum EncodingKind : int {
  kEncodingNone = 0,
  kEncodingIdentity = 1,
  kEncodingShiftJisCMap = 2,
  kEncodingEucCMap = 3,
  kEncodingWinAnsi = 6,
  kEncodingMacRoman = 7,
  kEncodingUnicodeCMap = 8,  // UniJIS-UCS2-H and the like: codes are UTF-16 units
};

// Character codes to text, for one-byte and two-byte codes. An entry is 0
// (the code is not listed), a code point, or kMultiple + an index into
// `texts` (a destination of several characters: a ligature, a surrogate pair).
struct ToUnicodeMap {
  static constexpr std::uint32_t kMultiple = 0x80000000;
  std::uint32_t low1 = 255, high1 = 0;
  std::vector<std::uint32_t> table1;
  std::uint32_t low2 = 0xFFFF, high2 = 0;
  std::vector<std::uint32_t> table2;
  std::vector<std::string> texts;  // UTF-8

  // Appends the text of a code; false when the map does not list it.
  bool Append(std::uint32_t code, std::string& out) const;
  // The entry of a code (0 when not listed).
  std::uint32_t Entry(std::uint32_t code) const;
  // The code's character when it is one BMP character, else 0.
  std::uint16_t Lookup(std::uint32_t code) const {
    const std::uint32_t e = Entry(code);
    return e <= 0xFFFF ? static_cast<std::uint16_t>(e) : 0;
  }
};

// Reads a ToUnicode CMap text; a section whose end keyword does not follow
// stops the parse, keeping what was read before.
ToUnicodeMap ParseToUnicodeMap(std::string_view cmap);

struct CidWidthRange {
  std::uint32_t first, last;
  std::int32_t width;
};

struct PdfFont {
  std::int32_t objectNumber = 0;
  const ToUnicodeMap* toUnicode = nullptr;  // owned by its stream object
  int encoding = kEncodingNone;
  bool vertical = false;   // writing mode 1 (a -V CMap, an embedded CMap's /WMode 1)
  std::int32_t firstChar = 0;
  std::int32_t lastChar = 0;
  std::vector<std::int16_t> widths;
  // Per code the Shift_JIS text of its /Differences glyph in the Latin glyph
  // table; empty = no difference there.
  std::unique_ptr<std::array<std::string, 256>> differences;
  // Per code the /Differences glyph name (without "/"); empty = none.
  std::unique_ptr<std::array<std::string, 256>> differenceNames;
  // Glyph names of the embedded Type 1 program's own encoding.
  std::unique_ptr<std::array<std::string, 256>> builtIn;
  bool standardEncoding = false;  // /StandardEncoding named: the program's own encoding does not apply
  bool symbolEncoding = false;    // the Symbol font's own encoding applies
  bool dingbatsEncoding = false;  // the ZapfDingbats font's own encoding applies
  // Composite fonts.
  std::int32_t defaultWidth = 1000;        // /DW
  std::vector<CidWidthRange> cidWidths;    // /W, sorted by first CID
  std::string ordering;                    // /CIDSystemInfo /Ordering
  std::span<const char32_t> cidUnicode;    // the collection's CID -> Unicode table
  std::vector<char32_t> glyphUnicode;      // embedded TrueType: glyph -> Unicode
  std::vector<std::uint16_t> cidToGid;     // /CIDToGIDMap stream; empty = identity
};

// The fonts and form XObjects of one page by resource name ("/F1"); the fonts belong to their objects.
struct ResourceSet {
  std::int32_t objectNumber = 0;  // 0 when inline
  std::map<std::string, PdfFont*, std::less<>> fonts;
  std::map<std::string, std::int32_t, std::less<>> xobjects;  // name -> object number

  const PdfFont* Find(std::string_view name) const;
  std::int32_t FindXObject(std::string_view name) const;
};

// The resources of dictionary object n (read once and shared), or of the inline
// text that follows a "<<".
std::shared_ptr<const ResourceSet> LoadResourceSet(PdfDocument& doc, std::int32_t n);
std::shared_ptr<const ResourceSet> LoadInlineResourceSet(PdfDocument& doc, std::string_view text);
// The font of font dictionary object n, created on first use; null when n is no object.
PdfFont* LoadFont(PdfDocument& doc, std::int32_t n);

// Shift_JIS text of code 0..255 of a simple font in the Latin glyph table, by
// /Differences or its Latin encoding; null when none.
const char* SimpleText(const PdfFont& font, int code);
// Width of a code in thousandths of text space.
int CodeWidth(const PdfFont& font, std::uint32_t code);

// One code of a shown string, decoded.
struct ShownCode {
  std::string text;        // UTF-8; empty when the code means nothing
  float width = 0;         // thousandths of text space
  bool wordSpace = false;  // a single-byte code 32: word spacing applies
};

// How a text is to be decoded: `unicode` keeps every character; without it
// the Latin glyphs keep the ASCII forms of the Latin glyph table ("e" for
// "é", "(C)" for "©"), which the Shift_JIS output has always given.
struct DecodeMode {
  bool unicode = true;
};

// Splits the bytes of one shown string into codes by the font's encoding and
// decodes each. `hex`: the string was written <...>.
void DecodeString(const PdfFont* font, std::string_view bytes, bool hex, DecodeMode mode, std::vector<ShownCode>& out);

// Appends an Adobe-Japan1 CID as UTF-8 through the built-in table.
void AppendCid(std::string& out, std::uint32_t cid);

}  // namespace scrivo::pdf
