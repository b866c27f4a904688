// --json records, --files-from lists, the progress line, the worker protocol
// and a standard output that fails, in this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "converter/main/command_arguments.h"
#include "converter/main/driver.h"
#include "converter/main/json_record.h"
#include "converter/main/output_stream.h"
#include "converter/main/progress_line.h"
#include "converter/main/worker_protocol.h"
#include "tests/support/fixture_files.h"

namespace {

using scrivo::PreparedText;
using testsupport::TempDir;

// Runs into a string and requires exit code 0 from every argument list given.
std::string ConvertAll(const std::vector<std::string>& args) {
  std::ostringstream out;
  EXPECT_EQ(scrivo::RunCommandLine(args, out), 0);
  return out.str();
}

TEST(JsonLines, RecordsEscapeEverythingJsonRequires) {
  PreparedText ok;
  ok.converted = true;
  ok.format = "Word";
  ok.bytes = std::string("a\"b\\c\r\n\t\x01\x1f\x7f \xE3\x81\x82", 15);
  ok.inputBytes = 1234;
  ok.seconds = 0.5;
  // "bytes" reports inputBytes, not the text length, and "seconds" is printed with six decimals.
  EXPECT_EQ(scrivo::JsonRecord("/d/r\xC3\xA9.doc", ok),
            "{\"path\":\"/d/r\xC3\xA9.doc\",\"format\":\"Word\",\"ok\":true,\"error\":null,"
            "\"partial\":false,\"warnings\":[],\"metadata\":{},\"text\":\"a\\\"b\\\\c\\r\\n\\t\\u0001\\u001f\x7f \xE3\x81\x82\",\"bytes\":1234,\"seconds\":0.500000}\n");

  PreparedText failed;
  failed.error = "crashed: signal 11";
  // A path that is not valid UTF-8 has each bad byte shown as U+FFFD in "path", with its exact
  // bytes added as "path_b64". An unconverted result reports format unknown, ok false, its error
  // and empty text.
  EXPECT_EQ(scrivo::JsonRecord("/d/\x82\xA0.doc", failed),
            "{\"path\":\"/d/\xEF\xBF\xBD\xEF\xBF\xBD.doc\",\"path_b64\":\"L2QvgqAuZG9j\",\"format\":\"unknown\","
            "\"ok\":false,\"error\":\"crashed: signal 11\",\"partial\":false,\"warnings\":[],\"metadata\":{},\"text\":\"\",\"bytes\":0,\"seconds\":0.000000}\n");
}

TEST(JsonLines, Base64) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  // Standard padded Base64: one leftover byte gives two "=" and two leftover bytes give one, for
  // example "f" to "Zg==" and "fo" to "Zm8=". High bytes encode like any other.
  for (const auto& [in, out] : cases) EXPECT_EQ(scrivo::Base64(in), out) << in;
}

TEST(JsonLines, PartialResultsCarryTheirWarningsAndMetadata) {
  PreparedText partial;
  partial.converted = true;
  partial.partial = true;
  partial.format = "PDF";
  partial.bytes = "page one";
  partial.warnings = {"page 2: content stream: inflate: invalid block type", "a \"quoted\" part"};
  scrivo::DocumentMetadata metadata;
  metadata.title = "Report";
  metadata.created = "2024-03-01T09:30:00Z";
  metadata.pages = 2;
  metadata.extra = {{"from", "a@example.com"}};
  // MetadataJson builds the object that JsonRecord embeds as it is; extra keys follow the named
  // fields title, created and pages.
  partial.metadataJson = scrivo::MetadataJson(metadata);
  const std::string record = scrivo::JsonRecord("r.pdf", partial);
  // Warnings are escaped the same way as the text, and partial true sits beside ok true.
  EXPECT_NE(record.find("\"ok\":true,\"error\":null,\"partial\":true,\"warnings\":[\"page 2: content stream: "
                        "inflate: invalid block type\",\"a \\\"quoted\\\" part\"],\"metadata\":{\"title\":\"Report\","
                        "\"created\":\"2024-03-01T09:30:00Z\",\"pages\":2,\"from\":\"a@example.com\"},\"text\":\"page one\""),
            std::string::npos)
      << record;
}

