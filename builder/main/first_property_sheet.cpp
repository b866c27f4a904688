/*
 * Builds the builder's main window. The constructor prepares the working layout under W, creates
 * one CPropertyPage1 per group with that group's folders, and then adds the CD image page, which
 * reaches the groups through GroupPageList. Switching tabs calls Activate on the page now shown, a
 * refresh message re-reads only a visible group page, and F1 goes to the page on top. OnInitDialog
 * has to run after construction: it sets the calibration, runs the startup script and activates
 * the first page.
 */
#include "builder/main/first_property_sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/app/message_box.h"
#include "builder/app/startup.h"
#include "builder/app/work_layout.h"
#include "builder/cd/property_page_iso.h"

namespace libravo {
namespace {

// The CD image tab.
std::unique_ptr<QWidget> MakeIsoPage(CFirstPropertySheet& sheet, const std::string& isoRoot) {
  // The image page gets plain pointers to the group pages. They stay valid because the sheet
  // destroys the image page before the group pages.
  return std::make_unique<CPropertyPageIso>(sheet, sheet.GroupPageList(), isoRoot);
}

}  // namespace

CFirstPropertySheet::CFirstPropertySheet(const QString& caption, QWidget* parent, int firstPage,
                                         const SheetPaths& paths)
    : QTabWidget(parent), SheetState(WithSlash(paths.programDir), WithSlash(paths.workDir)) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("sheet"));
  setUsesScrollButtons(true);  // the nine tabs stay in one scrolling row
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveCDIcon));
  // The layout is prepared before the pages are made, so each page can be given its folders. Its
  // messages are shown with no parent window.
  const PreparedLayout layout = PrepareWorkDirectory(m_workDir);
  for (const std::string& message : layout.messages) Messages().Show(nullptr, QString::fromStdString(message));
  for (int n = 1; n <= kGroupCount; ++n) {
    auto page = std::make_unique<CPropertyPage1>(*this, n);
    // Group n takes element n-1 of the prepared layout, the same order GroupPageList uses.
    const GroupDirectories& dirs = layout.groups[static_cast<std::size_t>(n - 1)];
    page->m_groupDir = dirs.groupDir;
    page->m_isoGroupDir = dirs.isoGroupDir;
    page->m_title = dirs.title;
    addTab(page.get(), QString::fromStdString(page->m_title));
    m_groupPages[static_cast<std::size_t>(n - 1)] = std::move(page);
  }
  m_isoPage = MakeIsoPage(*this, IsoRoot());
  addTab(m_isoPage.get(), QStringLiteral("ISO"));
  // An out-of-range firstPage falls back to the first tab: with nine tabs, 12 or -1 both give 0.
  setCurrentIndex(firstPage >= 0 && firstPage < count() ? firstPage : 0);
  // The signal is connected after the first tab is chosen, so construction activates no page;
  // OnInitDialog does that.
  connect(this, &QTabWidget::currentChanged, this, &CFirstPropertySheet::OnCurrentChanged);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, &CFirstPropertySheet::WinHelp);
  // The filter is installed application-wide, so Escape is caught before whichever child has the
  // focus handles it.
  qApp->installEventFilter(this);
}

CFirstPropertySheet::~CFirstPropertySheet() {
  qApp->removeEventFilter(this);
  // The signal is cut before the pages are destroyed, so a tab change during teardown cannot call
  // Activate on a deleted page.
  disconnect(this, &QTabWidget::currentChanged, this, &CFirstPropertySheet::OnCurrentChanged);
  // The pages go before the tab widget that shows them.
  m_isoPage.reset();
  for (auto& page : m_groupPages) page.reset();
}

bool CFirstPropertySheet::OnInitDialog(int pollMs) {
  if (!CopyLanguageFile(m_programDir, m_workDir)) {
    Messages().Show(this, QStringLiteral("Language file copy failed"));
  }
  m_calibration = 10;
  RunStartupScript(m_programDir, m_workDir, pollMs);
  // The tab chosen in the constructor is activated here, now that the calibration is set.
  OnCurrentChanged(currentIndex());
  return true;
}

void CFirstPropertySheet::OnCurrentChanged(int index) {
  // Widgets that are not CSheetPage are skipped. An index of -1 gives a null widget, and the cast
  // gives null as well.
  if (auto* page = dynamic_cast<CSheetPage*>(widget(index))) page->Activate();
}

void CFirstPropertySheet::OnRefreshMessage() {
  const int index = currentIndex();
  // Only indices 0..kGroupCount-1 are group tabs, so a refresh while the image tab is on top does
  // nothing.
  if (index >= 0 && index < kGroupCount) GroupPage(index).RefreshBookList();
}

void CFirstPropertySheet::WinHelp() {
  if (auto* page = dynamic_cast<CSheetPage*>(currentWidget())) page->WinHelp();
}

void CFirstPropertySheet::RepaintWhileBusy() { repaint(); }

GroupPages CFirstPropertySheet::GroupPageList() const {
  GroupPages pages{};
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = m_groupPages[i].get();
  return pages;
}

bool CFirstPropertySheet::eventFilter(QObject* watched, QEvent* event) {
  // Escape never closes the sheet, whichever control has the focus.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Escape is swallowed only for this sheet and its child widgets, so other windows still
    // receive it.
    if (widget != nullptr && (widget == this || isAncestorOf(widget))) return true;
  }
  return QTabWidget::eventFilter(watched, event);
}

}  // namespace libravo
