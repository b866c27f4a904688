/*
 * Every sheet page gets the tiled background at construction and runs its one-time initialisation
 * on its first activation.
 */
#include "builder/app/sheet_page.h"

#include <QPalette>
#include <QPixmap>

// The tile lives in the static library's resources, which need registering.
static void InitBuilderResources() { Q_INIT_RESOURCE(libravo); }

namespace libravo {

CSheetPage::CSheetPage(QWidget* parent) : QWidget(parent) { ApplyPageBackground(*this); }

void CSheetPage::Activate() {
  if (!m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  OnSetActive();
}

void ApplyPageBackground(QWidget& page) {
  // The resources are registered once per process, before the first tile load; Q_INIT_RESOURCE
  // sits in a function outside the namespace because it cannot be used inside one.
  static const bool registered = (InitBuilderResources(), true);
  (void)registered;
  const QPixmap tile(QStringLiteral(":/libravo/background.xpm"));
  if (tile.isNull()) return;
  QPalette palette = page.palette();
  palette.setBrush(QPalette::Window, QBrush(tile));
  page.setPalette(palette);
  page.setAutoFillBackground(true);
}

}  // namespace libravo