TEST(JsonLines, OneRecordPerDocumentWithFormatAndReason) {
  TempDir dir;
  const std::string sjis = dir.Write("a.txt", "\x82\xA0\r\n");
  const std::string skipped = dir.Write("tool.exe", "MZ");
  const std::string missing = (dir.path() / "gone.doc").string();
  const std::string notWord = dir.Write("fake.ppt", std::string("\x01\x00\xff\xfe\x00\x00", 6));
  const std::string textAsSlides = dir.Write("notes.ppt", "just notes\n");
  // -f and -e change nothing: records carry UTF-8 text and no file is written.
  const std::string out = ConvertAll({"--json", "-f", "-e", sjis, skipped, missing, notWord, textAsSlides, "-h"});
  std::istringstream lines(out);
  std::vector<std::string> records;
  for (std::string line; std::getline(lines, line);) records.push_back(line);
  // Five documents give exactly five lines; the trailing -h adds no line in --json mode.
  ASSERT_EQ(records.size(), 5u) << out;
  // Everything before "seconds" is compared, since timing varies. "bytes" is the 4-byte input
  // size, and the text is in its UTF-8 form even though -e was given.
  EXPECT_EQ(records[0].substr(0, records[0].find(",\"seconds\":")),
            "{\"path\":\"" + sjis + "\",\"format\":\"Text\",\"ok\":true,\"error\":null,"
            "\"partial\":false,\"warnings\":[],\"metadata\":{},\"text\":\"\xE3\x81\x82\\r\\n\",\"bytes\":4");
  EXPECT_NE(records[1].find("\"format\":\"unknown\",\"ok\":false,\"error\":\"skipped kind of file (.exe)\""),
            std::string::npos) << records[1];
  EXPECT_NE(records[2].find("\"ok\":false,\"error\":\"cannot open: No such file or directory"), std::string::npos) << records[2];
  // A .ppt name with contents that do not parse is still reported as PowerPoint, failed, with an
  // error string.
  EXPECT_NE(records[3].find("\"format\":\"PowerPoint\",\"ok\":false,\"error\":\""), std::string::npos) << records[3];
  // Text under a document's name is read as text, and the record says so.
  EXPECT_NE(records[4].find("\"format\":\"Text\",\"ok\":true,\"error\":null,\"partial\":false,\"warnings\":[\"read as plain text ("),
            std::string::npos) << records[4];
  EXPECT_NE(records[4].find("\"text\":\"just notes\\r\\n\""), std::string::npos) << records[4];
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.txt.txt"));
  // With two workers the output must have the same total size; only sizes are compared because
  // timings differ between runs.
  EXPECT_EQ(ConvertAll({"--json", "--jobs=2", sjis, skipped, missing, notWord, textAsSlides}).size(), out.size());
}

TEST(FileLists, SplitByLineOrByNul) {
  struct Case {
    std::string contents;
    bool nul;
    std::vector<std::string> names;
  } cases[] = {
      {"a.doc\nb c.doc\n", false, {"a.doc", "b c.doc"}},
      {"a.doc\r\n\r\n*.doc\nlast", false, {"a.doc", "*.doc", "last"}},  // CR LF lists, empty lines skipped
      {std::string("a\nb\0c\0\0", 7), true, {"a\nb", "c"}},              // names with line breaks
      {"", false, {}},
  };
  // A newline list drops a trailing CR and skips empty lines. A NUL list splits only on NUL, so
  // line breaks stay inside names. Empty contents give no names.
  for (const Case& c : cases) EXPECT_EQ(scrivo::SplitFileList(c.contents, c.nul), c.names) << c.contents;
}

TEST(FileLists, ListedNamesAreDocumentsNotOptionsOrPatterns) {
  TempDir dir;
  const std::string dash = dir.Write("-e", "dash\n");
  const std::string star = dir.Write("*.txt", "star\n");
  dir.Write("other.txt", "other\n");
  const std::string plain = dir.Write("p.txt", "plain\n");
  const std::string list = dir.Write("list", dash + "\n" + star + "\n");
  std::string nulList = plain;
  nulList += '\0';
  nulList += dash;
  const std::string nuls = dir.Write("nuls", nulList);
  // Listed names take the place of the --files-from argument and are used literally: "-e" is
  // converted as a file, and "*.txt" is the file with that name rather than a pattern that would
  // also match other.txt.
  EXPECT_EQ(ConvertAll({"--files-from=" + list, plain}), "dash\r\nstar\r\nplain\r\n");
  // With --null the list is split on NUL, so both names come out in list order.
  EXPECT_EQ(ConvertAll({"--null", "--files-from=" + nuls}), "plain\r\ndash\r\n");
  std::string error;
  // A list that cannot be read makes ExpandFileLists return false and fill error with the path and
  // the system's message.
  EXPECT_FALSE(scrivo::ExpandFileLists({"--files-from=" + dir.path().string() + "/none"}, false, error));
  EXPECT_EQ(error, "cannot read " + dir.path().string() + "/none: No such file or directory");
}

