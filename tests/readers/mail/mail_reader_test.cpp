/*
 * Checks MailReader and MboxReader on fixture files and on MIME messages built as strings. A
 * message renders its header lines, a blank line and the chosen body with CRLF line ends. Subject,
 * From, Date and other fields also fill the metadata, and attachments become embedded entries with
 * names and bytes. Extra arguments cap the decoded bytes and the number of embedded entries, and
 * reaching a cap makes the result partial. Deeply nested, unclosed or headerless input must still
 * end with a result.
 */
#include "converter/readers/mail/mail_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/readers/mail/mbox_reader.h"
#include "tests/support/fixture_files.h"

namespace scrivo {
namespace {

std::string Fixture(const std::string& name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

// EXPECT rather than ASSERT records the missing file. A failure result is still returned, so the
// caller's own assertions fail without touching an empty file.
ReadResult ReadMailFixture(const std::string& name) {
  auto file = InputFile::Open(Fixture(name));
  EXPECT_TRUE(file) << name;
  return file ? MailReader().Read(*file) : ReadResult::Failure("missing fixture");
}

// Returns the value of the first matching key. "(none)" tells a missing key apart from an empty
// value.
std::string Extra(const DocumentMetadata& metadata, std::string_view key) {
  for (const auto& [k, v] : metadata.extra) {
    if (k == key) return v;
  }
  return "(none)";
}

// Written by Python's email library (fixtures/make_mail.py).
TEST(MailReader, JapaneseMailWithAnHtmlAlternativeAndADocxAttachment) {
  const ReadResult result = ReadMailFixture("japanese.eml");
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  // Only the plain-text part appears. The HTML alternative adds nothing, and the attachment stays
  // out of the text.
  EXPECT_EQ(result.text,
            "From: 山田 太郎 <taro@example.jp>\r\n"
            "To: hanako@example.jp\r\n"
            "Cc: team@example.jp\r\n"
            "Subject: 会議の議事録について\r\n"
            "Date: Mon, 04 Mar 2024 09:30:00 +0900\r\n"
            "\r\n"
            "お疲れさまです。\r\n"
            "議事録を添付します。\r\n"
            "よろしくお願いします。\r\n");
  EXPECT_EQ(result.metadata.title, "会議の議事録について");
  EXPECT_EQ(result.metadata.author, "山田 太郎 <taro@example.jp>");
  EXPECT_EQ(result.metadata.created, "2024-03-04T09:30:00+09:00");
  EXPECT_EQ(Extra(result.metadata, "cc"), "team@example.jp");
  ASSERT_EQ(result.embedded.size(), 1u);
  EXPECT_EQ(result.embedded[0].name, "議事録.docx");
  EXPECT_EQ(result.embedded[0].error, "");
  // The decoded attachment must equal the .docx fixture byte for byte, so the whole transfer
  // decoding is checked, not just the name.
  const std::string docx = testsupport::ReadFileBytes(Fixture("../../ooxml/fixtures/pandoc-report.docx"));
  EXPECT_EQ(std::string(result.embedded[0].bytes.begin(), result.embedded[0].bytes.end()), docx);
}

TEST(MailReader, EachCharsetOfJapaneseAndWesternMail) {
  struct Case {
    const char* file;
    const char* subject;
    const char* body;
  } const cases[] = {
      {"shift-jis.eml", "シフトJISの件名", "シフトJISの本文です。\r\n"},
      {"euc-jp.eml", "EUC-JPの件名", "EUC-JPの本文です。\r\n"},
      {"windows-1252.eml", "Café menu", "Crème brûlée – 5 €\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ReadResult result = ReadMailFixture(c.file);
    ASSERT_EQ(result.status, ReadStatus::kRead);
    EXPECT_EQ(result.metadata.title, c.subject);
    EXPECT_NE(result.text.find(std::string("Subject: ") + c.subject + "\r\n"), std::string::npos) << result.text;
    // The body must be the text after the blank line that ends the headers, converted to UTF-8
    // from each message's own charset.
    EXPECT_TRUE(result.text.ends_with(std::string("\r\n\r\n") + c.body)) << result.text;
    EXPECT_TRUE(result.embedded.empty());
  }
}

TEST(MailReader, AnHtmlBodyGoesThroughTheHtmlFilterWhenThereIsNoPlainOne) {
  const ReadResult result = ReadMailFixture("html-only.eml");
  ASSERT_EQ(result.status, ReadStatus::kRead);
  EXPECT_EQ(result.metadata.title, "Newsletter – March");
  EXPECT_EQ(result.metadata.created, "2024-03-01T12:00:00-05:00");
  EXPECT_NE(result.text.find("March news"), std::string::npos) << result.text;
  EXPECT_NE(result.text.find("Café opens & closes."), std::string::npos) << result.text;
  EXPECT_NE(result.text.find("Résumé: ünïcödé text."), std::string::npos) << result.text;
  // With no plain part, the HTML body is used with its markup removed and its character references
  // turned into text.
  EXPECT_EQ(result.text.find("<p>"), std::string::npos);
}

TEST(MboxReader, EveryMessageIsAnEmbeddedMailWithItsHeaders) {
  auto file = InputFile::Open(Fixture("three.mbox"));
  ASSERT_TRUE(file);
  const ReadResult result = MboxReader().Read(*file);
  ASSERT_EQ(result.status, ReadStatus::kRead) << result.error;
  ASSERT_EQ(result.embedded.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each message is named by its 1-based position in the mailbox.
    EXPECT_EQ(result.embedded[i].name, std::to_string(i + 1) + ".eml");
    EXPECT_EQ(result.embedded[i].metadata.title, "Message " + std::to_string(i + 1));
  }
  const std::string first(result.embedded[0].bytes.begin(), result.embedded[0].bytes.end());
  const ReadResult message = MailReader().ReadMessage(first);
  // Either line ending is accepted. The body line that begins with "From" must stay inside the
  // first message rather than start a new one.
  EXPECT_TRUE(message.text.ends_with("First message.\nFrom here on, a line that starts with From.\n") ||
              message.text.ends_with("First message.\r\nFrom here on, a line that starts with From.\r\n"))
      << message.text;
  const std::string third(result.embedded[2].bytes.begin(), result.embedded[2].bytes.end());
  EXPECT_TRUE(third.ends_with("Third message.\n")) << third;

  // The third argument caps the messages at two, which gives kPartial with two entries.
  const ReadResult capped = MboxReader().Read(*file, limits::kMaxDecodedBytes, 2);
  EXPECT_EQ(capped.status, ReadStatus::kPartial);
  EXPECT_EQ(capped.embedded.size(), 2u);
  // Two bytes of plain text are no mailbox and must fail.
  EXPECT_TRUE(MboxReader().Read(InputFile::FromBytes("x.mbox", {'h', 'i'})).Failed());
}

std::string Multipart(const std::string& boundary, const std::vector<std::string>& parts) {
  // The preamble and epilogue lie outside every part, so the reader must skip both.
  std::string out = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\npreamble\r\n";
  for (const std::string& part : parts) out += "--" + boundary + "\r\n" + part + "\r\n";
  return out + "--" + boundary + "--\r\nepilogue\r\n";
}

TEST(MailReader, AttachmentsWithAndWithoutNames) {
  const std::string message =
      "Subject: files\r\n" +
      Multipart("b1", {"Content-Type: text/plain\r\n\r\nBody text.",
                       "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQ=",
                       "Content-Type: text/plain; name=\"notes.txt\"\r\n\r\nnotes",
                       "Content-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\nInner body.",
                       "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                       "filename=\"C:\\\\Users\\\\me\\\\plan.doc\"\r\n\r\nxx"});
  const ReadResult result = MailReader().ReadMessage(message);
  // Only the first, unnamed text/plain part becomes the body. The named text part becomes an
  // attachment.
  EXPECT_EQ(result.text, "Subject: files\r\n\r\nBody text.\r\n");
  ASSERT_EQ(result.embedded.size(), 4u);
  // Unnamed parts are called attachment-N, where N is the part's zero-based position in the
  // multipart (the body is part 0), with an extension taken from the content type. A Windows path
  // in a filename is cut to its last component.
  EXPECT_EQ(result.embedded[0].name, "attachment-1.pdf");
  EXPECT_EQ(std::string(result.embedded[0].bytes.begin(), result.embedded[0].bytes.end()), "%PDF-1.4");
  EXPECT_EQ(result.embedded[1].name, "notes.txt");
  EXPECT_EQ(result.embedded[2].name, "attachment-3.eml");
  EXPECT_EQ(result.embedded[3].name, "plan.doc");

  // A cap of one embedded entry keeps only the first attachment and marks the result partial.
  const ReadResult capped = MailReader().ReadMessage(message, limits::kMaxDecodedBytes, 1);
  EXPECT_EQ(capped.status, ReadStatus::kPartial);
  EXPECT_EQ(capped.embedded.size(), 1u);
  // With a limit of 9 decoded bytes, the second attachment is still listed, but its error begins
  // with "too large".
  const ReadResult tight = MailReader().ReadMessage(message, 9);
  EXPECT_EQ(tight.status, ReadStatus::kPartial);
  EXPECT_EQ(tight.embedded[1].error.find("too large"), 0u);
}

// Hostile structure: parts nested far deeper than mail ever is, a boundary
// that never closes, no header at all.
TEST(MailReader, HostileStructureEndsCleanly) {
  std::string deep = "Body at the bottom.";
  // Each level wraps the previous text in a new multipart with its own boundary, n0 on the inside
  // and n199 on the outside.
  for (int i = 0; i < 200; ++i) {
    const std::string b = "n" + std::to_string(i);
    deep = "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n--" + b + "\r\n" + deep + "\r\n--" + b + "--\r\n";
  }
  const ReadResult nested = MailReader().ReadMessage(deep);
  EXPECT_EQ(nested.status, ReadStatus::kPartial);
  // The innermost body is never reached: the reader stops descending, reports kPartial and leaves
  // that text out.
  EXPECT_EQ(nested.text.find("Body at the bottom."), std::string::npos);

  const ReadResult open = MailReader().ReadMessage(
      "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\nContent-Type: text/plain\r\n\r\nnever closed");
  // A boundary that never closes lets the last part run to the end of the input.
  EXPECT_EQ(open.text, "never closed\r\n");
  const ReadResult bare = MailReader().ReadMessage("just words\nno headers\n");
  // Text with no header lines is all body, with LF line ends turned into CRLF.
  EXPECT_EQ(bare.text, "just words\r\nno headers\r\n");
  EXPECT_EQ(MailReader().ReadMessage("").text, "");
}

}  // namespace
}  // namespace scrivo
