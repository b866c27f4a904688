/*
 * Gives each test a working folder W and a program folder M, records message boxes and desktop
 * requests instead of showing them, and builds the builder sheet whose CD page the tests drive. A
 * single QApplication is created for the whole process, before any sheet exists. MakeSheet must
 * run before Page, ShowPage or FakeCompiled, because each of them reads sheet_. FakeCompiled
 * writes the state and files a finished compile leaves. StandInTool and Install put runnable
 * programs into M, where the page looks for its tools.
 */
#include "tests/builder_cd/iso_page_fixture.h"

#include <sys/stat.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace libravo {

void IsoPageTest::SetUpTestSuite() {
  // A QApplication may already exist from another suite in the same program, and a second one must
  // not be made.
  if (QApplication::instance() != nullptr) return;
  // QApplication keeps references to argc and argv, so they are static and outlive every test.
  static int argc = 1;
  static char name[] = "builder_cd_page_test";
  static char* argv[] = {name, nullptr};
  // Lives for the whole test program, reachable from this static.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

void IsoPageTest::SetUp() {
  // Installed before the sheet is built, so every message and every opened file from start-up
  // onward lands in box_ and desktop_.
  scopedBox_ = std::make_unique<ScopedMessageBox>(box_);
  scopedDesktop_ = std::make_unique<ScopedDesktop>(desktop_);
  // Every test starts with an English LANGUAGE file; a test that needs another language overwrites
  // it.
  m_.Write("LANGUAGE", "ENGLISH\r\n");
}

void IsoPageTest::TearDown() {
  // ownPage_ holds a reference to *sheet_, so it goes first; the recorders are released only after
  // nothing is left that could report through them.
  ownPage_.reset();
  sheet_.reset();
  scopedDesktop_.reset();
  scopedBox_.reset();
}

void IsoPageTest::MakeSheet() {
  sheet_ = std::make_unique<CFirstPropertySheet>(QStringLiteral("libravo"), nullptr, 0,
                                                 SheetPaths{M(), W()});
  sheet_->OnInitDialog(10);
}

CPropertyPageIso& IsoPageTest::Page() {
  // The cast gives null when the sheet has no CD page of this type; a page is then made once and
  // reused until ownPage_ is reset.
  if (auto* page = dynamic_cast<CPropertyPageIso*>(sheet_->m_isoPage.get())) return *page;
  if (!ownPage_)
    ownPage_ =
        std::make_unique<CPropertyPageIso>(*sheet_, sheet_->GroupPageList(), sheet_->IsoRoot());
  return *ownPage_;
}

void IsoPageTest::ShowPage() {
  CPropertyPageIso& page = Page();
  // Moving to tab 0 and back forces a tab change, so the page's activation runs even when the CD
  // tab was already current.
  if (sheet_->m_isoPage.get() == &page) {
    sheet_->setCurrentIndex(0);
    sheet_->setCurrentIndex(sheet_->indexOf(&page));
  } else {
    page.Activate();
  }
  page.m_pollMs = 20;
}

void IsoPageTest::FakeCompiled(int n, int books, std::uint64_t size, const std::string& groupList) {
  // n counts groups from 1, while the sheet's pages count from 0.
  CPropertyPage1& group = sheet_->GroupPage(n - 1);
  group.m_compiledCount = books;
  group.m_compiledSize = size;
  group.m_isCompiled = 1;
  w_.Write("Group" + std::to_string(n) + ".txt", groupList);
  w_.Write("iso/GROUP" + std::to_string(n) + "/START", "compiled book " + std::to_string(n));
}

void IsoPageTest::StandInTool(const std::string& name, const std::string& body) {
  // The script writes each argument on its own line to "$0.args", its own path plus ".args", which
  // is the file RecordedArguments reads; an argument holding a newline spans several lines.
  const std::string path = m_.Write(
      name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
}

std::vector<std::string> IsoPageTest::RecordedArguments(const std::string& name) const {
  // A missing args file yields an empty vector, because the first getline already fails.
  std::ifstream in(m_.path() / (name + ".args"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void IsoPageTest::Install(const std::string& toolName) {
  const std::filesystem::path to = m_.path() / toolName;
  // Any earlier copy is overwritten; chmod makes the copy executable.
  std::filesystem::copy_file(std::filesystem::path(SCRIVO_SOURCE_DIR) / "tools" / toolName, to,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(to.c_str(), 0755);
}

}  // namespace libravo

// The system's font library keeps caches for the life of the process; they are
// not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