TEST(RunSettings, LongOptions) {
  // Defaults: every flag off, a 60-second timeout and a 2048 MB memory limit.
  const scrivo::RunSettings none = scrivo::ReadRunSettings({"a.doc"});
  EXPECT_FALSE(none.json || none.isolate || none.nulSeparated || none.rawPdfOrder);
  EXPECT_EQ(none.timeoutSeconds, 60);
  EXPECT_EQ(none.maxMemoryMb, 2048);
  const scrivo::RunSettings all = scrivo::ReadRunSettings(
      {"--json", "--isolate", "--null", "--raw", "--timeout=5", "--max-memory=300", "--timeout=x", "--jobs=2"});
  EXPECT_TRUE(all.json && all.isolate && all.nulSeparated && all.rawPdfOrder);
  EXPECT_EQ(all.timeoutSeconds, 5);
  EXPECT_EQ(all.maxMemoryMb, 300);
  EXPECT_EQ(all.jobs, 2);
}

TEST(ProgressLine, CountsDocumentsAndFailures) {
  std::ostringstream err;
  {
    // The progress line redraws itself after a carriage return on err. The block ends before the
    // output is read, so the object's destruction completes the last line.
    scrivo::ProgressLine progress(&err, 3);
    progress.Done(true);
    progress.Done(false);
    progress.Done(true);
  }
  // Only the text after the last "\r" is checked, because the rate and the earlier redraws vary.
  const std::string last = err.str().substr(err.str().rfind('\r'));
  EXPECT_TRUE(last.starts_with("\r3/3 documents, ")) << last;
  EXPECT_TRUE(last.ends_with("/s, 1 failed\n")) << last;
  std::ostringstream single;
  { scrivo::ProgressLine(&single, 1).Done(true); }
  EXPECT_EQ(single.str(), "");  // one document: no progress line
}

TEST(WorkerProtocol, RoundTripsAndWaitsForWholeReplies) {
  PreparedText text;
  text.converted = true;
  text.format = "PDF";
  text.bytes = std::string("x\0y", 3);
  text.inputBytes = 77;
  text.partial = true;
  text.warnings = {"page 2: damaged", ""};
  text.metadataJson = "{\"pages\":2}";
  // The text holds a NUL and one warning is empty, so the fields must be bounded by their lengths,
  // not by terminators.
  const std::string reply = scrivo::EncodeReply(text);
  // Every strict prefix must decode to nothing without being marked malformed, so a reader can
  // keep waiting for more bytes.
  for (std::size_t cut = 0; cut < reply.size(); ++cut) {
    bool malformed = false;
    EXPECT_FALSE(scrivo::DecodeReply(std::string_view(reply).substr(0, cut), malformed)) << cut;
    EXPECT_FALSE(malformed);
  }
  bool malformed = false;
  const auto back = scrivo::DecodeReply(reply, malformed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->converted);
  EXPECT_EQ(back->format, "PDF");
  EXPECT_EQ(back->bytes, text.bytes);
  EXPECT_EQ(back->inputBytes, 77u);
  EXPECT_TRUE(back->partial);
  EXPECT_EQ(back->warnings, text.warnings);
  EXPECT_EQ(back->metadataJson, text.metadataJson);

  // status, format, error, two warnings, metadata, input size: then a text
  // length no worker writes.
  std::string huge = reply.substr(0, 1 + 4 + 3 + 4 + 4 + (4 + 15) + 4 + (4 + 12) + 8);
  // The kept prefix is 63 bytes (1+4+3+4+4+19+4+16+8) and ends where the text length begins. Eight
  // 0xFF bytes there claim more than any reply can hold, which must count as malformed rather than
  // incomplete.
  huge += std::string(8, '\xff');
  EXPECT_FALSE(scrivo::DecodeReply(huge, malformed));
  EXPECT_TRUE(malformed);

  std::size_t used = 0;
  // "used" tells how far the decoder read: 9 bytes, four of them the path. The appended "rest"
  // stays unread, so one buffer can hold several requests.
  const auto request = scrivo::DecodeRequest(scrivo::EncodeRequest({scrivo::OutputMode::kEuc, "/a b"}) + "rest", used);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, "/a b");
  EXPECT_EQ(request->mode, scrivo::OutputMode::kEuc);
  EXPECT_EQ(used, 9u);
}

TEST(StandardOutput, AFullDiskStopsTheRunAndIsReported) {
  // Opening /dev/full succeeds, but every write to it fails with ENOSPC.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  TempDir dir;
  const std::string doc = dir.Write("a.txt", "text\n");
  int code = 0;
  {
    scrivo::DescriptorOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    // Two documents are given; the run still returns 1 and the buffer keeps the errno of the
    // failed write.
    code = scrivo::RunCommandLine({doc, doc}, out);
    EXPECT_EQ(buffer.Error(), ENOSPC);
  }
  ::close(fd);
  EXPECT_EQ(code, 1);
}

}  // namespace
