#include "tests/dropwindow/drop_test_support.h"

#include <fstream>

namespace droptest {
namespace {

// Logs "<script name> <argument>" NUL-terminated (arguments may hold line
// breaks) to ../runs.log, then writes temp.txt unless told not to.
std::string StandInScript(std::string_view name, StandIn stand_in) {
  // Each record ends in a NUL byte because names may hold line breaks, and "$1" is quoted so that
  // it is printed as data. $0 lies in bin, so ../runs.log lands in the sandbox root, outside the
  // private folder the script runs in.
  std::string script = "#!/bin/sh\nprintf '%s %s\\0' '" + std::string(name) +
                       "' \"$1\" >> \"$(dirname -- \"$0\")/../runs.log\"\n";
  // temp.txt goes into the current directory, which is the private folder the converter runs the
  // script in.
  if (stand_in != StandIn::kWritesNothing) script += "printf 'text of %s' \"$1\" > temp.txt\n";
  if (stand_in == StandIn::kFails) script += "exit 3\n";
  return script;
}

}  // namespace

Sandbox::Sandbox(StandIn stand_in) {
  std::filesystem::create_directories(bin());
  std::filesystem::create_directories(work());
  std::filesystem::create_directories(docs());
  // With kMissing, bin stays empty, so neither script can be found.
  if (stand_in != StandIn::kMissing) {
    dir_.Write("bin/tgrun.sh", StandInScript("tgrun.sh", stand_in));
    dir_.Write("bin/scrun.sh", StandInScript("scrun.sh", stand_in));
  }
}

std::string Sandbox::Document(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path path = docs() / name;
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

scrivodrop::ProcessScriptRunner Sandbox::Runner() const {
  return scrivodrop::ProcessScriptRunner({bin()});
}

std::vector<std::string> Sandbox::Runs() const {
  const std::string log = testsupport::ReadFileBytes(dir_.path() / "runs.log");
  std::vector<std::string> runs;
  std::size_t start = 0;
  // Splits the log at each NUL. Bytes after the last NUL, if any, are not returned as a run.
  for (std::size_t end; (end = log.find('\0', start)) != std::string::npos; start = end + 1) {
    runs.push_back(log.substr(start, end - start));
  }
  return runs;
}

}  // namespace droptest
