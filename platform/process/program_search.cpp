/*
 * Looks for a program by bare name in three places in turn: programDir itself, the installed data
 * folder derived from it, then each absolute PATH entry. It returns the first regular file that
 * passes the optional execute check. Directories are joined by plain concatenation, so each must
 * end in '/'.
 */
#include "platform/process/program_search.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "packaging/version.h"

namespace platform {
namespace {

bool Usable(const std::string& path, bool mustBeExecutable) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // access checks execute permission with the real user and group ids.
  return !mustBeExecutable || ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string InstalledDataDir(const std::string& programDir) {
  if (programDir.empty()) return {};
  // Any '.' or '..' parts of the joined path are folded lexically, without touching the file
  // system.
  const std::string joined = programDir + scrivo_toolkit::kDataDirFromProgramDir;
  return std::filesystem::path(joined).lexically_normal().string();
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& programDir,
                                       bool mustBeExecutable) {
  // A name with a separator would escape the search.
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

std::string ThisProgramDir() {
  char buffer[PATH_MAX];
  // readlink writes no terminating null, so only its n bytes are used; when the link cannot be
  // read, the result is empty.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  // "/usr/bin/tool" gives "/usr/bin/", keeping the slash that FindProgram's joins need.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
