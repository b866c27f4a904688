// A builder sheet in a temporary working folder W with its own program folder
// M, recorded message boxes and desktop, and the CD image page of that sheet.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "builder/app/desktop.h"
#include "builder/app/message_box.h"
#include "builder/cd/property_page_iso.h"
#include "builder/main/first_property_sheet.h"
#include "tests/support/fixture_files.h"

namespace libravo {

class IsoPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  void SetUp() override;
  void TearDown() override;

  std::string M() const { return m_.path().string() + "/"; }
  std::string W() const { return w_.path().string() + "/"; }

  // Builds the sheet (runs its start-up) without showing the CD tab yet.
  void MakeSheet();
  // The CD image page: the sheet's own tab, or one made beside the sheet.
  CPropertyPageIso& Page();
  // Brings the CD tab to the front (initialisation the first time, then activation).
  void ShowPage();

  // Marks group n compiled as a successful compile would leave it.
  void FakeCompiled(int n, int books, std::uint64_t size, const std::string& groupList);
  // A shell script in M that records its arguments, one per line, in
  // M/<name>.args and then runs `body`.
  void StandInTool(const std::string& name, const std::string& body);
  std::vector<std::string> RecordedArguments(const std::string& name) const;
  void Install(const std::string& toolName);  // copies tools/<name> into M

  std::vector<QString> Texts() const { return box_.texts; }

  testsupport::TempDir m_;
  testsupport::TempDir w_;
  RecordingMessageBox box_;
  RecordingDesktop desktop_;
  std::unique_ptr<ScopedMessageBox> scopedBox_;
  std::unique_ptr<ScopedDesktop> scopedDesktop_;
  std::unique_ptr<CFirstPropertySheet> sheet_;
  std::unique_ptr<CPropertyPageIso> ownPage_;
};

}  // namespace libravo
