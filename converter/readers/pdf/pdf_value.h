// A PDF value parsed whole into a small tree: for dictionaries whose nested
// values matter (an image's /ColorSpace array with its lookup string, a
// /DecodeParms array, real numbers in /Decode). Bounded in depth and size;
// what cannot be parsed becomes null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scrivo::pdf {

class PdfDocument;

struct PdfValue {
  enum Kind : std::uint8_t { kNull, kBool, kNumber, kName, kString, kArray, kDict, kRef };
  Kind kind = kNull;
  double number = 0;       // kNumber; kBool: 1 or 0
  std::string text;        // kName without the slash; kString: its bytes
  std::int32_t ref = 0;    // kRef: the object number
  std::vector<PdfValue> items;                           // kArray
  std::vector<std::pair<std::string, PdfValue>> entries;  // kDict, keys without the slash

  // The value of a key (kDict), or a null value.
  const PdfValue& Get(std::string_view key) const;
  bool IsName(std::string_view name) const { return kind == kName && text == name; }
};

// One value at the start of `text` ("<< ... >>", "[ ... ]", a number, ...).
PdfValue ParseValue(std::string_view text);
// A dictionary's body, as PdfObject::body holds it (without "<<" and ">>").
PdfValue ParseDictionaryBody(std::string_view body);

// The value itself, or the object it refers to (once; depth-bounded for
// references to references). Streams give their dictionary.
PdfValue Resolve(PdfDocument& doc, const PdfValue& value);

}  // namespace scrivo::pdf
