/*
 * Feeds one RTF byte string under several Word-family file names through
 * DocumentConverter::Dispatch. With docReader 1 the Word reader converts it to UTF-8 text and
 * marks it handled. With 0 the RTF source comes back unconverted and Handled() stays false.
 */
#include <gtest/gtest.h>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo {
namespace {

// Every extension of the Word row reaches the Word reader, which goes by content.
TEST(WordDispatch, ExtensionsOfTheWordRow) {
  const std::string rtf = "{\\rtf1\\par Hi}";
  struct Case {
    const char* name;
    int docReader;
    std::string text;
  };
  const Case cases[] = {
      {"a.rtf", 1, "\r\nHi"}, {"a.WRI", 1, "\r\nHi"}, {"a.dot", 1, "\r\nHi"},
      {"a.wbk", 1, "\r\nHi"}, {"a.doc", 1, "\r\nHi"}, {"a.doc", 0, rtf},
  };
  for (const Case& c : cases) {
    ConvertOptions options;
    options.docReader = static_cast<DocReaderChoice>(c.docReader);
    const auto bytes = platform::AsBytes(rtf);
    DocumentConverter converter(Formats());
    const auto text =
        converter.Dispatch(InputFile::FromBytes(c.name, {bytes.begin(), bytes.end()}), options);
    EXPECT_EQ(text, c.text) << c.name << " " << c.docReader;
    // Handled() must follow the reader choice alone, whatever the extension, since every case uses
    // the same RTF bytes.
    EXPECT_EQ(converter.Handled(), c.docReader == 1) << c.name;
    if (c.docReader == 1) {
      EXPECT_EQ(text.encoding, TextEncoding::kUtf8) << c.name;
    }
  }
}

}  // namespace
}  // namespace scrivo
