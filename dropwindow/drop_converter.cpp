#include "dropwindow/drop_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int why = errno;
  std::error_code error;
  switch (why) {
    case EXDEV: {
      // Another file system: copy (refusing an existing target), then delete.
      if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error)) {
        if (error != std::errc::file_exists) std::filesystem::remove(to, error);
        return false;
      }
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

void DropConverter::HandleDrop(const std::vector<std::string>& paths) {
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
          ++bad_count;
          if (bad_count <= kNamedBadFiles) {
            bad_files += *it;
            bad_files += '\n';
          } else if (bad_count == kNamedBadFiles + 1) {
            bad_files += kBadFilesCut;
          }
          break;
        case DroppedPath::kDocument:
          ConvertDocument(*it);
          break;
      }
    }
    if (bad_count > 0) boxes_.Show(caption_, bad_files);
  }
  boxes_.Show(caption_, kFinishedMessage);
}

void DropConverter::ConvertDocument(const std::string& path) {
  if (!runner_.Run(ScriptFor(path), path)) {
    boxes_.Show(caption_, kStartFailedMessage);
    return;
  }
  // Fails quietly when the script left no text or the output name exists.
  MoveWithoutReplacing(work_dir_ / kTempFileName, OutputNameFor(path));
}

}  // namespace scrivodrop
