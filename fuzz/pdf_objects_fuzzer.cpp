// PDF tokens and objects on arbitrary bytes: every token of the text, then the
// cross-reference chain and every object it names, with its fonts and maps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pdf = scrivo::pdf;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pdf::TokenCursor cursor(text);
  for (pdf::Token t = cursor.Next(); t.kind != pdf::kEnd; t = cursor.Next()) {
  }
  (void)pdf::ParseToUnicodeMap(text);
  pdf::PdfDocument doc;
  if (doc.Open(std::span<const std::uint8_t>(data, size)) != pdf::PdfDocument::OpenResult::kOk) return 0;
  for (std::size_t n = 0; n < doc.ObjectCount() && n < 10000; ++n) {
    const auto i = static_cast<std::int32_t>(n);
    pdf::PdfObject* obj = doc.LoadObject(i);
    if (obj && obj->type == pdf::kDictionary) (void)pdf::LoadFont(doc, i);
  }
  return 0;
}
