/*
 * Runs one group tab: it lists the books found in the group folder and adds books from a drop, the
 * folder tree or a folder picker, deletes and opens them, and compiles the group or clears it.
 * Each way of adding fills m_incoming, then CopyIncoming copies those files into the group folder,
 * and RefreshBookList re-reads the folder into m_books and rebuilds the widget. Each list row
 * holds its index into m_books, and delete and open use that index to find the book's path.
 * OnCompile works from a snapshot of m_books. On success it writes the group list file and sets
 * m_isCompiled, and OnClear and ClearCompiledState undo that.
 */
#include "builder/group/property_page1.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>

#include "builder/app/desktop.h"
#include "builder/app/help.h"
#include "builder/app/message_box.h"
#include "builder/app/work_layout.h"
#include "builder/group/folder_picker.h"
#include "builder/group/folder_tree.h"
#include "builder/group/group_compile.h"
#include "builder/group/group_folders.h"
#include "builder/group/group_list_file.h"
#include "builder/group/group_rules.h"
#include "builder/group/number_text.h"
#include "platform/files/safe_files.h"

namespace libravo {
namespace {

constexpr const char* kBookMask = "*.txt";
constexpr const char* kNoBooksSelected = "No books selected!!!";
// Each book row stores its index into m_books under this role. The list widget sorts its rows by
// text, so a row's position does not match the record's index.
constexpr int kRecordRole = Qt::UserRole;

// Turns native path bytes into display text through Qt's file name codec, so names that are not
// UTF-8 still show up.
QString Decode(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Sets the busy cursor for exactly one scope. Copying is deleted, so each override is restored
// exactly once.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// "/a/b" becomes "/a/b/", "/a/b/" is returned unchanged, and an empty path becomes "/".
std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The native path of a dropped local file URL, byte for byte: the encoded form
// keeps bytes that are not UTF-8 as %XX, where toLocalFile() would replace them.
std::optional<std::string> DroppedPath(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A path with an embedded NUL would be cut short by the c_str()-based calls such as stat, so it
  // is refused, and so is an empty one.
  if (bytes.isEmpty() || bytes.contains('\0')) return std::nullopt;
  return bytes.toStdString();
}

QLineEdit* ReadOnlyEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  // The number texts are fixed-width: their digits line up only in a fixed font.
  edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit->setObjectName(QLatin1String(name));
  return edit;
}

QPushButton* Button(const char* text, const char* name) {
  auto* button = new QPushButton(QLatin1String(text));
  button->setObjectName(QLatin1String(name));
  // The button does not take the default role when it gets focus, so Enter keeps going to CLR, the
  // one default button.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

CPropertyPage1::CPropertyPage1(SheetState& sheet, int groupNumber)
    : m_groupNumber(groupNumber), m_sheet(sheet) {
  // The folder picker first opens in the home directory, in native encoding and with the trailing
  // slash that AddFolder calls get everywhere here.
  m_lastFolder = WithTrailingSlash(QFile::encodeName(QDir::homePath()).toStdString());
  // For group 3 this gives "Group3". The sheet later assigns m_title from its prepared layout, but
  // the object name set here stays.
  m_title = "Group" + std::to_string(groupNumber);
  setObjectName(QString::fromStdString(m_title));
  setAcceptDrops(true);
  m_iconPlain = style()->standardIcon(QStyle::SP_FileIcon);
  m_iconCompiled = style()->standardIcon(QStyle::SP_DialogApplyButton);
  BuildControls();
}

CPropertyPage1::~CPropertyPage1() = default;

void CPropertyPage1::BuildControls() {
  m_bookList = new QListWidget;
  m_bookList->setObjectName(QStringLiteral("bookList"));
  m_bookList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With sorting on, rows are shown by title, whatever the order they are added in.
  m_bookList->setSortingEnabled(true);
  m_filesEdit = ReadOnlyEdit("filesEdit");
  m_totalSizeEdit = ReadOnlyEdit("totalSizeEdit");
  m_maxSizeSpin = new QSpinBox;
  m_maxSizeSpin->setObjectName(QStringLiteral("maxSizeSpin"));
  m_maxSizeSpin->setRange(kMaxSizeMinimum, kMaxSizeMaximum);
  m_maxSizeSpin->setValue(kMaxSizeDefault);
  m_addFromTreeButton = Button("<--", "addFromTreeButton");
  m_tree = new CFolderTree;
  m_deleteButton = Button("DELETE", "deleteButton");
  m_directoryButton = Button("DIRECTORY", "directoryButton");
  m_compileButton = Button("COMPILE", "compileButton");
  m_progress = new QProgressBar;
  m_progress->setObjectName(QStringLiteral("progress"));
  m_progress->setTextVisible(false);
  m_stateIcon = new QLabel;
  m_stateIcon->setObjectName(QStringLiteral("stateIcon"));
  m_compileClearsList = new QCheckBox(QStringLiteral("Compile Clears List"));
  m_compileClearsList->setObjectName(QStringLiteral("compileClearsList"));
  m_compileClearsList->setChecked(true);
  m_compiledList = new QListWidget;
  m_compiledList->setObjectName(QStringLiteral("compiledList"));
  m_compiledList->setSelectionMode(QAbstractItemView::NoSelection);
  m_compiledList->setSortingEnabled(true);
  m_clearButton = Button("CLR", "clearButton");
  m_clearButton->setDefault(true);
  m_compiledFilesEdit = ReadOnlyEdit("compiledFilesEdit");
  m_compiledSizeEdit = ReadOnlyEdit("compiledSizeEdit");

  auto* upper = new QGroupBox;
  auto* up = new QGridLayout(upper);
  up->addWidget(new QLabel(QStringLiteral("BOOK LIST")), 0, 0);
  up->addWidget(m_bookList, 1, 0, 6, 2);
  up->addWidget(new QLabel(QStringLiteral("FILES:")), 7, 0);
  up->addWidget(m_filesEdit, 7, 1);
  up->addWidget(new QLabel(QStringLiteral("TOTAL SIZE:")), 8, 0);
  up->addWidget(m_totalSizeEdit, 8, 1);
  up->addWidget(new QLabel(QStringLiteral("MAX SIZE:")), 9, 0);
  up->addWidget(m_maxSizeSpin, 9, 1);
  up->addWidget(m_addFromTreeButton, 3, 2);
  up->addWidget(m_tree, 0, 3, 7, 2);
  up->addWidget(m_deleteButton, 7, 3);
  up->addWidget(m_directoryButton, 7, 4);
  up->addWidget(m_compileButton, 8, 3);
  up->addWidget(m_stateIcon, 8, 4);
  up->addWidget(m_progress, 9, 3, 1, 2);
  up->addWidget(m_compileClearsList, 10, 3, 1, 2);

  auto* lower = new QGroupBox;
  auto* low = new QGridLayout(lower);
  auto* compiledColumn = new QVBoxLayout;
  compiledColumn->addWidget(new QLabel(QStringLiteral("COMPILED LIST")));
  compiledColumn->addWidget(m_compiledList, 1);
  low->addLayout(compiledColumn, 0, 0, 4, 1);
  low->addWidget(m_clearButton, 0, 1);
  low->addWidget(new QLabel(QStringLiteral("FILES:")), 1, 1);
  low->addWidget(m_compiledFilesEdit, 1, 2);
  low->addWidget(new QLabel(QStringLiteral("SIZE:")), 2, 1);
  low->addWidget(m_compiledSizeEdit, 2, 2);
  low->setRowStretch(3, 1);

  auto* page = new QGridLayout(this);
  page->addWidget(upper, 0, 0);
  page->addWidget(lower, 1, 0);
  page->setRowStretch(0, 3);
  page->setRowStretch(1, 2);

  // m_isCompiled is still 0 here, so the plain icon shows until a compile succeeds.
  ShowStateIcon();
  connect(m_addFromTreeButton, &QPushButton::clicked, this, &CPropertyPage1::OnAddFromTree);
  connect(m_deleteButton, &QPushButton::clicked, this, &CPropertyPage1::OnDelete);
  connect(m_directoryButton, &QPushButton::clicked, this, &CPropertyPage1::OnDirectory);
  connect(m_compileButton, &QPushButton::clicked, this, &CPropertyPage1::OnCompile);
  connect(m_clearButton, &QPushButton::clicked, this, &CPropertyPage1::OnClear);
  connect(m_bookList, &QListWidget::itemDoubleClicked, this, [this] { OnBookListDblClk(); });
}

void CPropertyPage1::ShowStateIcon() {
  // Any nonzero value shows the compiled icon.
  m_stateIcon->setPixmap((m_isCompiled != 0 ? m_iconCompiled : m_iconPlain).pixmap(32, 32));
}

// With W "/w/" and title "Group2" this is "/w/Group2.txt". m_workDir ends in a slash, which the
// sheet constructor arranges.
std::string CPropertyPage1::GroupListPath() const { return m_sheet.m_workDir + m_title + ".txt"; }

void CPropertyPage1::OnInitDialog() {
  m_compileClearsList->setChecked(true);
  m_tree->Populate();
  // The bar starts with range 1..100. CopyIncoming and OnCompile later set their own ranges
  // starting at 0.
  m_progress->setRange(1, 100);
  m_progress->setValue(1);
  m_maxSizeSpin->setRange(kMaxSizeMinimum, kMaxSizeMaximum);
  m_maxSizeSpin->setValue(kMaxSizeDefault);
}

// Each time the tab is shown, the size limit goes back to its default and the folder is read
// again, so a limit set earlier does not survive leaving the tab.
void CPropertyPage1::OnSetActive() {
  m_maxSizeSpin->setRange(kMaxSizeMinimum, kMaxSizeMaximum);
  m_maxSizeSpin->setValue(kMaxSizeDefault);
  RefreshBookList();
}

std::uint64_t CPropertyPage1::MaxSizeLimit() const { return libravo::MaxSizeLimit(m_maxSizeSpin->value()); }

bool CPropertyPage1::GroupFolderIsLink() const {
  return CheckGroupFolder(m_sheet.m_workDir, m_groupDir).state == platform::FolderState::Link;
}

void CPropertyPage1::RefreshBookList() {
  // The list is rebuilt from the folder every time, so books copied in, deleted or removed by a
  // compile elsewhere show up here.
  m_books.Clear();
  // A group folder replaced by a link is never scanned: it holds no books.
  if (!GroupFolderIsLink()) m_books.AddFolder(m_groupDir, kBookMask, true, RecordOrder::Append);
  // Painting is suspended while the rows are rebuilt and turned back on at the end.
  m_bookList->setUpdatesEnabled(false);
  m_bookList->clear();
  // The count is capped at INT_MAX to fit the int field, while m_books and m_totalSize keep the
  // full figures.
  m_bookCount = static_cast<int>(std::min<std::size_t>(m_books.size(), INT_MAX));
  m_filesEdit->setText(QString::fromStdString(CountText(m_bookCount)));
  m_totalSize = 0;
  // The loop counts down from size() to 0. Each row gets its record index i, and the sort decides
  // where the row shows.
  for (std::size_t i = m_books.size(); i-- > 0;) {
    m_totalSize += m_books[i].size;
    auto* item = new QListWidgetItem(Decode(ListedTitle(m_books[i].path)));
    item->setData(kRecordRole, static_cast<qulonglong>(i));
    m_bookList->addItem(item);
  }
  m_totalSizeEdit->setText(QString::fromStdString(SizeText(m_totalSize)));
  m_bookList->setUpdatesEnabled(true);
}

void CPropertyPage1::OnDropFiles(const std::vector<std::string>& paths) {
  m_incoming.Clear();
  for (std::size_t i = paths.size(); i-- > 0;) {
    struct stat st {};
    // stat follows links, so a link to a folder is treated as a folder.
    if (::stat(paths[i].c_str(), &st) != 0) continue;  // unreadable or a link loop: skipped
    if (S_ISDIR(st.st_mode)) {
      m_incoming.AddFolder(WithTrailingSlash(paths[i]), kBookMask, false, RecordOrder::ByPath);
    } else {
      m_incoming.AddFile(paths[i], RecordOrder::ByPath);
    }
  }
  // The copy is done before the refresh, so the list shows what actually arrived in the group
  // folder, not what was dropped.
  CopyIncoming();
  RefreshBookList();
}

void CPropertyPage1::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted; without acceptProposedAction the drop is refused.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPropertyPage1::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (std::optional<std::string> path = DroppedPath(url)) paths.push_back(std::move(*path));
  }
  // The drop is accepted even when no URL gave a usable local path. In that case nothing is copied
  // and the list is not refreshed.
  event->acceptProposedAction();
  if (!paths.empty()) OnDropFiles(paths);
}

void CPropertyPage1::OnAddFromTree() {
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr) return;
  // The folder is remembered so the next DIRECTORY browse starts there.
  m_lastFolder = WithTrailingSlash(m_tree->ItemPath(item));
  m_incoming.Clear();
  m_incoming.AddFolder(m_lastFolder, kBookMask, false, RecordOrder::ByPath);
  CopyIncoming();
  RefreshBookList();
}

