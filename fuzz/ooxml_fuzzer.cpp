// The Office Open XML reader. Input starting with "PK" is the file itself.
// Otherwise the first byte picks the kind (0 Word, 1 Excel, 2 PowerPoint) and
// the sheet options (bits 2..5), and the rest is the package's parts
// separated by "\n--\n" (main part first, then in turn the notes, headers,
// sheets, shared strings, styles, slides), packed here with correct
// checksums so that the mutations reach the XML readers instead of failing
// the zip layer.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/readers/ooxml/ooxml_reader.h"

namespace {

// Writes the low `bytes` bytes of v, least significant first, as zip fields require; for example,
// 0x04034b50 with 4 bytes gives 50 4B 03 04. Any higher bits are dropped.
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Every member is stored uncompressed (method 0). So both size fields hold the content length, and
// the CRC is taken over the raw content. Local headers with their contents come first, then the
// central directory, then the end record that points back at it.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, central;
  for (const auto& [name, content] : members) {
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    // The position of this member's local header, which the central entry records so a reader can
    // seek to it.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto size = static_cast<std::uint32_t>(content.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    // Local header fields in order: signature, version 20, flags, method, time and date (all
    // zero), CRC, both sizes, name length, extra length.
    Put(out, 0x04034b50, 4);
    Put(out, 20, 2);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, 0, 4);
    Put(out, crc, 4);
    Put(out, size, 4);
    Put(out, size, 4);
    Put(out, nameSize, 2);
    Put(out, 0, 2);
    out += name;
    out += content;
    // Central entry fields in order: signature, versions made by and needed, flags, method, time
    // and date, CRC, both sizes, name, extra and comment lengths, disk, internal and external
    // attributes, local header offset.
    Put(central, 0x02014b50, 4);
    Put(central, 20, 2);
    Put(central, 20, 2);
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, 0, 4);
    Put(central, crc, 4);
    Put(central, size, 4);
    Put(central, size, 4);
    Put(central, nameSize, 2);
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, 0, 4);
    Put(central, offset, 4);
    central += name;
  }
  // The central directory starts right after the last member's content, and the end record must
  // give that offset.
  const auto at = static_cast<std::uint32_t>(out.size());
  out += central;
  // End record: signature, both disk numbers 0, entry count on this disk and in total, directory
  // size, directory offset, comment length 0.
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(members.size()), 2);
  Put(out, static_cast<std::uint32_t>(members.size()), 2);
  Put(out, static_cast<std::uint32_t>(central.size()), 4);
  Put(out, at, 4);
  Put(out, 0, 2);
  return out;
}

// Ids are numbered rId1, rId2, and so on in list order. Each type is appended to the
// officeDocument relationships namespace.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& typeTargets) {
  std::string xml =
      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
  int id = 1;
  for (const auto& [type, target] : typeTargets) {
    xml += "<Relationship Id='rId" + std::to_string(id++) +
           "' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "' Target='" + target + "'/>";
  }
  return xml + "</Relationships>";
}

// kind must be 0, 1 or 2, because it indexes the tables below. parts[0] becomes the main part, and
// parts[i] fills the target of kParts[kind][i - 1]. The main part's relationships always name
// every target, even one that gets no member.
std::string Package(int kind, const std::vector<std::string>& parts) {
  static const char* kMain[] = {"word/document.xml", "xl/workbook.xml", "ppt/presentation.xml"};
  static const char* kType[] = {"wordprocessingml.document.main+xml",
                                "spreadsheetml.sheet.main+xml",
                                "presentationml.presentation.main+xml"};
  static const std::vector<std::vector<std::pair<std::string, std::string>>> kParts = {
      {{"footnotes", "footnotes.xml"},
       {"endnotes", "endnotes.xml"},
       {"header", "header1.xml"},
       {"footer", "footer1.xml"}},
      {{"worksheet", "worksheets/sheet1.xml"},
       {"sharedStrings", "sharedStrings.xml"},
       {"styles", "styles.xml"},
       {"worksheet", "worksheets/sheet2.xml"}},
      {{"slide", "slides/slide1.xml"}, {"slide", "slides/slide2.xml"}},
  };
  const std::string main = kMain[kind];
  // For example, "word/document.xml" gives the folder "word/" and the relationships path
  // "word/_rels/document.xml.rels".
  const std::string folder = main.substr(0, main.find('/') + 1);
  std::vector<std::pair<std::string, std::string>> members = {
      {"[Content_Types].xml",
       std::string("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                   "<Override PartName='/") +
           main + "' ContentType='application/vnd.openxmlformats-officedocument." + kType[kind] +
           "'/></Types>"},
      {"_rels/.rels", Rels({{"officeDocument", main}})},
      {main, parts.empty() ? std::string() : parts[0]},
      {folder + "_rels/" + main.substr(folder.size()) + ".rels", Rels(kParts[kind])},
  };
  // For example, with kind 2 and four parts, parts 1 and 2 become the two slides, and part 3 is
  // dropped because only two targets exist.
  for (std::size_t i = 1; i < parts.size() && i - 1 < kParts[kind].size(); ++i) {
    members.emplace_back(folder + kParts[kind][i - 1].second, parts[i]);
  }
  return StoredZip(members);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  scrivo::SheetOptions options;
  std::string file;
  // A real zip is passed through untouched, with no control byte taken off.
  if (input.starts_with("PK")) {
    file = input;
  } else {
    if (input.empty()) return 0;
    const auto control = static_cast<std::uint8_t>(input[0]);
    input.remove_prefix(1);
    // Bits 0 and 1 of the control byte pick the kind. Bit 4 is inverted, so when it is clear,
    // numbers are included.
    options.cells.labels = (control >> 2) & 1;
    options.cells.perLine = (control >> 3) & 1;
    options.includeNumbers = ((control >> 4) & 1) == 0;
    options.listSharedStrings = (control >> 5) & 1;
    std::vector<std::string> parts;
    // At most 8 parts are split off, and the eighth keeps any later separators. For example,
    // "a\n--\nb" gives {"a", "b"}.
    while (parts.size() < 8) {
      const std::size_t cut = input.find("\n--\n");
      parts.emplace_back(input.substr(0, cut));
      if (cut == std::string_view::npos) break;
      input.remove_prefix(cut + 4);
    }
    // A kind value of 3 wraps to 0, the Word package.
    file = Package((control & 3) % 3, parts);
  }
  // The name is "fuzz.docx" whatever the kind, so the reader's choice rests on the package
  // content.
  const auto in = scrivo::InputFile::FromBytes("fuzz.docx",
                                               std::vector<std::uint8_t>(file.begin(), file.end()));
  (void)scrivo::OoxmlReader().Read(in, options);
  return 0;
}
