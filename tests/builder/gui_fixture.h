// A builder sheet in a temporary working directory W with its own program
// directory M, recorded message boxes and a recorded desktop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "builder/app/desktop.h"
#include "builder/app/message_box.h"
#include "builder/main/first_property_sheet.h"
#include "tests/support/fixture_files.h"

namespace libravo {

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = m.path().native() + "/";
    w_dir = w.path().native() + "/";
    m.Write("LANGUAGE", "en\r\n");
  }
  void TearDown() override { sheet.reset(); }

  // Builds the sheet (construction and window initialisation). `pollMs`: the
  // start-up script's wait step; a test that needs the script finished gives
  // a long one (the wait ends as soon as the script does).
  CFirstPropertySheet& Open(int pollMs = 10) {
    sheet = std::make_unique<CFirstPropertySheet>(QStringLiteral("LIBRAVO"), nullptr, 0,
                                                  SheetPaths{m_dir, w_dir});
    sheet->OnInitDialog(pollMs);
    return *sheet;
  }
  CPropertyPage1& Page(int index) { return sheet->GroupPage(index); }

  // A shell script in M; the builder finds its outside programs there first.
  void ProgramInM(const std::string& name, const std::string& body) {
    const std::string path = m.Write(name, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const QString& t : messages.texts) out.push_back(t.toStdString());
    return out;
  }

  testsupport::TempDir m, w, src;
  std::string m_dir, w_dir;
  RecordingMessageBox messages;
  ScopedMessageBox installMessages{messages};
  RecordingDesktop desktop;
  ScopedDesktop installDesktop{desktop};
  std::unique_ptr<CFirstPropertySheet> sheet;
};

}  // namespace libravo
