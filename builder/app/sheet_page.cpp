#include "builder/app/sheet_page.h"

#include <QPalette>
#include <QPixmap>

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
  const QPixmap tile(QStringLiteral(":/libravo/background.xpm"));
  if (tile.isNull()) return;
  QPalette palette = page.palette();
  palette.setBrush(QPalette::Window, QBrush(tile));
  page.setPalette(palette);
  page.setAutoFillBackground(true);
}

}  // namespace libravo
