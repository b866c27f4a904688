// Containers through the whole command line: every member's text after its
// naming line, one JSON record each, the limits on crafted bombs, -f,
// --no-embedded, and the same from isolated workers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "converter/main/driver.h"
#include "converter/main/json_record.h"
#include "converter/main/worker_protocol.h"
#include "tests/batch/program_run.h"
#include "tests/support/fixture_files.h"
#include "tests/support/zip_writer.h"

namespace {

using testsupport::TempDir;

// Paths are built from SCRIVO_SOURCE_DIR, so the tests read the checked-in fixtures wherever the
// build runs.
std::string Source(const std::string& relative) { return std::string(SCRIVO_SOURCE_DIR) + "/" + relative; }

std::string Convert(const std::vector<std::string>& args) {
  std::ostringstream out;
  // A nonzero exit fails the test, but the captured output is still returned so later expectations
  // can show what was written.
  EXPECT_EQ(scrivo::RunCommandLine(args, out), 0);
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline; in --json output each record is one line, so the line count is the
  // record count.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a string field of a record, as written (no escapes in the
// fields tested here).
std::string Field(const std::string& record, const std::string& key) {
  // Looks for the quoted key followed by a colon; a key missing from the record yields (none),
  // which tests compare against to prove it is absent.
  const std::string marker = "\"" + key + "\":";
  const std::size_t at = record.find(marker);
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + marker.size();
  // Unquoted values such as numbers and booleans run up to the next comma or closing brace, so
  // depth comes back as 10 and partial as true.
  if (record[start] != '"') return record.substr(start, record.find_first_of(",}", start) - start);
  // Quoted values are returned without their quotes but with escapes as written, so a tab is
  // compared as a backslash and t.
  return record.substr(start + 1, record.find('"', start + 1) - start - 1);
}

// Each kind of archive made by its own tool (tests/readers/archive/fixtures).
TEST(ContainerOutput, EveryMemberAfterItsNamingLine) {
  // Each archive form must give the same two members with the same texts, so one set of
  // expectations covers tar.gz, 7z and lzh.
  for (const char* name : {"docs.tar.gz", "docs.7z", "docs.lzh"}) {
    SCOPED_TRACE(name);
    const std::string path = Source("tests/readers/archive/fixtures/") + name;
    const std::string out = Convert({"-u", path});
    // A member block is the 0x1C separator, ==>, the container path, !/ and the member path, <==,
    // CRLF, and then the text in CRLF lines under -u.
    EXPECT_NE(out.find("\x1C==> " + path + "!/note.txt <==\r\nArchive note one.\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1C==> " + path + "!/docs/report.txt <==\r\nReport in a folder.\r\n"), std::string::npos) << out;
  }
  const std::string nested = Source("tests/readers/archive/fixtures/nested.zip");
  const std::string out = Convert({"-u", nested});
  EXPECT_NE(out.find("\x1C==> " + nested + "!/docs/report.docx <==\r\nAnnual report\r\n"), std::string::npos);
  // A zip inside a zip adds a second !/ step to the path, as in nested.zip!/inner.zip!/deep.txt.
  EXPECT_NE(out.find("\x1C==> " + nested + "!/inner.zip!/deep.txt <==\r\nInside the inner zip.\r\n"), std::string::npos);
  // The naming line is written in the output encoding as the text is.
  const std::string sjis = Convert({Source("tests/readers/archive/fixtures/sjis-names.zip")});
  EXPECT_NE(sjis.find("!/\x8B\x63\x8E\x96\x98\x5E.txt <==\r\n"), std::string::npos);  // 議事録 in Shift_JIS
}

TEST(ContainerOutput, OneRecordForTheMailAndOneForEachAttachment) {
  const std::string mail = Source("tests/readers/mail/fixtures/japanese.eml");
  const std::vector<std::string> records = Lines(Convert({"--json", mail}));
  // With --json the mail and each attachment are one line each, so two lines mean the message and
  // its single attachment.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Field(records[0], "path"), mail);
  // The top-level record has no container key, which Field reports as (none).
  EXPECT_EQ(Field(records[0], "container"), "(none)");
  EXPECT_EQ(Field(records[0], "title"), "会議の議事録について");
  EXPECT_EQ(Field(records[1], "path"), mail + "!/議事録.docx");
  EXPECT_EQ(Field(records[1], "container"), mail);
  // Depth counts nesting steps from the file named on the command line, so an attachment of the
  // mail is 1.
  EXPECT_EQ(Field(records[1], "depth"), "1");
  EXPECT_EQ(Field(records[1], "format"), "Office Open XML");
  EXPECT_TRUE(Field(records[1], "text").starts_with("Annual report")) << records[1];

  const std::string box = Source("tests/readers/mail/fixtures/three.mbox");
  const std::vector<std::string> messages = Lines(Convert({"--json", box}));
  // Four records for three.mbox; the fourth is the third message, named 3.eml under the box path.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(Field(messages[3], "path"), box + "!/3.eml");
  EXPECT_EQ(Field(messages[3], "subject"), "Message 3");
  EXPECT_EQ(Field(messages[3], "format"), "Mail");
}

// The spreadsheet LibreOffice embedded in a document, in each format it
// saves, and the files pdfattach put into a PDF.
TEST(ContainerOutput, EmbeddedObjectsAndAttachedFiles) {
  struct Case {
    const char* file;
    const char* member;
  } const cases[] = {
      {"libreoffice-sheet-in-text.docx", "word/embeddings/oleObject1.xlsx"},
      {"libreoffice-sheet-in-text.odt", "Object 1.ods"},
      {"libreoffice-sheet-in-text.doc", "object-2147483647.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Source("tests/containers/fixtures/") + c.file;
    const std::vector<std::string> records = Lines(Convert({"--json", path}));
    // Each form of the document gives its own text and exactly one embedded spreadsheet, whatever
    // name that format gives the part.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(Field(records[0], "text").find("Quarterly report"), std::string::npos);
    EXPECT_EQ(Field(records[1], "path"), path + "!/" + c.member);
    // The raw record is searched, so the tab between cells appears as its JSON escape.
    EXPECT_NE(records[1].find("North\\t1250"), std::string::npos) << records[1];
  }
  const std::string pdf = Source("tests/containers/fixtures/pdfattach-two-files.pdf");
  const std::vector<std::string> records = Lines(Convert({"--json", pdf}));
  // The PDF itself plus its two attached files.
  ASSERT_EQ(records.size(), 3u);
  // The field is compared still escaped: the attachment's single newline comes out as CRLF.
  EXPECT_EQ(Field(records[1], "text"), "Notes attached to the PDF.\\r\\n");
  EXPECT_EQ(Field(records[2], "path"), pdf + "!/pandoc-report.docx");
}

TEST(ContainerOutput, TheOwnTextOnlyOnRequest) {
  const std::string mail = Source("tests/readers/mail/fixtures/japanese.eml");
  const std::string zip = Source("tests/readers/archive/fixtures/nested.zip");
  // --no-embedded keeps one record per file named, so the mail and the zip give two lines whatever
  // they hold.
  EXPECT_EQ(Lines(Convert({"--json", "--no-embedded", mail, zip})).size(), 2u);
  const std::string out = Convert({"-u", "--no-embedded", mail});
  // No 0x1C means no member block was written; the output ends with the mail's own text.
  EXPECT_EQ(out.find('\x1C'), std::string::npos);
  EXPECT_TRUE(out.ends_with("よろしくお願いします。\r\n"));
}

// A zip nested 40 deep, a failed member among good ones, a member whose
// text holds the separator, and the whole written with -f.
TEST(ContainerOutput, BombsFailuresAndFiles) {
  TempDir dir;
  std::string zip = testsupport::BuildZip({{"bottom.txt", "the bottom"}});
  // Wraps the previous archive 39 times, so level0.zip holds level1.zip and so on down to
  // level39.zip, which holds bottom.txt: 40 levels of zip.
  for (int level = 39; level >= 1; --level) zip = testsupport::BuildZip({{"level" + std::to_string(level) + ".zip", zip}});
  const std::string deep = dir.Write("level0.zip", zip);
  const std::vector<std::string> records = Lines(Convert({"--json", deep}));
  // Only 11 records come back: the top file at depth 0 and members down to depth 10, where the
  // walk stops.
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(Field(records[10], "depth"), "10");
  // The deepest record is marked partial and carries the nesting-limit message, so the cut shows
  // in the output.
  EXPECT_EQ(Field(records[10], "partial"), "true");
  EXPECT_NE(records[10].find("documents nest at most 10 deep"), std::string::npos);

  testsupport::ZipMember broken("broken.txt", "damaged on the way");
  // A stated CRC of 7 does not match the data, so this member fails while its neighbours still
  // convert.
  broken.statedCrc = 7;
  // a.txt holds a forged separator and naming line, to test whether member text can pass for a
  // block of its own.
  const std::string mixed = dir.Write("mixed.zip", testsupport::BuildZip({{"a.txt", "first\x1C==> forged <==\r\n"}, broken,
                                                                          {"b.txt", "second"}}));
  const std::string out = Convert({"-u", mixed});
  // The forged 0x1C comes out as ?, the broken member gives an error in line ending in LF instead
  // of a block, and the last text has no line ending added.
  EXPECT_EQ(out, "\x1C==> " + mixed + "!/a.txt <==\r\nfirst?==> forged <==\r\n" + "error in " + mixed +
                     "!/broken.txt\n" + "\x1C==> " + mixed + "!/b.txt <==\r\nsecond");
  // With -f the text goes to mixed.txt beside the zip, and the console gets only the source ==>
  // target line and the member error.
  const std::string console = Convert({"-u", "-f", mixed});
  const std::string written = testsupport::ReadFileBytes(dir.path() / "mixed.txt");
  EXPECT_EQ(console, mixed + " ==> " + (dir.path() / "mixed.txt").string() + "\nerror in " + mixed + "!/broken.txt\n");
  // The file holds the two member blocks without the error line, which went to the console.
  EXPECT_EQ(written, "\x1C==> " + mixed + "!/a.txt <==\r\nfirst?==> forged <==\r\n\x1C==> " + mixed +
                         "!/b.txt <==\r\nsecond");
}

// Isolated workers hand the members back with their container, in order,
// whatever the number of jobs.
TEST(ContainerOutput, IsolatedWorkersWriteTheMembersWithTheirContainer) {
  const std::string mail = Source("tests/readers/mail/fixtures/japanese.eml");
  const std::string zip = Source("tests/readers/archive/fixtures/nested.zip");
  // The in-process run is the reference that the isolated run must match record by record.
  const std::string inProcess = Convert({"--json", mail, zip});
  // Runs the real program with --isolate and two jobs over the same two files.
  const batchtest::ProgramRun isolated = batchtest::RunScrivo({"--json", "--isolate", "--jobs=2", mail, zip});
  ASSERT_EQ(isolated.code, 0) << isolated.err;
  const std::vector<std::string> a = Lines(inProcess), b = Lines(isolated.out);
  ASSERT_EQ(a.size(), b.size());
  // The count is pinned as well, so two equally wrong outputs cannot pass.
  ASSERT_EQ(a.size(), 8u);  // the mail and its attachment, the zip and its five members
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(Field(a[i], "path"), Field(b[i], "path"));
    EXPECT_EQ(Field(a[i], "text"), Field(b[i], "text"));
    EXPECT_EQ(Field(a[i], "depth"), Field(b[i], "depth"));
  }
}

TEST(ContainerOutput, WorkerRepliesCarryTheMembers) {
  scrivo::PreparedText top;
  top.converted = true;
  top.bytes = "own";
  scrivo::PreparedText member;
  member.path = "a.zip!/b.txt";
  member.container = "a.zip";
  member.depth = 1;
  member.converted = true;
  member.partial = true;
  member.warnings = {"cut"};
  member.bytes = "member text";
  member.seconds = 0.25;
  // Two copies of one member; the second is then made a failed one, so the reply carries both a
  // converted and a failed member.
  top.members = {member, member};
  top.members[1].converted = false;
  top.members[1].error = "damaged";
  const std::string reply = scrivo::EncodeReply(top);
  bool malformed = false;
  // The result tests false when decoding fails; malformed is an out flag.
  const auto back = scrivo::DecodeReply(reply, malformed);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->members.size(), 2u);
  EXPECT_EQ(back->members[0].path, "a.zip!/b.txt");
  EXPECT_EQ(back->members[0].container, "a.zip");
  EXPECT_EQ(back->members[0].bytes, "member text");
  EXPECT_TRUE(back->members[0].partial);
  // EXPECT_DOUBLE_EQ allows small rounding, so the check does not depend on the exact encoding of
  // seconds.
  EXPECT_DOUBLE_EQ(back->members[0].seconds, 0.25);
  EXPECT_EQ(back->members[1].error, "damaged");
  // Every proper prefix of a good reply, from empty to one byte short, must be refused, so a cut
  // reply never decodes as a shorter valid one.
  for (std::size_t cut = 0; cut < reply.size(); ++cut) {
    EXPECT_FALSE(scrivo::DecodeReply(std::string_view(reply).substr(0, cut), malformed)) << cut;
  }
  // A member count no worker writes (its last four bytes, after no member).
  scrivo::PreparedText alone;
  alone.converted = true;
  std::string hostile = scrivo::EncodeReply(alone);
  // The decoder must refuse this reply and set malformed.
  hostile.replace(hostile.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_FALSE(scrivo::DecodeReply(hostile, malformed));
  EXPECT_TRUE(malformed);
}

}  // namespace
