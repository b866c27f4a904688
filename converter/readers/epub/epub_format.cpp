/*
 * Registers EPUB as a zip whose mimetype entry begins with "application/epub+zip", read by a
 * default EpubReader that ignores the conversion options.
 */
#include "converter/readers/epub/epub_format.h"

#include "converter/readers/epub/epub_reader.h"

namespace scrivo {

FormatRow EpubFormat() {
  return {"EPUB", "epub", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (facts.IsZip() && facts.ZipMimetype().starts_with("application/epub+zip")) {
              return ContentMatch{Confidence::kCertain, "epub"};
            }
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions&) { return EpubReader().Read(f); }};
}

}  // namespace scrivo
