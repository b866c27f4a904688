// Stand-ins for the OCR engine, written as small shell scripts: they answer
// --list-langs as Tesseract does and then behave as asked (echo the image,
// crash, hang, fail with a message, write without end).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/fixture_files.h"

namespace ocrtest {

// A script in `dir` whose page run is `body` (sh); returns its path.
inline std::string FakeEngine(const testsupport::TempDir& dir, const std::string& name, const std::string& body) {
  const std::string script =
      "#!/bin/sh\n"
      "if [ \"$1\" = --list-langs ]; then printf 'List of available languages in \"/x/\" (3):\\neng\\njpn\\nosd\\n'; exit 0; fi\n" +
      body + "\n";
  const std::string path = dir.Write(name, script);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The real engine's path, or empty when it is not installed.
std::string RealEngine();

}  // namespace ocrtest
