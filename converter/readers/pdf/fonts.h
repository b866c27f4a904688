// Fonts of a page and the decoding of shown string bytes into Shift_JIS output
// bytes: encodings, /Differences, /Widths and ToUnicode maps. Fonts are read
// once per font dictionary and owned by that dictionary's object.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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
};

// Character codes to UTF-16 units, for one-byte and two-byte codes.
struct ToUnicodeMap {
  std::uint32_t low1 = 255, high1 = 0;
  std::vector<std::uint16_t> table1;
  std::uint32_t low2 = 0xFFFF, high2 = 0;
  std::vector<std::uint16_t> table2;

  // The unit of a code; 0 when the code is not mapped.
  std::uint16_t Lookup(std::uint32_t code) const;
};

// Reads a ToUnicode CMap text; a section whose end keyword does not follow
// stops the parse, keeping what was read before.
ToUnicodeMap ParseToUnicodeMap(std::string_view cmap);

struct PdfFont {
  std::int32_t objectNumber = 0;
  const ToUnicodeMap* toUnicode = nullptr;  // owned by its stream object
  int encoding = kEncodingNone;
  std::int32_t firstChar = 0;
  std::int32_t lastChar = 0;
  std::vector<std::int16_t> widths;
  // Per code the output text of its /Differences glyph; empty = no difference.
  std::unique_ptr<std::array<std::string, 256>> differences;
};

// The fonts of one page by resource name ("/F1"); the fonts belong to their objects.
struct ResourceSet {
  std::int32_t objectNumber = 0;  // 0 when inline
  std::map<std::string, PdfFont*, std::less<>> fonts;

  const PdfFont* Find(std::string_view name) const;
};

// The resources of dictionary object n (read once and shared), or of the inline
// text that follows a "<<".
std::shared_ptr<const ResourceSet> LoadResourceSet(PdfDocument& doc, std::int32_t n);
std::shared_ptr<const ResourceSet> LoadInlineResourceSet(PdfDocument& doc, std::string_view text);
// The font of font dictionary object n, created on first use; null when n is no object.
PdfFont* LoadFont(PdfDocument& doc, std::int32_t n);

// Text of code 0..255 of a simple font, by /Differences or its Latin
// encoding; null when none.
const char* SimpleText(const PdfFont& font, int code);
// Width of a code in thousandths of text space.
int CodeWidth(const PdfFont& font, std::uint32_t code);

// Appends the Shift_JIS form of one UTF-16 unit ('?' when it has none; the
// unit 0, an unmapped code, appends nothing).
void AppendUnicode(std::string& out, std::uint16_t unit);
// Appends an Adobe-Japan1 CID as Shift_JIS.
void AppendCid(std::string& out, std::uint32_t cid);
// Appends a two-byte code of an Identity font.
void AppendIdentityCode(const PdfFont& font, std::uint32_t code, std::string& out);
// Appends one byte of a string shown in a font that is not Identity (or in no
// font). Returns true when the byte was passed through as a Shift_JIS lead
// byte whose trail byte, the next string byte, is to be appended as it is.
bool AppendSimpleByte(const PdfFont* font, std::uint8_t b, bool hex, std::string& out);

}  // namespace scrivo::pdf
