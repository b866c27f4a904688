#include "platform/files/replacing_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/files/write_all.h"

namespace platform {
namespace {

// umask can only be read by setting it; reading it once keeps parallel writers
// from racing on the process-wide value.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (it need not exist yet), or
// nullopt with `why` for a loop or an unreadable link.
std::optional<std::string> FollowLinks(std::string path, std::string& why) {
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
      why = n < 0 ? std::strerror(errno) : std::strerror(ENAMETOOLONG);
      return std::nullopt;
    }
    std::string next(buffer, static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
  }
  why = std::strerror(ELOOP);
  return std::nullopt;
}

}  // namespace

bool WriteFileReplacing(const std::string& target, std::string_view bytes, std::string& why,
                        TemporaryFiles* temporaries) {
  const std::optional<std::string> file = FollowLinks(target, why);
  if (!file) return false;
  struct stat existing {};
  const bool exists = ::stat(file->c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    why = "not a regular file";
    return false;
  }
  std::string tmp = FolderOf(*file) + "/.scrivo-XXXXXX";
  const int fd = temporaries ? temporaries->Create(tmp) : ::mkstemp(tmp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  if (exists) {
    // Best effort: only a privileged caller may give the file to its owner.
    [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~ProcessUmask());
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) why = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), file->c_str()) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  if (temporaries) temporaries->Forget(tmp);
  return ok;
}

}  // namespace platform
