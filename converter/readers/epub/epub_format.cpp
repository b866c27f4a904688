#include "converter/readers/epub/epub_format.h"

#include "converter/core/reader_adapter.h"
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
          [](const InputFile& f, const ConvertOptions&) {
            EpubReader reader;
            auto text = reader.Read(f);
            return ResultOf(std::move(text), reader.LastError());
          }};
}

}  // namespace scrivo
