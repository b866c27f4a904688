#include "dropwindow/drop_dialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivodrop {

std::optional<std::string> NativePathOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString host = url.host();
  if (!host.isEmpty() && host != QLatin1String("localhost")) return std::nullopt;
  // The encoded form keeps bytes that are not UTF-8 as %XX; decoding it gives the
  // name exactly, where toLocalFile() would replace them.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty() || bytes.contains('\0')) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::vector<std::string> NativePathsOfUrls(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (std::optional<std::string> path = NativePathOfUrl(url)) paths.push_back(std::move(*path));
  }
  return paths;
}

CDropDialog::CDropDialog(DropConverter& converter, QWidget* parent)
    : QDialog(parent), m_converter(converter) {
  setWindowTitle(QStringLiteral("SCRIVO"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  setAcceptDrops(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Drop Files Here"), this), 0, Qt::AlignCenter);

  // 100 x 48 dialog units: a unit is a quarter of the average character width
  // and an eighth of the character height.
  const QFontMetrics metrics(font());
  setFixedSize(100 * metrics.averageCharWidth() / 4, 48 * metrics.height() / 8);
}

void CDropDialog::dragEnterEvent(QDragEnterEvent* event) {
  if (!m_busy && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDropDialog::dragMoveEvent(QDragMoveEvent* event) {
  if (!m_busy && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDropDialog::dropEvent(QDropEvent* event) {
  if (m_busy || !event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  // The file manager gets its answer at once; the conversion runs right after.
  m_busy = true;
  std::vector<std::string> paths = NativePathsOfUrls(event->mimeData()->urls());
  QTimer::singleShot(0, this, [this, paths = std::move(paths)] { OnDropFiles(paths); });
}

void CDropDialog::OnDropFiles(const std::vector<std::string>& paths) {
  // Message boxes run their own event loop; m_busy keeps drops out meanwhile.
  m_converter.HandleDrop(paths);
  m_busy = false;
}

}  // namespace scrivodrop
