// Shared by the drop window tests: a message box recorder and a sandbox with a
// program folder of stand-in scripts, a working folder and a document folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dropwindow/message_boxes.h"
#include "dropwindow/script_runner.h"
#include "tests/support/fixture_files.h"

namespace droptest {

class RecordingMessageBoxes : public scrivodrop::MessageBoxes {
 public:
  void Show(std::string_view caption, std::string_view text) override {
    captions.emplace_back(caption);
    texts.emplace_back(text);
  }
  std::vector<std::string> captions;
  std::vector<std::string> texts;
};

// How the stand-in scripts behave.
enum class StandIn {
  kWritesText,     // logs its name and argument, writes "text of <argument>" to temp.txt
  kWritesNothing,  // logs, leaves no temp.txt
  kFails,          // logs, writes temp.txt, then ends with status 3
  kMissing,        // no scripts at all: they cannot be started
};

class Sandbox {
 public:
  explicit Sandbox(StandIn stand_in = StandIn::kWritesText);

  std::filesystem::path bin() const { return dir_.path() / "bin"; }
  // The root the private folders of the scripts are made in.
  std::filesystem::path work() const { return dir_.path() / "work"; }
  std::filesystem::path docs() const { return dir_.path() / "docs"; }

  // A document below docs() with the given bytes; returns its full path.
  std::string Document(std::string_view name, std::string_view bytes = "content") const;
  // A runner that finds the stand-ins in bin().
  scrivodrop::ProcessScriptRunner Runner() const;
  // Each run as "<script> <argument>", in order.
  std::vector<std::string> Runs() const;

 private:
  testsupport::TempDir dir_;
};

}  // namespace droptest
