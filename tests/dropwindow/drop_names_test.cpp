#include "dropwindow/drop_names.h"

#include <gtest/gtest.h>

namespace {

using scrivodrop::OutputNameFor;
using scrivodrop::ScriptFor;

TEST(DropNames, ScriptAndOutputName) {
  struct Case {
    const char* path;
    const char* script;
    const char* output;
  } cases[] = {
      {"/d/report.doc", "scrun.sh", "/d/report.txt"},
      {"/d/index.html", "tgrun.sh", "/d/index.txt"},
      {"/d/page.htm", "tgrun.sh", "/d/page.txt"},
      {"/d/INDEX.HTM", "tgrun.sh", "/d/INDEX.txt"},
      {"/d/INDEX.HTML", "tgrun.sh", "/d/INDEX.txt"},
      {"/d/Index.Html", "scrun.sh", "/d/Index.Htxt"},  // tails compare case-sensitively
      {"/d/page.xhtml", "tgrun.sh", "/d/page.xtxt"},
      {"/d/shtm", "tgrun.sh", "/d/stxt"},  // no dot needed
      {"/d/notes.docx", "scrun.sh", "/d/notes.dtxt"},
      {"/d/notes.txt", "scrun.sh", "/d/notes.txt"},
      {"/d/README", "scrun.sh", "/d/REAtxt"},
      {"/d/abc", "scrun.sh", "/d/txt"},
      // Too short for the rule: the text stays in the document's folder.
      {"/d/ab", "scrun.sh", "/d/ab.txt"},
      {"/d/a.html", "tgrun.sh", "/d/a.txt"},
      {"/d/html", "tgrun.sh", "/d/txt"},
      {"ab", "scrun.sh", "ab.txt"},
      // Characters, not bytes, where the name is UTF-8.
      {"/d/\xE3\x83\xA1\xE3\x83\xA2.\xE6\x96\x87\xE6\x9B\xB8", "scrun.sh",
       "/d/\xE3\x83\xA1\xE3\x83\xA2txt"},
      {"/d/a.b\xC3\xA9", "scrun.sh", "/d/atxt"},
      // Bytes that are not UTF-8 count one by one.
      {"/d/x.d\xFF\xFE", "scrun.sh", "/d/x.txt"},
      {"/d/x.\x80\x80\x80\x80", "scrun.sh", "/d/x.\x80txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptFor(c.path), c.script) << c.path;
    EXPECT_EQ(OutputNameFor(c.path), c.output) << c.path;
  }
}

}  // namespace
