// The zip layer and the XML layer on arbitrary bytes: open the archive, then
// stream every entry (with a small budget, so bombs stop early) through the
// XML parser, and read it whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xml/xml_parser.h"
#include "platform/zip/zip_archive.h"

namespace {

class Counter : public platform::xml::XmlHandler {
 public:
  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& a) override {
    bytes += name.ns.size() + name.local.size();
    a.ForEach([this](const platform::xml::XmlName& n, std::string_view v) {
      bytes += n.local.size() + v.size();
    });
  }
  void EndElement(const platform::xml::XmlName& name) override { bytes += name.local.size(); }
  void Characters(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::ByteSpan bytes(data, size);
  (void)platform::zip::ZipArchive::HasSignature(bytes);
  auto archive = platform::zip::ZipArchive::Open(bytes, 16u << 20);
  if (!archive) {
    // Not a zip: the bytes as an XML document.
    Counter counter;
    platform::xml::ParseXml(std::string_view(reinterpret_cast<const char*>(data), size), counter);
    return 0;
  }
  for (const platform::zip::ZipEntry& entry : archive->Entries()) {
    Counter counter;
    platform::xml::XmlParser parser(counter);
    if (archive->Stream(entry,
                        [&parser](std::string_view chunk) { return parser.Feed(chunk, false); })) {
      parser.Feed({}, true);
    }
    (void)archive->Read(entry.name);
  }
  return 0;
}
