/*
 * Produces the byte layouts the OASYS reader tests feed in. Records serialises each Record as
 * kind, subtype, a big-endian 16-bit length and the body. Oa2Document uses it to lay out a fixed
 * preamble, the text record's name, a size record and then the text split into data records,
 * ending with a zero byte. OasFile puts a 0x300-byte zero header in front of cells built by
 * SjisToCells, and Oa3Document wraps a text stream and its list stream in a compound file.
 */
#include "tests/readers/oasys/oasys_builder.h"

#include "platform/cp932/cp932.h"
#include "tests/support/compound_file_writer.h"

namespace testsupport::oasys {

Bytes TextRecordName() { return {0x35, 0xC4, 0xD6, 0xE2, 0xE3, 0xE7, 0xE3, 0x40, 0x40}; }

Record NameRecord(const Bytes& name) { return {0xF4, 0, name}; }

Record SizeRecord(std::uint32_t total) {
  Record r{0xF4, 6, {}};
  AppendU32be(r.body, total);
  return r;
}

Bytes Records(const std::vector<Record>& records) {
  Bytes out;
  for (const Record& r : records) {
    out.push_back(r.kind);
    out.push_back(r.subtype);
    // A negative declaredLength means the body's real size. A nonnegative one is written as given
    // even when the body is shorter, so tests can claim bytes that never follow.
    const auto length = r.declaredLength < 0 ? r.body.size() : static_cast<std::size_t>(r.declaredLength);
    AppendU16be(out, static_cast<std::uint16_t>(r.headerOnly ? 0 : length));
    if (!r.headerOnly) out.insert(out.end(), r.body.begin(), r.body.end());
  }
  return out;
}

Bytes Oa2Document(const Bytes& text, std::size_t piece) {
  std::vector<Record> records = {{0xF1, 0, {}, -1, true}, NameRecord({'H', 'E', 'A', 'D'}),
                                 {0xF0, 0, {'x', 'y'}}, NameRecord(TextRecordName()),
                                 SizeRecord(static_cast<std::uint32_t>(text.size()))};
  // Each data record holds at most piece bytes, so 10 bytes with piece 4 give records of 4, 4 and
  // 2. An empty text gives no data records.
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::size_t n = std::min(piece, text.size() - at);
    records.push_back({0xF0, 0, Bytes(text.begin() + static_cast<std::ptrdiff_t>(at),
                                      text.begin() + static_cast<std::ptrdiff_t>(at + n))});
  }
  Bytes out = Records(records);
  out.push_back(0x00);  // end of the records
  return out;
}

Bytes OasFile(const Bytes& cells) {
  Bytes out(0x300, 0);
  out.insert(out.end(), cells.begin(), cells.end());
  return out;
}

Bytes SjisToCells(std::string_view sjis) {
  Bytes out;
  for (std::size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    if (platform::cp932::IsLeadByte(b) && i + 1 < sjis.size()) {
      const std::uint16_t jis = platform::cp932::SjisToJis(b, static_cast<std::uint8_t>(sjis[i + 1]));
      out.push_back(static_cast<std::uint8_t>(jis >> 8));
      out.push_back(static_cast<std::uint8_t>(jis & 0xFF));
      i += 2;
    } else if (b == '\n') {
      out.push_back('/');
      out.push_back('"');
      i += 1;
    } else {
      // Two single-byte characters share a cell; a lone one gets a blank.
      const bool pair = i + 1 < sjis.size() && sjis[i + 1] >= 0x20 && sjis[i + 1] < 0x7F;
      out.push_back(b);
      // Bit 7 on the second byte marks the cell as two single-byte characters, so "AB" becomes
      // 'A', 0xC2 and a lone 'A' becomes 'A', 0xA0.
      out.push_back(static_cast<std::uint8_t>((pair ? sjis[i + 1] : ' ') | 0x80));
      i += pair ? 2 : 1;
    }
  }
  return out;
}

Bytes Oa3Document(const Bytes& text, std::string_view name, std::string_view list) {
  const std::string listText =
      list.empty() ? "Version=3\r\nStreamName=LAYOUT.DAT\r\nStreamName=" + std::string(name) + "\r\n"
                   : std::string(list);
  std::u16string streamName(name.begin(), name.end());
  return BuildCompoundFile({{u"OasysStreamFileList", testsupport::Bytes(listText)}, {streamName, text}}).bytes;
}

}  // namespace testsupport::oasys