void CPropertyPage1::OnDirectory() {
  CFolderPicker picker(this, QString::fromLatin1(kSelectDirectoryTitle));
  picker.SetInitialFolder(m_lastFolder);
  // If the picker is cancelled, nothing changes, including m_lastFolder.
  if (!picker.Browse()) return;
  m_lastFolder = WithTrailingSlash(picker.GetPath());
  m_incoming.Clear();
  m_incoming.AddFolder(m_lastFolder, kBookMask, true, RecordOrder::ByPath);
  CopyIncoming();
  RefreshBookList();
}

// Returns 1 when the files were copied, or when CheckCopy gives up without a message. Returns 0
// after showing a refusal. The caller refreshes either way.
int CPropertyPage1::CopyIncoming() {
  const std::size_t n = m_incoming.size();
  if (n > 0) {
    // The bar is reset only when there is something to copy, and its maximum is capped at INT_MAX.
    m_progress->setRange(0, static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
    m_progress->setValue(0);
  }
  std::uint64_t sum = 0;
  // The sum saturates: with sum at UINT64_MAX-5 and a 10-byte file it stays at UINT64_MAX instead
  // of wrapping round to 4.
  for (const CFileRecord& r : m_incoming.records()) sum = r.size > UINT64_MAX - sum ? UINT64_MAX : sum + r.size;
  // CheckCopy weighs the incoming sum against the size limit, the books already present and the
  // free space of the group folder's drive.
  switch (CheckCopy(MaxSizeLimit(), sum, m_totalSize, FreeSpaceK(m_groupDir))) {
    case CopyCheck::ExceedsMaxSize:
      Messages().Show(this, QString::fromLatin1(kMaxSizeMessage));
      return 0;
    case CopyCheck::NothingWithoutMessage:
      return 1;
    case CopyCheck::InsufficientSpace:
      Messages().Show(this, QStringLiteral("Insufficient space on hard drive for operation"));
      return 0;
    case CopyCheck::Copy:
      break;
  }
  // The group folder is checked for being a link only after the size check has passed, just before
  // anything is written.
  const platform::FolderCheck group = CheckGroupFolder(m_sheet.m_workDir, m_groupDir);
  if (group.state == platform::FolderState::Link) {
    Messages().Show(this, QString::fromStdString(LinkedFolderMessage(group.path)));
    return 0;
  }
  // Copies are named relative to W, under this sub-path of the group folder.
  const std::string below(BelowFolder(m_groupDir, m_sheet.m_workDir));
  WaitCursor wait;
  // The bar advances once per record, even for records with an empty path, and std::min keeps it
  // at or below its maximum.
  for (std::size_t i = n; i-- > 0;) {
    const CFileRecord& record = m_incoming[i];
    if (!record.path.empty()) {
      // Only regular files are copied, into the real group folder only; an
      // existing target (a link included) is left unchanged.
      platform::CopyToNewFileBelow(record.path, m_sheet.m_workDir,
                                   below + NormaliseBookName(FileNameOf(record.path)));
    }
    m_progress->setValue(std::min(m_progress->value() + 1, m_progress->maximum()));
  }
  return 1;
}

void CPropertyPage1::OnDelete() {
  const QList<QListWidgetItem*> selected = m_bookList->selectedItems();
  // With nothing selected, the message is shown and the list is still re-read from the folder.
  if (selected.isEmpty()) {
    Messages().Show(this, QString::fromLatin1(kNoBooksSelected));
    RefreshBookList();
    return;
  }
  for (const QListWidgetItem* item : selected) {
    // An index past the end of m_books is skipped. That is the case for a row left over from
    // before a refresh that shrank the list.
    const auto index = static_cast<std::size_t>(item->data(kRecordRole).toULongLong());
    if (index >= m_books.size()) continue;
    RemoveBook(m_sheet.m_workDir, m_groupDir, m_books[index].path);
  }
  // A single re-read after all removals picks up whatever actually left the folder.
  RefreshBookList();
}

void CPropertyPage1::OnBookListDblClk() {
  const QList<QListWidgetItem*> selected = m_bookList->selectedItems();
  if (selected.isEmpty()) {
    Messages().Show(this, QString::fromLatin1(kNoBooksSelected));
    return;
  }
  for (const QListWidgetItem* item : selected) {
    const auto index = static_cast<std::size_t>(item->data(kRecordRole).toULongLong());
    // Each selected book is opened in turn, and a stale index is ignored.
    if (index < m_books.size()) TheDesktop().OpenLocalFile(m_books[index].path, QString());
  }
}

void CPropertyPage1::OnCompile() {
  // The books handed to the compiler: a book that arrives while it runs (the
  // refresh message re-reads the folder) is neither listed as compiled nor
  // cleared with them.
  const CFileRecordList handed = m_books;
  const int handedCount = m_bookCount;
  const std::uint64_t handedSize = m_totalSize;
  CompileJob job;
  job.workDir = m_sheet.m_workDir;
  job.programDir = m_sheet.m_programDir;
  job.groupNumber = m_groupNumber;
  job.groupDir = m_groupDir;
  job.bookCount = m_bookCount;
  job.totalSize = m_totalSize;
  job.maxSize = MaxSizeLimit();
  // Only the value 1 counts as compiled for the job.
  job.compiled = m_isCompiled == 1;
  job.calibration = m_sheet.m_calibration;
  GroupCompile compile(std::move(job));

  // The bar steps once per poll of the compiler; the sheet is only repainted meanwhile.
  int barMaximum = m_progress->maximum();
  // The busy cursor starts only when the compiler reports that it started. If it never starts, the
  // cursor is never changed.
  std::optional<WaitCursor> wait;
  GroupCompile::Progress progress;
  progress.started = [&](std::uint64_t expected) {
    // An expected count above INT_MAX is capped so it fits the bar's int range.
    barMaximum = static_cast<int>(std::min<std::uint64_t>(expected, INT_MAX));
    m_progress->setRange(0, barMaximum);
    m_progress->setValue(0);
    wait.emplace();
  };
  progress.polled = [&] {
    m_progress->setValue(std::min(m_progress->value() + 1, barMaximum));
    m_sheet.RepaintWhileBusy();
  };
  const CompileResult result = compile.Run(progress);
  // The normal cursor comes back before any message box is shown.
  wait.reset();

  if (result.isoGroupDir) m_isoGroupDir = *result.isoGroupDir;
  // If the earlier compiled output is gone, the page drops its compiled state before showing
  // messages, whatever the outcome.
  if (result.previousGone) ClearCompiledState();
  for (const std::string& message : result.messages)
    Messages().Show(this, QString::fromStdString(message));
  // Every result other than Compiled leaves the books and the compiled state alone. Only Failed
  // rewinds the bar; the other results leave it where polling stopped.
  if (result.end != CompileEnd::Compiled) {
    if (result.end == CompileEnd::Failed) m_progress->setValue(m_progress->minimum());
    return;
  }
  // The compiler's updated calibration is stored in the sheet, so later compiles use it.
  m_sheet.m_calibration = result.calibration;
  m_progress->setValue(barMaximum);
  // The compiled size and count come from the snapshot, so books that arrived during the compile
  // are not included.
  m_compiledSize = handedSize;
  m_compiledCount = handedCount;
  // WriteGroupList shows its own message if the list file cannot be written.
  WriteGroupList(handed);
  m_isCompiled = 1;
  ShowStateIcon();
  // Only the snapshot's books are removed, so anything that arrived during the compile stays in
  // the folder.
  if (m_compileClearsList->isChecked()) compile.RemoveBooks(handed);
  RefreshBookList();
  Messages().Show(this, QString::fromLatin1(kCompileCompleted));
}

void CPropertyPage1::ClearCompiledState() {
  m_isCompiled = 0;
  ShowStateIcon();
  m_compiledList->clear();
  m_compiledFilesEdit->setText(QStringLiteral("0"));
  m_compiledSizeEdit->setText(QStringLiteral("0"));
  // The group list file W/<title>.txt is removed, even when it is a link.
  platform::RemoveBelow(m_sheet.m_workDir, m_title + ".txt",
                        platform::RemoveKind::RegularFileOrLink);
  m_progress->setValue(m_progress->minimum());
}

void CPropertyPage1::OnClear() {
  // With nothing compiled, CLR does nothing, even though it is the default button.
  if (m_isCompiled == 0) return;
  // The compiled output under the image group folder is removed first, then the page state is
  // reset.
  RemoveCompiledBook(m_sheet.m_workDir, m_isoGroupDir);
  ClearCompiledState();
}

int CPropertyPage1::WriteGroupList(const CFileRecordList& books) {
  // The boxes are updated before the write, so they show the new figures even if the file write
  // fails.
  m_compiledFilesEdit->setText(QString::fromStdString(CountText(m_compiledCount)));
  m_compiledSizeEdit->setText(QString::fromStdString(SizeText(m_compiledSize)));
  if (!WriteGroupListFile(GroupListPath(), GroupListText(m_compiledCount, m_compiledSize, books))) {
    Messages().Show(this, QStringLiteral("Failure in file list write"));
    return 0;
  }
  m_compiledList->clear();
  // The compiled list is rebuilt only after a successful write.
  for (std::size_t i = books.size(); i-- > 0;) m_compiledList->addItem(Decode(ListedTitle(books[i].path)));
  return 1;
}

// F1 on this page opens the group help topic from the program directory.
void CPropertyPage1::WinHelp() { OpenHelpTopic(m_sheet.m_programDir, QStringLiteral("H07")); }

}  // namespace libravo
