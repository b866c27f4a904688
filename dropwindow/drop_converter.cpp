#include "dropwindow/drop_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "dropwindow/drop_names.h"

namespace scrivodrop {

DroppedPath CheckDroppedPath(const std::string& path) {
  // A NUL cannot be part of a file name; the path would name another file.
  if (path.empty() || path.find('\0') != std::string::npos) return DroppedPath::kSkipped;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return DroppedPath::kSkipped;
  // Pipes, sockets and devices hold no document, and a script reading one
  // could wait forever; they are reported like files that cannot be opened.
  if (!S_ISREG(info.st_mode)) return DroppedPath::kUnreadable;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DroppedPath::kUnreadable;
  ::close(fd);
  return DroppedPath::kDocument;
}

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies a regular file to `to` opened with O_EXCL | O_NOFOLLOW; a half-made
// copy is removed.
bool CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, chunk, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (::close(out) != 0 || !ok) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int why = errno;
  std::error_code error;
  switch (why) {
    case EXDEV: {
      // Another file system: copy into a name that must not exist yet (a link
      // planted there included), then delete.
      if (!CopyToNewFile(from, to)) return false;
      std::filesystem::remove(from, error);
      return true;
    }
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
      // The file system cannot refuse the replacement itself; a hard link can.
      if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
      }
      if (errno == EEXIST || std::filesystem::exists(to, error) || error) return false;
      return ::rename(from.c_str(), to.c_str()) == 0;
    default:
      return false;  // no "temp.txt", an existing target, no permission
  }
}

namespace {

// A private folder for one script run, removed with everything in it (links
// themselves, never what they point to) when the run is over.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::filesystem::path& root) {
    std::string pattern = (root / "scrivodrop.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Adds one line to a list that names the first ten entries and counts the rest.
void AddNamed(std::string& text, std::size_t& count, const std::string& line, const char* cut) {
  ++count;
  if (count <= kNamedBadFiles) {
    text += line;
    text += '\n';
  } else if (count == kNamedBadFiles + 1) {
    text += cut;
  }
}

}  // namespace

void DropConverter::HandleDrop(const std::vector<std::string>& paths) {
  std::string failed = kFailedHeading;
  std::size_t failed_count = 0;
  if (paths.size() > kMaxDroppedFiles) {
    boxes_.Show(caption_, kTooManyFilesMessage);
  } else {
    std::string bad_files = kBadFilesHeading;
    std::size_t bad_count = 0;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
      switch (CheckDroppedPath(*it)) {
        case DroppedPath::kSkipped:
          break;
        case DroppedPath::kUnreadable:
          AddNamed(bad_files, bad_count, *it, kBadFilesCut);
          break;
        case DroppedPath::kDocument:
          if (const std::optional<std::string> why = ConvertDocument(*it))
            AddNamed(failed, failed_count, *it + " (" + *why + ")", kFailedCut);
          break;
      }
    }
    if (bad_count > 0) boxes_.Show(caption_, bad_files);
  }
  // "Finished" only when nothing failed: a failure is never reported as success.
  boxes_.Show(caption_, failed_count > 0 ? failed : std::string(kFinishedMessage));
}

std::optional<std::string> DropConverter::ConvertDocument(const std::string& path) {
  const PrivateFolder folder(temp_root_);
  if (folder.path().empty()) return "no private folder for the conversion could be made";
  switch (runner_.Run(ScriptFor(path), path, folder.path())) {
    case ScriptResult::kNotStarted:
      boxes_.Show(caption_, kStartFailedMessage);
      return std::string(ScriptFor(path)) + " could not be started";
    case ScriptResult::kFailed:
      return std::string(ScriptFor(path)) + " reported an error";
    case ScriptResult::kSucceeded:
      break;
  }
  const std::filesystem::path text = folder.path() / kTempFileName;
  const std::string output = OutputNameFor(path);
  struct stat info {};
  if (::lstat(text.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::string(ScriptFor(path)) + " wrote no text";
  if (!MoveWithoutReplacing(text, output)) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(output, error)))
      return output + " already exists";
    return "cannot write " + output;
  }
  return std::nullopt;
}

}  // namespace scrivodrop
