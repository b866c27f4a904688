#include "builder/app/program_search.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace libravo {
namespace {

bool Usable(const std::string& path, bool mustBeExecutable) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  return !mustBeExecutable || ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       const std::string& workDir, bool mustBeExecutable) {
  // A name with a separator would escape the search; the builder never uses one.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& dir : {programDir, workDir}) {
    if (!dir.empty() && Usable(dir + name, mustBeExecutable)) return dir + name;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;  // relative PATH entries are not trusted
    if (dir.back() != '/') dir += '/';
    if (Usable(dir + name, mustBeExecutable)) return dir + name;
  }
  return std::nullopt;
}

}  // namespace libravo
