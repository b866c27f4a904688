// Runs the real tagshed with standard input from a file and checks standard
// output and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace {

// status stays -1 when the spawn fails or the child does not end through exit.
struct ProgramRun {
  int status = -1;
  std::string out;
};

// Writes the input to a file in a fresh TempDir and starts the program with that file as standard
// input and a new out.txt as standard output, then waits for it and reads out.txt.
ProgramRun RunTagshed(const std::vector<std::string>& args, const std::string& input) {
  testsupport::TempDir dir;
  const std::string in_path = dir.Write("in.htm", input);
  const std::string out_path = (dir.path() / "out.txt").string();

  posix_spawn_file_actions_t actions;
  // Each file action runs in the child before the program starts, so its descriptor 0 and
  // descriptor 1 point at the two files.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in_path.c_str(), O_RDONLY, 0);
  // O_TRUNC and O_CREAT give an empty output file on every run.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn takes char *const argv[], hence const_cast; argv[0] is the program path, followed
  // by args and a closing null. The c_str pointers stay valid because args outlives the call.
  std::vector<char*> argv{const_cast<char*>(TAGSHED_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  ProgramRun run;
  pid_t pid = 0;
  // The child inherits this process's environment through environ.
  const int rc = posix_spawn(&pid, TAGSHED_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the spawn fails, status stays -1 and out stays empty.
  if (rc != 0) return run;
  int wstatus = 0;
  // A child killed by a signal leaves status at -1.
  if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  // Read only after waitpid, so the output file is complete.
  run.out = testsupport::ReadFileBytes(out_path);
  return run;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string expected;
};

TEST(TagshedProgram, FiltersStandardInputToStandardOutput) {
  const std::string long_word(300, 'w');
  // Options match regardless of letter case and with either '/' or '-': "/ascii", "-ascii",
  // "/ASCII" and "/AsCiI" all give ASCII mode. A longer word such as "/asciii" gives ANSI, and
  // only the first argument is read.
  const Case cases[] = {
      {"empty input", {}, "", ""},
      {"amp", {}, "a &amp; b", "a & b"},
      {"ampersand word ended by a blank", {}, "AT&T rocks", "AT&T rocks"},
      {"eacute ansi", {}, "&eacute;", "\xE9"},
      {"eacute ascii", {"/ascii"}, "&eacute;", "\x82"},
      {"copy ansi", {}, "&copy;", "\xA9"},
      {"copy ascii", {"-ascii"}, "&copy;", "c"},
      {"nbsp ansi", {}, "&nbsp;|&#160;", "\xA0|\xA0"},
      {"nbsp ascii", {"/ASCII"}, "&nbsp;|&#160;", " | "},
      {"middot ascii",
       {"/AsCiI"},
       "&middot;&acirc;&ecirc;",
       "\xF9"
       "ae"},
      {"unknown keys give a tilde", {}, "&#x41;&#065;&apos;&EACUTE;&;", "~~~~~"},
      {"unknown keys ascii", {"/ascii"}, "&#x41;&apos;", "~~"},
      {"end of input after &amp", {}, "x &amp", "x &amp"},
      {"candidate is not read for tags", {}, "&chips<b>and rest", "&chips<b>and rest"},
      {"paragraph", {}, "<p>Hello</p>", "Hello"},
      {"comment ends at its first >", {}, "<!-- a > b -->c", " b -->c"},
      {"script text is copied", {}, "<script>if (a) b();</script>", "if (a) b();"},
      {"line break ends a candidate", {}, "&amp\r\nx", "&amp\r\nx"},
      {"decoded byte is not read again", {}, "&amp;lt;", "&lt;"},
      {"byte 0xFF and 0x1A are ordinary",
       {},
       "a\xFF"
       "b\x1A"
       "c&amp;",
       "a\xFF"
       "b\x1A"
       "c&"},
      {"unterminated tag swallows the rest", {}, "text<b class=", "text"},
      {"> outside a tag is text", {}, "a > b", "a > b"},
      {"CR LF in, CR LF out", {}, "a\r\nb", "a\r\nb"},
      {"LF out as CR LF", {}, "a\nb\n", "a\r\nb\r\n"},
      {"lone CR stays", {}, "a\rb\r", "a\rb\r"},
      {"CR before CR LF", {}, "a\r\r\n", "a\r\r\n"},
      {"overlong candidate passes through",
       {},
       "&" + long_word + "<i>x</i>",
       "&" + long_word + "x"},
      {"/ANSI is ANSI", {"/ANSI"}, "&eacute;", "\xE9"},
      {"other words are ANSI", {"/asciii"}, "&eacute;", "\xE9"},
      {"only the first argument counts", {"/ansi", "/ascii"}, "&eacute;", "\xE9"},
      {"usage only as the first argument", {"/ascii", "/?"}, "&eacute;", "\x82"},
      {"utf8: table entities as UTF-8", {"/utf8"}, "&eacute;&nbsp;&#160;&copy;", "\xC3\xA9\xC2\xA0\xC2\xA0\xC2\xA9"},
      {"utf8: page bytes pass through", {"-UTF8"}, "caf\xC3\xA9 \xE6\x97\xA5<b>&amp;</b>", "caf\xC3\xA9 \xE6\x97\xA5&"},
      {"utf8: references to any character", {"/Utf8"}, "&#8364;&#x20AC;&#X1D400;&#065;", "\xE2\x82\xAC\xE2\x82\xAC\xF0\x9D\x90\x80" "A"},
      {"utf8: every HTML name, from the converter's table", {"/utf8"}, "&alpha; &minus; &hearts; &NotEqualTilde;",
       "\xCE\xB1 \xE2\x88\x92 \xE2\x99\xA5 \xE2\x89\x82\xCC\xB8"},
      {"utf8: typographic names", {"/utf8"}, "&mdash;&rsquo;&hellip;&euro;&trade;",
       "\xE2\x80\x94\xE2\x80\x99\xE2\x80\xA6\xE2\x82\xAC\xE2\x84\xA2"},
      {"utf8: unknown and invalid references give a tilde", {"/utf8"}, "&#xD800;&#1114112;&#0;&EACUTE;&#x;",
       "~~~~~"},
  };
  // SCOPED_TRACE attaches the case name to both expectations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunTagshed(c.args, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST(TagshedProgram, UsageTextEndsWithStatusOneWithoutReadingInput) {
  const std::string usage =
      "\r\nTAGSHED v2.01\r\n\r\n"
      "Syntax: TAGSHED [{/ANSI | /ASCII | /UTF8}] < infile.htm > outfile.txt\r\n"
      "If neither /ansi or /ascii is specified, /ansi is assumed\r\n"
      "/utf8 writes entities as UTF-8, for pages in UTF-8\r\n";
  // Both option spellings must print the same usage text to standard output and exit with status
  // 1.
  for (const char* option : {"/?", "-?"}) {
    const ProgramRun run = RunTagshed({option}, "<p>never read</p>");
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.out, usage) << option;
  }
  // The test is exact: "/?x" and "/ascii?" are other words.
  EXPECT_EQ(RunTagshed({"/?x"}, "&eacute;").out, "\xE9");
}

TEST(TagshedProgram, LargeInputKeepsEveryByte) {
  // Several read blocks, with an entity and a CR LF pair on each block edge.
  std::string input;
  std::string expected;
  // 3u << 20 = 3145728 bytes; each 24-byte line gives 8 output bytes, so the loop runs 131072
  // times and expects 1048576 output bytes.
  while (input.size() < (3u << 20)) {
    input += "<td>Caf&eacute;</td> x\r\n";
    expected += "Caf\xE9 x\r\n";
  }
  const ProgramRun run = RunTagshed({}, input);
  EXPECT_EQ(run.status, 0);
  // Comparing with == inside EXPECT_TRUE makes a failure print the two sizes instead of both
  // multi-megabyte strings.
  EXPECT_TRUE(run.out == expected) << "sizes " << run.out.size() << " vs " << expected.size();
}

}  // namespace
