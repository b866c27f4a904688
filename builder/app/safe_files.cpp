/*
 * Each operation works on descriptors held by a small owner class, so the checks and the action
 * apply to the same opened file. Replacement writes a hidden temporary file and renames it over
 * the target. Reading and copying check that the opened source is a regular file. Removal walks
 * each folder with O_NOFOLLOW and unlinks the last name relative to the folder it opened.
 */
#include "builder/app/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace libravo {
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
  // Closes the descriptor held before, then takes over the new one.
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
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
  // Falls back to 022 when /proc cannot be read or has no Umask line; reading it this way avoids
  // umask(), which can only be queried by setting it.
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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A write interrupted by a signal is retried; a short write loops on with the remaining
      // bytes.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in '/' has an empty name and fails here.
  if (name.empty()) return false;
  // The temporary file goes in the target's folder so the rename stays on one file system:
  // "dir/a.txt" gets "dir/.a.txt.XXXXXX".
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." +
                     name + ".XXXXXX";
  // mkstemp rewrites the X's in place, so it needs a writable, terminated buffer; the generated
  // name is copied back below.
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  // mkstemp creates the name exclusively: nothing planted there is followed.
  Fd fd(::mkstemp(pattern.data()));
  if (!fd.ok()) return false;
  temp.assign(pattern.data());
  // mkstemp creates the file with mode 0600; it gets 0666 minus the umask instead, so umask 022
  // gives 0644.
  const bool written = ::fchmod(fd.get(), 0666 & ~CurrentUmask()) == 0 && WriteAll(fd.get(), bytes);
  // The close is checked before the rename, so a write error that shows only at close keeps the
  // old file in place.
  if (!fd.Close() || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  // Checked on the opened descriptor; O_NONBLOCK keeps the open from hanging on a pipe, which then
  // fails the regular-file test.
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
    // Checked again while reading, because the file may have grown after fstat.
    if (bytes.size() > limit) return std::nullopt;
  }
  return bytes;
}

bool CopyToNewFile(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!in.ok() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // O_EXCL refuses any existing name, a dangling link included.
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.ok()) return false;
  std::array<char, 65536> chunk;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file means success; a read error aborts the copy.
      ok = n == 0;
      break;
    }
    if (!WriteAll(out.get(), std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  if (!out.Close() || !ok) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool RemoveBelow(const std::string& base, std::string_view relative, RemoveKind kind) {
  Fd dir(::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return false;
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  for (auto slash = relative.find('/'); slash != std::string_view::npos; slash = relative.find('/')) {
    const std::string part(relative.substr(0, slash));
    relative.remove_prefix(slash + 1);
    // Doubled slashes give empty parts, which are skipped: "a//b/c" enters a, then b, and leaves c
    // as the name to remove.
    if (part.empty()) continue;
    const int next = ::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;  // a link in the way: nothing behind it is touched
    dir.reset(next);
  }
  const std::string leaf(relative);
  // A trailing slash leaves no last name, and nothing is removed.
  if (leaf.empty()) return false;
  struct stat st {};
  // AT_SYMLINK_NOFOLLOW reports a link as the link, not as its target.
  if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool removable =
      S_ISREG(st.st_mode) || (kind == RemoveKind::RegularFileOrLink && S_ISLNK(st.st_mode));
  return removable && ::unlinkat(dir.get(), leaf.c_str(), 0) == 0;
}

void MakeOwnerWritable(const std::string& path) {
  // O_PATH with O_NOFOLLOW never opens what a link points to.
  Fd fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Keeps the permission and special bits and adds owner read and write: 0444 becomes 0644.
  const mode_t wanted = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
  if (wanted == (st.st_mode & 07777)) return;
  // fchmod does not take an O_PATH descriptor; its /proc name names the same file.
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  ::chmod(self.c_str(), wanted);
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace libravo
