#include "builder/app/work_layout.h"

#include <sys/stat.h>

#include <filesystem>

#include "builder/app/program_search.h"
#include "platform/files/wildcard.h"

namespace fs = std::filesystem;

namespace libravo {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool CreateDirectoryPath(std::string path) {
  // Walks up iteratively to the first existing ancestor, then creates downwards.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  std::vector<std::string> missing;
  std::string at = path;
  while (!Exists(at)) {
    missing.push_back(at);
    const auto slash = at.rfind('/');
    if (slash == std::string::npos) return false;  // relative name with no existing root
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) != 0 && !Exists(*it)) return false;
  }
  return true;
}

PreparedLayout PrepareWorkDirectory(const std::string& workDir) {
  PreparedLayout layout;
  const std::string w = WithSlash(workDir);
  for (int n = 1; n <= kGroupCount; ++n) {
    GroupDirectories& g = layout.groups[static_cast<std::size_t>(n - 1)];
    const std::string digit(1, static_cast<char>('0' + n));
    g.groupDir = w + "GROUP" + digit + "/";
    g.title = "Group" + digit;
    const std::string staging = w + "iso/GROUP" + digit + "/";
    if (!CreateDirectoryPath(g.groupDir)) layout.messages.push_back("Directory creation failed");
    if (CreateDirectoryPath(staging)) {
      g.isoGroupDir = staging;
    } else {
      layout.messages.push_back("ISO Directory creation failed");
    }
    std::error_code ec;
    const std::string start = staging + "START";
    if (!fs::is_directory(fs::symlink_status(start, ec))) fs::remove(start, ec);
  }
  std::error_code ec;
  fs::directory_iterator it(w, ec), end;
  std::vector<fs::path> stale;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    std::error_code kind;
    if (platform::MatchesMask(name, "Group*.txt") && !it->is_directory(kind)) stale.push_back(it->path());
  }
  for (const auto& path : stale) fs::remove(path, ec);
  return layout;
}

bool CopyLanguageFile(const std::string& programDir, const std::string& workDir) {
  std::error_code ec;
  const fs::path from = ShippedFile(kLanguageFileName, WithSlash(programDir));
  if (!fs::is_regular_file(from, ec)) return false;
  return fs::copy_file(from, WithSlash(workDir) + "iso/" + kLanguageFileName,
                       fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace libravo
