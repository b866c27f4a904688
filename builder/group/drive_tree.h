// What the drive and folder tree shows, without the widget: the volumes under
// "My Computer" and their kinds, the listable sub-folders of a folder, and the
// path of an item from the texts of the item and its ancestors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace libravo {

inline constexpr const char* kTreeRootText = "My Computer";

enum class VolumeKind { Removable, Fixed, CdRom, Network };

struct Volume {
  std::string mountPoint;
  VolumeKind kind = VolumeKind::Fixed;
};

// The kind of a mounted volume from its mount point, file system type and the
// system's removable flag.
VolumeKind ClassifyVolume(std::string_view mountPoint, std::string_view fsType, bool removable);
// Pseudo file systems (proc, sysfs, cgroup, ...) are not offered to users.
bool IsPseudoFileSystem(std::string_view fsType);

// The volumes a user can reach: "/" first, the other mounted volumes sorted,
// then the home folder.
std::vector<Volume> ReachableVolumes();

// Sub-folders of `folder` sorted by name; dot-folders (hidden) are left out.
std::vector<std::string> ListSubFolders(const std::string& folder);
bool HasSubFolder(const std::string& folder);

// `texts` runs from the item up to the root. Each text is put in front of the
// path with a '/' between unless it already ends with one; the root's text and
// its '/' are then dropped: {"Old","Books","/","My Computer"} -> "/Books/Old".
std::string TreeItemPath(const std::vector<std::string>& texts);

}  // namespace libravo
