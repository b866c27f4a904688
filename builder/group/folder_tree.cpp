/*
 * Fills a QTreeWidget with a root item, one child per reachable volume, and folder children that
 * are read only when an item is expanded and dropped again when it is collapsed. Each item keeps
 * its raw path bytes under kBytesRole, and ItemPath joins them from the item up to the root. A
 * placeholder child with empty text and bytes makes an item expandable before its folders are
 * read. Expanding or collapsing first checks that the folder still exists and deletes the item
 * when it does not.
 */
#include "builder/group/folder_tree.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <filesystem>

#include "builder/group/drive_tree.h"

namespace libravo {
namespace {

// Marks volume items, which StillThere never deletes even when no folder check is made.
constexpr int kVolumeRole = Qt::UserRole + 1;

// Display text for file system bytes, using Qt's local file name decoding.
QString Decode(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Item texts keep the file system's bytes, which a QString may not carry.
constexpr int kBytesRole = Qt::UserRole + 2;

std::string BytesOf(const QTreeWidgetItem* item) {
  return item->data(0, kBytesRole).toByteArray().toStdString();
}

QIcon IconFor(VolumeKind kind) {
  QStyle* style = QApplication::style();
  switch (kind) {
    case VolumeKind::Removable: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case VolumeKind::CdRom: return style->standardIcon(QStyle::SP_DriveCDIcon);
    case VolumeKind::Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case VolumeKind::Fixed: break;
  }
  return style->standardIcon(QStyle::SP_DriveHDIcon);
}

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CFolderTree::CFolderTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setObjectName(QStringLiteral("tree"));
  connect(this, &QTreeWidget::itemExpanded, this, &CFolderTree::OnItemExpanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &CFolderTree::OnItemCollapsed);
}

void CFolderTree::Populate() {
  clear();
  auto* root = new QTreeWidgetItem(this, QStringList(QString::fromLatin1(kTreeRootText)));
  root->setData(0, kBytesRole, QByteArray(kTreeRootText));
  root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
  for (const Volume& volume : ReachableVolumes()) AddVolumeItem(volume.mountPoint, static_cast<int>(volume.kind));
  // With signals blocked, opening the root emits no itemExpanded.
  QSignalBlocker block(this);
  root->setExpanded(true);
}

QTreeWidgetItem* CFolderTree::AddVolumeItem(const std::string& mountPoint, int kind) {
  QTreeWidgetItem* root = topLevelItem(0);
  // Nullptr until Populate has made the root.
  if (root == nullptr) return nullptr;
  auto* item = new QTreeWidgetItem(root, QStringList(Decode(mountPoint)));
  item->setData(0, kBytesRole, QByteArray::fromStdString(mountPoint));
  item->setData(0, kVolumeRole, true);
  item->setIcon(0, IconFor(static_cast<VolumeKind>(kind)));
  // A volume always gets a placeholder, so it shows as expandable before its folders are listed.
  AddPlaceholder(item);
  return item;
}

std::string CFolderTree::ItemPath(const QTreeWidgetItem* item) const {
  std::vector<std::string> texts;
  // Texts run from the item itself up to the root text, so a volume gives two entries and a folder
  // one more per level.
  for (; item != nullptr; item = item->parent()) texts.push_back(BytesOf(item));
  return TreeItemPath(texts);
}

void CFolderTree::AddPlaceholder(QTreeWidgetItem* item) {
  auto* placeholder = new QTreeWidgetItem(item, QStringList(QString()));
  placeholder->setData(0, kBytesRole, QByteArray());
}

bool CFolderTree::StillThere(QTreeWidgetItem* item, const std::string& path) {
  // The root and volumes are always kept; only folder items are checked on disk.
  if (item->parent() == nullptr || item->data(0, kVolumeRole).toBool()) return true;
  std::error_code ec;
  // The error_code overload reports a failed check as not a directory instead of throwing.
  if (!path.empty() && std::filesystem::is_directory(path, ec)) return true;
  // The caller must return at once, as the item pointer is dangling after this.
  delete item;  // the folder vanished: drop it from the tree
  return false;
}

void CFolderTree::ListSubFoldersUnder(QTreeWidgetItem* item, const std::string& path) {
  const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  // Ensures one trailing slash: "/mnt/data" becomes "/mnt/data/", while "/" stays as it is.
  const std::string base = path.empty() || path.back() == '/' ? path : path + "/";
  for (const std::string& name : ListSubFolders(base)) {
    auto* child = new QTreeWidgetItem(item, QStringList(Decode(name)));
    child->setData(0, kBytesRole, QByteArray::fromStdString(name));
    child->setIcon(0, folderIcon);
    // Only folders that hold a subfolder get a placeholder, so leaves show no expand arrow.
    if (HasSubFolder(base + name)) AddPlaceholder(child);
  }
}

void CFolderTree::OnItemExpanded(QTreeWidgetItem* item) {
  if (item == nullptr || item->parent() == nullptr) return;  // the root keeps its volumes
  const std::string path = ItemPath(item);
  if (!StillThere(item, path)) return;
  WaitCursor wait;
  QSignalBlocker block(this);
  // The placeholder or an earlier listing is removed and freed, so each expansion reads the disk
  // again.
  qDeleteAll(item->takeChildren());
  ListSubFoldersUnder(item, path);
}

void CFolderTree::OnItemCollapsed(QTreeWidgetItem* item) {
  if (item == nullptr || item->parent() == nullptr) return;
  const std::string path = ItemPath(item);
  if (!StillThere(item, path)) return;
  QSignalBlocker block(this);
  qDeleteAll(item->takeChildren());
  // The listing is dropped, but a placeholder goes back only if a subfolder still exists, so the
  // arrow follows the disk.
  if (HasSubFolder(path)) AddPlaceholder(item);
}

}  // namespace libravo
