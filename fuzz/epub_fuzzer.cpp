// The EPUB reader on arbitrary bytes. With bit 0 of the first byte set, the
// rest is one XHTML chapter given straight to the chapter walker; otherwise
// it is the whole book (a zip archive).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/text_sink.h"
#include "converter/readers/epub/book_package.h"
#include "converter/readers/epub/chapter_text.h"
#include "converter/readers/epub/epub_reader.h"
#include "platform/xml/xml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool chapter = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (chapter) {
    scrivo::TextSink sink(scrivo::TextEncoding::kUtf8, std::size_t{1} << 20);
    scrivo::epub::ChapterText handler(sink);
    platform::xml::XmlParser::Options options;
    options.undeclaredEntities = true;
    platform::xml::ParseXml(rest, handler, options);
    handler.Finish();
    (void)scrivo::epub::ResolveHref(rest.substr(0, rest.size() / 2), rest.substr(rest.size() / 2));
    return 0;
  }
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  (void)scrivo::EpubReader(std::size_t{1} << 20, std::size_t{64} << 20)
      .Read(scrivo::InputFile::FromBytes("fuzz.epub", std::move(bytes)));
  return 0;
}
