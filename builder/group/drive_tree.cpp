/*
 * Decides what the folder tree offers, without touching widgets. Mounted volumes are filtered and
 * given a kind from their file system type and mount point. Folders are listed without their
 * dot-entries, and an item's path is rebuilt from its texts. ListSubFolders and HasSubFolder share
 * one listability test.
 */
#include "builder/group/drive_tree.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace libravo {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsListableFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  const std::string name = entry.path().filename().native();
  // is_directory follows links, so a link to a folder is listed. The error code turns an
  // unreadable entry into false rather than an exception.
  return !name.empty() && name.front() != '.' && entry.is_directory(ec);
}

}  // namespace

VolumeKind ClassifyVolume(std::string_view mountPoint, std::string_view fsType, bool removable) {
  // The type is checked before the removable flag and the mount point, so a udf stick counts as
  // CdRom and an NFS mount under /mnt/ counts as Network.
  if (fsType == "iso9660" || fsType == "udf") return VolumeKind::CdRom;
  for (std::string_view net : {"nfs", "nfs4", "cifs", "smb", "smb3", "smbfs", "fuse.sshfs", "sshfs"}) {
    if (fsType == net) return VolumeKind::Network;
  }
  if (removable) return VolumeKind::Removable;
  for (std::string_view prefix : {"/media/", "/run/media/", "/mnt/"}) {
    if (StartsWith(mountPoint, prefix)) return VolumeKind::Removable;
  }
  return VolumeKind::Fixed;
}

bool IsPseudoFileSystem(std::string_view fsType) {
  static constexpr std::array<std::string_view, 20> kPseudo = {
      "proc",   "sysfs",      "devtmpfs", "devpts",  "cgroup",    "cgroup2", "securityfs",
      "pstore", "debugfs",    "tracefs",  "mqueue",  "hugetlbfs", "configfs", "fusectl",
      "bpf",    "autofs",     "binfmt_misc", "efivarfs", "nsfs",  "rpc_pipefs"};
  return std::find(kPseudo.begin(), kPseudo.end(), fsType) != kPseudo.end() || fsType.empty();
}

std::vector<Volume> ReachableVolumes() {
  // "/" leads the list even when no mount reports it; a reported root only updates its kind.
  std::vector<Volume> volumes{{"/", VolumeKind::Fixed}};
  std::vector<Volume> others;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    if (!info.isValid() || !info.isReady()) continue;
    const std::string fsType = info.fileSystemType().toStdString();
    const std::string mount = QFile::encodeName(info.rootPath()).toStdString();
    if (mount == "/") {
      volumes[0].kind = ClassifyVolume(mount, fsType, false);
      continue;
    }
    if (IsPseudoFileSystem(fsType) || fsType == "tmpfs" || fsType == "overlay" ||
        StartsWith(mount, "/proc") || StartsWith(mount, "/sys") || StartsWith(mount, "/dev") ||
        StartsWith(mount, "/run/user") || StartsWith(mount, "/snap/")) {
      continue;
    }
    others.push_back({mount, ClassifyVolume(mount, fsType, false)});
  }
  std::sort(others.begin(), others.end(),
            [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });
  volumes.insert(volumes.end(), others.begin(), others.end());
  const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
  // Home is added even if it is also a listed mount point, so it may appear twice.
  if (!home.empty() && home != "/") volumes.push_back({home, VolumeKind::Fixed});
  return volumes;
}

std::vector<std::string> ListSubFolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // An error opening or advancing the directory ends the loop quietly, which gives a partial or
  // empty list.
  for (; !ec && it != end; it.increment(ec)) {
    if (IsListableFolder(*it)) names.push_back(it->path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool HasSubFolder(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (IsListableFolder(*it)) return true;
  }
  return false;
}

std::string TreeItemPath(const std::vector<std::string>& texts) {
  std::string path;
  for (const std::string& text : texts) {
    std::string piece = text;
    // A text that already ends in '/' gets no second one. For {"Old","Books","/","My Computer"}
    // the path grows as Old, Books/Old, /Books/Old, then My Computer//Books/Old.
    if (!path.empty() && (piece.empty() || piece.back() != '/')) piece += '/';
    path = piece + path;
  }
  const std::string_view root = kTreeRootText;
  // Erasing the root and one byte keeps the volume's leading '/': My Computer//Books/Old becomes
  // /Books/Old. The root alone stays My Computer, because the size check fails.
  if (StartsWith(path, root) && path.size() > root.size()) path.erase(0, root.size() + 1);
  return path;
}

}  // namespace libravo
