#include "platform/files/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "platform/files/write_all.h"

namespace platform {
namespace {

// Closes a descriptor however the function leaves.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Gives the descriptor away: the caller closes it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports whether the close succeeded (write errors show here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return mask;
}

// "a/b/c" -> {"a/b", "c"}; "c" -> {"", "c"}.
std::pair<std::string_view, std::string_view> SplitLast(std::string_view relative) {
  const auto slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// A whole path as a folder that is followed and the last name in it.
std::pair<std::string, std::string_view> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), std::string_view(path).substr(slash + 1)};
}

// Opens `base` (followed) and then each part of `relative` without following a
// link; with `make`, a missing part is created inside the folder above it first.
// Returns the folder's descriptor (O_PATH: enough for the *at calls), or -1
// with `check` naming the first part that is not a real folder.
int OpenFolderBelow(const std::string& base, std::string_view relative, bool make, FolderCheck& check) {
  check.path = base;
  Fd dir(::open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) {
    check.state = errno == ENOENT ? FolderState::Missing : FolderState::Other;
    return -1;
  }
  while (!relative.empty()) {
    const auto slash = relative.find('/');
    const std::string part(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (!check.path.empty() && check.path.back() != '/') check.path += '/';
    check.path += part;
    if (make) ::mkdirat(dir.get(), part.c_str(), 0777);  // failures show in the open below
    const int next = ::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      struct stat st {};
      if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        check.state = FolderState::Missing;
      } else {
        check.state = S_ISLNK(st.st_mode) ? FolderState::Link : FolderState::Other;
      }
      return -1;
    }
    dir.reset(next);
  }
  check.state = FolderState::Folder;
  return dir.release();
}

int OpenFolderBelow(const std::string& base, std::string_view relative) {
  FolderCheck ignored;
  return OpenFolderBelow(base, relative, false, ignored);
}

// Creates a new file `leaf` in `dir` under a fresh name "." + leaf + ".XXXXXX";
// O_EXCL refuses any existing name, so nothing planted there is followed.
int CreateFreshFile(int dir, std::string_view leaf, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = "." + std::string(leaf) + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool ReplaceFileBelow(const std::string& base, std::string_view relative, std::string_view bytes) {
  const auto [folders, leaf] = SplitLast(relative);
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  Fd dir(OpenFolderBelow(base, folders));
  if (!dir.ok()) return false;
  std::string temp;
  Fd fd(CreateFreshFile(dir.get(), leaf, temp));
  if (!fd.ok()) return false;
  const std::string name(leaf);
  const bool written =
      ::fchmod(fd.get(), 0666 & ~CurrentUmask()) == 0 && WriteAll(fd.get(), bytes);
  if (!fd.Close() || !written || ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return false;
  }
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const auto [folder, name] = SplitPath(path);
  return ReplaceFileBelow(folder, name, bytes);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > limit)
    return std::nullopt;
  std::string bytes;
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    if (bytes.size() > limit) return std::nullopt;
  }
  return bytes;
}

bool CopyToNewFileBelow(const std::string& from, const std::string& base, std::string_view relative) {
  const auto [folders, leaf] = SplitLast(relative);
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  Fd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!in.ok() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Fd dir(OpenFolderBelow(base, folders));
  if (!dir.ok()) return false;
  const std::string name(leaf);
  // O_EXCL refuses any existing name, a dangling link included.
  Fd out(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.ok()) return false;
  std::array<char, 65536> chunk;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out.get(), std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  if (!out.Close() || !ok) {
    ::unlinkat(dir.get(), name.c_str(), 0);
    return false;
  }
  return true;
}

bool CopyToNewFile(const std::string& from, const std::string& to) {
  const auto [folder, name] = SplitPath(to);
  return CopyToNewFileBelow(from, folder, name);
}

bool RemoveBelow(const std::string& base, std::string_view relative, RemoveKind kind) {
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  const auto [folders, leaf] = SplitLast(relative);
  if (leaf.empty()) return false;
  Fd dir(OpenFolderBelow(base, folders));
  if (!dir.ok()) return false;  // a link in the way: nothing behind it is touched
  const std::string name(leaf);
  struct stat st {};
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool removable =
      S_ISREG(st.st_mode) || (kind == RemoveKind::RegularFileOrLink && S_ISLNK(st.st_mode));
  return removable && ::unlinkat(dir.get(), name.c_str(), 0) == 0;
}

void MakeOwnerWritable(const std::string& base, std::string_view relative) {
  const auto [folders, leaf] = SplitLast(relative);
  if (leaf.empty()) return;
  Fd dir(OpenFolderBelow(base, folders));
  if (!dir.ok()) return;
  // O_PATH with O_NOFOLLOW never opens what a link points to.
  const std::string name(leaf);
  Fd fd(::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const mode_t wanted = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
  if (wanted == (st.st_mode & 07777)) return;
  // fchmod does not take an O_PATH descriptor; its /proc name names the same file.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  ::chmod(self.c_str(), wanted);
}

void MakeOwnerWritable(const std::string& path) {
  const auto [folder, name] = SplitPath(path);
  MakeOwnerWritable(folder, name);
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FolderCheck CheckFolderBelow(const std::string& base, std::string_view relative) {
  FolderCheck check;
  const Fd folder(OpenFolderBelow(base, relative, false, check));
  return check;
}

FolderCheck MakeFolderBelow(const std::string& base, std::string_view relative) {
  FolderCheck check;
  const Fd folder(OpenFolderBelow(base, relative, true, check));
  return check;
}

}  // namespace platform
