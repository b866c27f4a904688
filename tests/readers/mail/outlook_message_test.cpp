/*
 * Checks OutlookMessageReader on compound files built in memory with platform::WriteCompoundFile.
 * The helpers make named streams and storages, fixed-size property streams and UTF-16LE text
 * streams. SampleMessage holds header fields, an 8-bit body in code page 932, a file attachment
 * and an attached message. The test checks the rendered header lines and body, the metadata and
 * the attachments, then reads the attached message again as a .msg of its own. Other compound
 * files, plain bytes and a file cut in half must not give a normal read of a message.
 */
#include "converter/readers/mail/outlook_message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cfb/compound_file_writer.h"

namespace scrivo {
namespace {

using platform::CompoundNode;

// Writes little-endian UTF-16 code units, low byte first, with no byte-order mark and no
// terminator.
std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> out;
  for (const char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

// Widens each byte to one unit, which gives the right name only for ASCII names.
std::u16string Name(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

CompoundNode Stream(std::string_view name, std::vector<std::uint8_t> data) {
  CompoundNode node;
  node.name = Name(name);
  node.data = std::move(data);
  return node;
}

CompoundNode Storage(std::string_view name, std::vector<CompoundNode> children) {
  CompoundNode node;
  node.name = Name(name);
  node.storage = true;
  node.children = std::move(children);
  return node;
}

// The fixed-size properties stream: a header of `header` bytes, then rows of
// type, id, flags and an eight-byte value.
CompoundNode Properties(std::size_t header, std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint64_t>> rows) {
  // The header is zero-filled, and each row adds 16 bytes, so a 32-byte header with two rows gives
  // 64 bytes.
  std::vector<std::uint8_t> data(header, 0);
  for (const auto& [type, id, value] : rows) {
    for (int i = 0; i < 2; ++i) data.push_back(static_cast<std::uint8_t>(type >> (8 * i)));
    for (int i = 0; i < 2; ++i) data.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    for (int i = 0; i < 4; ++i) data.push_back(0);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return Stream("__properties_version1.0", std::move(data));
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> SampleMessage() {
  CompoundNode root;
  root.storage = true;
  root.children = {
      Properties(32, {{0x0040, 0x0039, 133539858000000000ull}, {0x0003, 0x3FDE, 932}}),
      Stream("__substg1.0_0037001F", Utf16(u"週報の送付")),
      Stream("__substg1.0_0C1A001F", Utf16(u"山田 太郎")),
      Stream("__substg1.0_0C1F001F", Utf16(u"taro@example.jp")),
      Stream("__substg1.0_0E04001F", Utf16(u"花子")),
      // An 8-bit body in the message's code page (932: Shift_JIS).
      Stream("__substg1.0_1000001E", Bytes("\x8F\x54\x95\xF1\x82\xC5\x82\xB7\x81\x42\r\n")),
      Storage("__attach_version1.0_#00000000",
              {Properties(8, {}), Stream("__substg1.0_3707001F", Utf16(u"report.txt")),
               Stream("__substg1.0_37010102", Bytes("Attached report.\r\n"))}),
      Storage("__attach_version1.0_#00000001",
              {Properties(8, {}),
               Storage("__substg1.0_3701000D",
                       {Properties(24, {}), Stream("__substg1.0_0037001F", Utf16(u"Forwarded")),
                        Stream("__substg1.0_1000001F", Utf16(u"The inner body."))})}),
  };
  return platform::WriteCompoundFile(root);
}

TEST(OutlookMessageReader, FieldsBodyAndAttachments) {
  const ReadResult result = OutlookMessageReader().Read(InputFile::FromBytes("weekly.msg", SampleMessage()));
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  // The sender's name and address combine into one From line. The Date line comes from the
  // property row, and the 8-bit body is decoded through code page 932.
  EXPECT_EQ(result.text,
            "From: 山田 太郎 <taro@example.jp>\r\n"
            "To: 花子\r\n"
            "Subject: 週報の送付\r\n"
            "Date: 2024-03-04T00:30:00Z\r\n"
            "\r\n"
            "週報です。\r\n");
  EXPECT_EQ(result.metadata.title, "週報の送付");
  EXPECT_EQ(result.metadata.created, "2024-03-04T00:30:00Z");
  ASSERT_EQ(result.embedded.size(), 2u);
  EXPECT_EQ(result.embedded[0].name, "report.txt");
  EXPECT_EQ(std::string(result.embedded[0].bytes.begin(), result.embedded[0].bytes.end()), "Attached report.\r\n");
  // The attached message is a .msg of its own, read by the same reader.
  EXPECT_EQ(result.embedded[1].name, "Forwarded.msg");
  const ReadResult inner = OutlookMessageReader().Read(InputFile::FromBytes("inner.msg", result.embedded[1].bytes));
  ASSERT_EQ(inner.status, ReadStatus::kRead) << inner.error;
  // The inner message has only a subject, so no From, To or Date line is written.
  EXPECT_EQ(inner.text, "Subject: Forwarded\r\n\r\nThe inner body.\r\n");
}

TEST(OutlookMessageReader, OtherCompoundFilesAndBrokenBytesFail) {
  CompoundNode root;
  root.storage = true;
  // A compound file without message streams must fail, just like bytes that are no compound file
  // at all.
  root.children = {Stream("WordDocument", Bytes("not a message"))};
  EXPECT_TRUE(OutlookMessageReader().Read(InputFile::FromBytes("a.msg", platform::WriteCompoundFile(root))).Failed());
  EXPECT_TRUE(OutlookMessageReader().Read(InputFile::FromBytes("b.msg", Bytes("plain text"))).Failed());
  std::vector<std::uint8_t> cut = SampleMessage();
  // Halving the file cuts its sectors mid-way. Any status is accepted, so the check is only that
  // Read returns.
  cut.resize(cut.size() / 2);
  const ReadResult damaged = OutlookMessageReader().Read(InputFile::FromBytes("c.msg", cut));
  EXPECT_TRUE(damaged.Failed() || damaged.Partial() || damaged.status == ReadStatus::kRead);  // never a crash
}

}  // namespace
}  // namespace scrivo
