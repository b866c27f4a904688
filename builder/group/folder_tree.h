// The group page's drive and folder tree: "My Computer", the reachable
// volumes, and folders read lazily when an item is opened. An item whose
// folder vanished is removed when the user tries to open or close it.
#pragma once

#include <QTreeWidget>
#include <string>

namespace libravo {

class CFolderTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CFolderTree(QWidget* parent = nullptr);

  // Fills the root and its volumes (once, at the page's first display).
  void Populate();
  // Adds one volume under the root (Populate adds the reachable ones).
  QTreeWidgetItem* AddVolumeItem(const std::string& mountPoint, int kind);
  // The full path of an item: "My Computer" for the root, the mount point for
  // a volume, the folder's path (no trailing '/') for a folder.
  std::string ItemPath(const QTreeWidgetItem* item) const;
  // Handlers of opening and closing an item; public so that tests drive them.
  void OnItemExpanded(QTreeWidgetItem* item);
  void OnItemCollapsed(QTreeWidgetItem* item);

 private:
  bool StillThere(QTreeWidgetItem* item, const std::string& path);
  void AddPlaceholder(QTreeWidgetItem* item);
  void ListSubFoldersUnder(QTreeWidgetItem* item, const std::string& path);
};

}  // namespace libravo
