/*
 * Checks the MIME helpers on their own: header text with encoded words or raw Japanese bytes,
 * base64 and quoted-printable decoding, charset conversion to UTF-8, parsing of entities and
 * structured fields, and conversion of mail dates to ISO form. Each test compares a helper's
 * output with fixed input and expected strings. No message is read as a whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "converter/readers/mail/mime_entity.h"
#include "converter/readers/mail/mime_text.h"

namespace scrivo::mail {
namespace {

TEST(MimeText, EncodedWordsInHeaders) {
  struct Case {
    std::string value, expected;
  } const cases[] = {
      {"=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "テスト"},
      {"=?UTF-8?B?5pel5pys?= =?UTF-8?B?6Kqe?=", "日本語"},          // adjacent words join, blanks dropped
      {"=?utf-8?B?5pel?=\r\n =?utf-8?B?5pys6Kqe?=", "日本語"},     // a character split over two words
      {"=?Shift_JIS?B?g2WDWINn?=", "テスト"},
      {"=?EUC-JP?B?pcaluaXI?=", "テスト"},
      {"=?iso-8859-1?Q?Caf=E9_au_lait?= time", "Café au lait time"},
      {"Re: =?UTF-8?Q?na=C3=AFve?= idea", "Re: naïve idea"},
      {"=?UTF-8?X?bogus?= stays", "=?UTF-8?X?bogus?= stays"},
      {"\x83\x65\x83\x58\x83\x67 raw", "テスト raw"},                // raw Shift_JIS in a header
      {"\x1B$B%F%9%H\x1B(B", "テスト"},                              // raw ISO-2022-JP
      {"plain ascii", "plain ascii"},
  };
  // The cases show that whitespace between adjacent encoded words is dropped, that a character
  // split across two words is rejoined, and that an unknown encoding letter leaves the word as
  // written.
  for (const Case& c : cases) EXPECT_EQ(DecodeHeaderText(c.value), c.expected) << c.value;
}

TEST(MimeText, TransferEncodings) {
  // Line breaks inside base64 are skipped, and input without padding still decodes, so six
  // characters give four bytes.
  EXPECT_EQ(DecodeBase64("SGVs\r\nbG8="), "Hello");
  EXPECT_EQ(DecodeBase64("SGVsbA"), "Hell");
  // =3D gives "=", the soft break "=\r\n" joins lines and =41 gives "A". The invalid escape "=zz"
  // and the trailing "=" are kept as written.
  EXPECT_EQ(DecodeQuotedPrintable("a=3Db=\r\nc =41 =zz="), "a=bc A =zz");
  // The encoding name is matched without regard to case, and 8bit passes the text through
  // untouched.
  EXPECT_EQ(DecodeTransfer("x=41", "QUOTED-PRINTABLE"), "xA");
  EXPECT_EQ(DecodeTransfer("x=41", "8bit"), "x=41");
}

TEST(MimeText, CharsetsNamedAndUnnamed) {
  EXPECT_EQ(ToUtf8("\x1B$B%F%9%H\x1B(B", "iso-2022-jp"), "テスト");
  EXPECT_EQ(ToUtf8("\x83\x65\x83\x58\x83\x67", "windows-31j"), "テスト");
  EXPECT_EQ(ToUtf8("\x93\x94", "windows-1252"), "\u201C\u201D");
  EXPECT_EQ(ToUtf8("\xE9t\xE9", "cp1252"), "été");
  // The us-ascii label is overridden when the bytes are not ASCII. An unknown charset leaves valid
  // UTF-8 as it is, and an invalid UTF-8 byte becomes U+FFFD.
  EXPECT_EQ(ToUtf8("\x83\x65\x83\x58\x83\x67", "us-ascii"), "テスト");  // mislabelled 8-bit text
  EXPECT_EQ(ToUtf8("テスト", "x-unknown"), "テスト");
  EXPECT_EQ(ToUtf8("\xFF bad", "utf-8"), "\uFFFD bad");
}

TEST(MimeEntity, FieldsParametersAndContinuations) {
  // Folding the continuation line collapses the break and its leading blanks into one space. Field
  // names match without regard to case, and a field with an empty value still counts as present.
  const MimeEntity entity = ParseEntity("Subject: one\r\n  two\r\nX-Empty:\r\n\r\nbody\r\n");
  EXPECT_EQ(entity.Field("subject"), "one two");
  EXPECT_TRUE(entity.Has("x-empty"));
  EXPECT_EQ(entity.body, "body\r\n");

  // The main value is lower-cased, while parameter values keep their case and lose their quotes.
  const StructuredField type = ParseStructuredField("Text/Plain; charset=\"ISO-2022-JP\"; format=flowed");
  EXPECT_EQ(type.value, "text/plain");
  EXPECT_EQ(type.Parameter("charset"), "ISO-2022-JP");
  EXPECT_EQ(type.Parameter("format"), "flowed");

  const StructuredField split =
      ParseStructuredField("attachment; filename*1*=%E5%91%8A.txt; filename*0*=UTF-8''%E5%A0%B1");
  EXPECT_EQ(split.Parameter("filename"), "報告.txt");
  // An encoded word inside a quoted filename is decoded as well.
  const StructuredField encoded = ParseStructuredField("attachment; filename=\"=?UTF-8?B?5aCx5ZGKLnR4dA==?=\"");
  EXPECT_EQ(encoded.Parameter("filename"), "報告.txt");
}

TEST(MimeEntity, DatesBecomeIsoWithTheirZone) {
  struct Case {
    const char* date;
    std::optional<std::string> iso;
  } const cases[] = {
      {"Mon, 04 Mar 2024 09:30:00 +0900", "2024-03-04T09:30:00+09:00"},
      {"4 Mar 2024 09:30 -0430", "2024-03-04T09:30:00-04:30"},
      {"Tue, 1 Apr 97 10:00:00 GMT", "1997-04-01T10:00:00Z"},
      {"Tue, 1 Apr 2024 10:00:00 JST (Japan)", "2024-04-01T10:00:00+09:00"},
      {"Tue, 1 Apr 2024 10:00:00 -0000", "2024-04-01T10:00:00"},
      {"yesterday", std::nullopt},
      {"32 Jan 2024 10:00:00 +0000", std::nullopt},
  };
  // Numeric zones become ±hh:mm, GMT becomes Z and JST becomes +09:00, with a trailing comment
  // ignored. -0000 leaves no zone, a two-digit year 97 becomes 1997, and missing seconds become
  // 00. Unreadable text or day 32 gives nullopt.
  for (const Case& c : cases) EXPECT_EQ(IsoDate(c.date), c.iso) << c.date;
}

}  // namespace
}  // namespace scrivo::mail
