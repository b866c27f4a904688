#include "builder/app/program_search.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "packaging/version.h"

namespace libravo {
namespace {

bool Usable(const std::string& path, bool mustBeExecutable) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  return !mustBeExecutable || ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string InstalledDataDir(const std::string& programDir) {
  if (programDir.empty()) return {};
  const std::string joined = programDir + scrivo_toolkit::kDataDirFromProgramDir;
  return std::filesystem::path(joined).lexically_normal().string();
}

std::string ShippedFile(const std::string& name, const std::string& programDir) {
  std::error_code ec;
  const std::string beside = programDir + name;
  if (std::filesystem::exists(beside, ec)) return beside;
  const std::string installed = InstalledDataDir(programDir);
  if (!installed.empty() && std::filesystem::exists(installed + name, ec)) return installed + name;
  return beside;
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       bool mustBeExecutable) {
  // A name with a separator would escape the search; the builder never uses one.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  if (!programDir.empty() && Usable(programDir + name, mustBeExecutable)) return programDir + name;
  const std::string installed = InstalledDataDir(programDir);
  if (!installed.empty() && Usable(installed + name, mustBeExecutable)) return installed + name;
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;  // "" and relative entries mean the current folder
    if (dir.back() != '/') dir += '/';
    if (Usable(dir + name, mustBeExecutable)) return dir + name;
  }
  return std::nullopt;
}

}  // namespace libravo
