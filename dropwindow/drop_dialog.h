// The drop window: a small always-on-top dialog titled "SCRIVO" saying "Drop
// Files Here". It only turns a drop into native paths and hands them to the
// DropConverter; further drops are refused until that drop is done.
#pragma once

#include <QDialog>
#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "dropwindow/drop_converter.h"

namespace scrivodrop {

// The native path of a file URL, byte for byte as the file manager sent it
// (names that are not valid UTF-8 included); nullopt for other URLs.
std::optional<std::string> NativePathOfUrl(const QUrl& url);
std::vector<std::string> NativePathsOfUrls(const QList<QUrl>& urls);

class CDropDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CDropDialog(DropConverter& converter, QWidget* parent = nullptr);

  bool busy() const { return m_busy; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OnDropFiles(const std::vector<std::string>& paths);

  DropConverter& m_converter;
  bool m_busy = false;
};

}  // namespace scrivodrop
