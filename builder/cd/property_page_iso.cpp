/*
 * Runs the sheet's CD page. OnSetActive copies each group page's compiled size, book count and
 * state into the page, and the check boxes and name boxes then feed RecountGroups, which rebuilds
 * the catalog and the totals. Generate writes the catalog into the staging folder and runs the
 * image tool over that folder, recording the image path only when an image was actually made. Burn
 * hands that path to the burner for the chosen drive. m_cdLabel is shared between these steps: it
 * labels the image and names the book list, and OnInitDialog sets the starting label, image folder
 * and drive list.
 */
#include "builder/cd/property_page_iso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFontDatabase>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "builder/app/desktop.h"
#include "builder/app/help.h"
#include "builder/app/message_box.h"
#include "builder/app/program_search.h"
#include "builder/app/work_layout.h"
#include "builder/cd/booklist.h"
#include "builder/cd/cdinfo.h"
#include "builder/cd/iso_rules.h"
#include "builder/cd/tool_command.h"
#include "builder/group/folder_picker.h"
#include "builder/group/group_rules.h"
#include "builder/group/number_text.h"
#include "platform/cp932/cp932.h"
#include "platform/files/safe_files.h"

namespace libravo {
namespace {

constexpr const char* kCatalogName = "CATALOG";
constexpr const char* kCdInfoName = "cdinfo.txt";
constexpr const char* kDefaultIsoFileName = "myIso.iso";
constexpr const char* kImageToolName = "cdmake";
constexpr const char* kBurnToolName = "cdrecord";
constexpr const char* kIsoDirectoryTitle = "Select directory for iso file";
constexpr const char* kSizeQuestion =
    "ISO size will exceed 190Million byte limit. Do you wish to generate ISO?";
// The longest text the label, image file name and group name boxes accept; it is applied in
// OnInitDialog.
constexpr int kNameBoxLength = 30;
// Item data of the drive selector: the cleaned writer line as read, byte for byte.
constexpr int kDriveItemRole = Qt::UserRole;

// The dialog's name boxes and check boxes, group 1..8: left column 1-4, right 5-8.
QString GroupText(int n) { return QStringLiteral("Group%1").arg(n); }

// Decode and Encode convert between window text and file-name bytes in the local file-name
// encoding; Utf8 serves the book list's group names.
QString Decode(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string Encode(const QString& text) { return QFile::encodeName(text).toStdString(); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Shows the busy cursor for its lifetime; the scoped blocks below end it before any message box
// appears.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QLineEdit* Edit(const QString& name, bool readOnly) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setReadOnly(readOnly);
  return edit;
}

// The number boxes: their fixed-width texts line up only in a fixed font, the
// one the group pages use.
QLineEdit* NumberBox(const QString& name) {
  QLineEdit* edit = Edit(name, true);
  edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return edit;
}

QPushButton* Button(const char* text, const char* name) {
  auto* button = new QPushButton(QLatin1String(text));
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

QProgressBar* Progress(const char* name) {
  auto* bar = new QProgressBar;
  bar->setObjectName(QLatin1String(name));
  // With its percentage shown an idle bar still reads as a bar, not as an empty box.
  bar->setTextVisible(true);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

// One step of the bar; past its end it starts again from the beginning.
void StepIt(QProgressBar& bar) {
  const int next = bar.value() + 1;
  // Example with range 0 to 5: value 5 steps back to 0, so a tool that outlasts the range keeps
  // the bar moving.
  bar.setValue(next > bar.maximum() ? bar.minimum() : next);
}

// A position beyond the range shows a full bar.
void SetPosition(QProgressBar& bar, int position) {
  // Example with range 0 to 40: a position of 96 shows a full bar at 40.
  bar.setValue(std::clamp(position, bar.minimum(), bar.maximum()));
}


}  // namespace

CPropertyPageIso::CPropertyPageIso(SheetState& sheet, const GroupPages& groups, std::string isoRoot)
    : m_isoRoot(std::move(isoRoot)), m_sheet(sheet), m_groups(groups) {
  setObjectName(QStringLiteral("isoPage"));
  // A starting image folder until OnInitDialog replaces it with the working folder.
  m_isoDir = cd::WithTrailingSlash(Encode(QDir::homePath()));
  BuildControls();
}

CPropertyPageIso::~CPropertyPageIso() = default;

void CPropertyPageIso::BuildControls() {
  auto* groups = new QGridLayout;
  for (int n = 1; n <= cd::kGroupCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    m_groupCheck[i] = new QCheckBox(GroupText(n));
    m_groupCheck[i]->setObjectName(QStringLiteral("groupCheck%1").arg(n));
    // Disabled until OnSetActive finds the group compiled.
    m_groupCheck[i]->setEnabled(false);
    m_groupName[i] = Edit(QStringLiteral("groupName%1").arg(n), false);
    m_groupSizeEdit[i] = NumberBox(QStringLiteral("groupSize%1").arg(n));
    // Group 6 lands in row 1, columns 3 to 5, while groups 1 to 4 use columns 0 to 2.
    const int row = (n - 1) % 4;
    const int column = n <= 4 ? 0 : 3;
    groups->addWidget(m_groupCheck[i], row, column);
    groups->addWidget(m_groupName[i], row, column + 1);
    groups->addWidget(m_groupSizeEdit[i], row, column + 2);
    // clicked is emitted for the user's clicks but not for setChecked, so the checking done in
    // OnSetActive triggers no recount or clearing.
    connect(m_groupCheck[i], &QCheckBox::clicked, this, [this, n] { OnCheckGroup(n); });
  }

  m_booksEdit = NumberBox(QStringLiteral("booksEdit"));
  m_totalSizeEdit = NumberBox(QStringLiteral("totalSizeEdit"));
  m_booklistButton = Button("Create Booklist", "createBooklistButton");
  auto* totals = new QGridLayout;
  totals->addWidget(new QLabel(QStringLiteral("NUMBER OF BOOKS:")), 0, 0);
  totals->addWidget(m_booksEdit, 0, 1);
  totals->addWidget(new QLabel(QStringLiteral("TOTAL SIZE:")), 0, 2);
  totals->addWidget(m_totalSizeEdit, 0, 3);
  totals->addWidget(m_booklistButton, 0, 4);

  m_labelEdit = Edit(QStringLiteral("cdLabelEdit"), false);
  m_isoFileNameEdit = Edit(QStringLiteral("isoFileNameEdit"), false);
  m_isoDirButton = Button("3. DIRECTORY for ISO", "isoDirButton");
  m_isoDirEdit = Edit(QStringLiteral("isoDirEdit"), true);
  m_isoDirEdit->setText(Decode(m_isoDir));
  m_generateButton = Button("4.    GENERATE ISO", "generateButton");
  m_isoProgress = Progress("isoProgress");
  m_burnButton = Button("5. BURN ISO2CDR", "burnButton");
  m_burnProgress = Progress("burnProgress");
  m_driveSelector = new QComboBox;
  m_driveSelector->setObjectName(QStringLiteral("driveSelector"));

  auto* lastSteps = new QGroupBox(QStringLiteral("LAST STEPS"));
  auto* steps = new QGridLayout(lastSteps);
  steps->addWidget(new QLabel(QStringLiteral("1.  CD LABEL  ---------->")), 0, 0);
  steps->addWidget(m_labelEdit, 0, 1);
  steps->addWidget(new QLabel(QStringLiteral("2.  ISO FILE NAME -->")), 1, 0);
  steps->addWidget(m_isoFileNameEdit, 1, 1);
  steps->addWidget(m_isoDirButton, 2, 0);
  steps->addWidget(m_isoDirEdit, 2, 1);
  steps->addWidget(m_generateButton, 3, 0);
  steps->addWidget(m_isoProgress, 3, 1);
  steps->addWidget(m_burnButton, 4, 0);
  steps->addWidget(m_burnProgress, 4, 1);
  steps->addWidget(new QLabel(QStringLiteral("CDR DRIVE SELECTOR")), 5, 0);
  steps->addWidget(m_driveSelector, 5, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(groups);
  page->addLayout(totals);
  page->addWidget(lastSteps);
  page->addStretch();

  connect(m_booklistButton, &QPushButton::clicked, this, &CPropertyPageIso::OnCreateBooklist);
  connect(m_isoDirButton, &QPushButton::clicked, this, &CPropertyPageIso::OnDirectoryForIso);
  connect(m_generateButton, &QPushButton::clicked, this, &CPropertyPageIso::OnGenerateIso);
  connect(m_burnButton, &QPushButton::clicked, this, &CPropertyPageIso::OnBurn);
}

void CPropertyPageIso::OnInitDialog() {
  m_labelEdit->setMaxLength(kNameBoxLength);
  m_isoFileNameEdit->setMaxLength(kNameBoxLength);
  for (QLineEdit* name : m_groupName) name->setMaxLength(kNameBoxLength);

  const QDate today = QDate::currentDate();
  // The date label is the default; OnGenerateIso replaces it only with a typed label of acceptable
  // length.
  m_cdLabel = cd::DateLabel(today.year(), today.month(), today.day());
  m_labelEdit->setText(QString::fromStdString(m_cdLabel));
  m_isoFileNameEdit->setText(QLatin1String(kDefaultIsoFileName));
  m_isoDir = m_sheet.m_workDir;
  m_isoDirEdit->setText(Decode(m_isoDir));
  FillDriveSelector();
}

void CPropertyPageIso::FillDriveSelector() {
  const std::optional<cd::DriveLines> lines = cd::ReadCdInfo(m_sheet.m_workDir + kCdInfoName);
  // Without cdinfo.txt the button keeps its enabled state and the list stays empty.
  if (!lines) return;
  m_driveNames = lines->driveNames;
  // A cdinfo.txt with no writer lines disables the burn button; the selector shows the cleaned
  // items, each carrying its own bytes as item data for OnBurn.
  m_burnButton->setEnabled(!lines->items.empty());
  for (const std::string& item : lines->items)
    m_driveSelector->addItem(Decode(item), QByteArray::fromStdString(item));
  m_driveSelector->model()->sort(0);
  // After sorting no drive is chosen, so OnBurn asks for one until the user picks it.
  m_driveSelector->setCurrentIndex(-1);
}

void CPropertyPageIso::OnSetActive() {
  // The totals start from zero on every activation, because the group pages may have been compiled
  // or cleared in the meantime.
  m_selectedSize = 0;
  m_selectedBooks = 0;
  for (int i = 0; i < cd::kGroupCount; ++i) {
    const auto g = static_cast<std::size_t>(i);
    const CPropertyPage1& group = *m_groups.at(g);
    m_groupSize[g] = group.m_compiledSize;
    m_groupBookCount[g] = group.m_compiledCount;
    m_groupCompiled[g] = group.m_isCompiled;
    // These totals cover every compiled group; they agree with the checked selection because the
    // loop checks every compiled group.
    if (m_groupCompiled[g] == 1) {
      m_selectedSize += m_groupSize[g];
      m_selectedBooks += m_groupBookCount[g];
    }
    m_groupSizeEdit[g]->setText(QString::fromStdString(SizeText(m_groupSize[g])));
    const bool compiled = m_groupCompiled[g] == 1;
    m_groupCheck[g]->setEnabled(compiled);
    // A group that is not compiled keeps its (disabled) check state.
    if (compiled) m_groupCheck[g]->setChecked(true);
  }
  ShowTotals();
}

void CPropertyPageIso::ShowTotals() {
  m_totalSizeEdit->setText(QString::fromStdString(SizeText(m_selectedSize)));
  m_booksEdit->setText(QString::fromStdString(cd::IsoCountText(m_selectedBooks)));
}

std::array<cd::GroupChoice, cd::kGroupCount> CPropertyPageIso::Choices(bool forBooklist) const {
  std::array<cd::GroupChoice, cd::kGroupCount> choices;
  for (std::size_t g = 0; g < choices.size(); ++g) {
    const QString typed = m_groupName[g]->text();
    // forBooklist picks the name's encoding: the UTF-8 bytes of the box text, or its UTF-16 text
    // converted to CP932. The other fields are the values OnSetActive copied.
    choices[g] = {m_groupCheck[g]->isChecked(), m_groupCompiled[g] == 1, m_groupBookCount[g],
                  m_groupSize[g],
                  forBooklist ? Utf8(typed) : platform::cp932::FromUtf16(typed.toStdU16String())};
  }
  return choices;
}

void CPropertyPageIso::RecountGroups() {
  // Only the CP932 names go into the catalog; the totals shown are those of the checked, compiled
  // groups.
  const cd::Selection selection = cd::RecountGroups(Choices(false));
  m_catalog = selection.catalog;
  m_selectedCount = selection.selectedCount;
  m_selectedBooks = selection.selectedBooks;
  m_selectedSize = selection.selectedSize;
  ShowTotals();
}

void CPropertyPageIso::OnCheckGroup(int groupNumber) {
  // Recounting comes first, so the totals and the catalog already leave out a group that was just
  // unchecked.
  RecountGroups();
  QCheckBox* box = m_groupCheck.at(static_cast<std::size_t>(groupNumber - 1));
  if (box->isChecked()) return;
  // Taking a group off the CD discards its compiled book; it must be compiled again.
  box->setEnabled(false);
  m_groups.at(static_cast<std::size_t>(groupNumber - 1))->OnClear();
}

std::pair<std::string, std::string> CPropertyPageIso::StagingBelowWork() const {
  const std::string& w = m_sheet.m_workDir;
  // This is a text prefix test: a work folder /w/ and a staging root /w/iso/ give base /w/ and
  // "iso/", so each GROUP<n> is checked as iso/GROUP<n> below W. Otherwise the whole root is the
  // base.
  if (!w.empty() && m_isoRoot.size() > w.size() && m_isoRoot.compare(0, w.size(), w) == 0)
    return {w, m_isoRoot.substr(w.size())};
  return {m_isoRoot, std::string()};
}

std::string CPropertyPageIso::LinkedStagingMessage() const {
  const auto [base, below] = StagingBelowWork();
  const platform::FolderCheck root = platform::CheckFolderBelow(base, below);
  // The first link found, the root before groups 1 to 8, gives the message; an empty text means
  // none was found.
  if (root.state == platform::FolderState::Link) return LinkedFolderMessage(root.path);
  for (int n = 1; n <= cd::kGroupCount; ++n) {
    const platform::FolderCheck group =
        platform::CheckFolderBelow(base, below + "GROUP" + std::to_string(n));
    if (group.state == platform::FolderState::Link) return LinkedFolderMessage(group.path);
  }
  return {};
}

int CPropertyPageIso::WriteCatalog() {
  // Recounted so the catalog matches the boxes and names as they are now; CatalogBytes reads only
  // the catalog and the count copied below.
  RecountGroups();
  cd::Selection selection;
  selection.catalog = m_catalog;
  selection.selectedCount = m_selectedCount;
  const auto [base, below] = StagingBelowWork();
  // Written inside the real staging folder only: never into a linked iso/.
  const platform::FolderCheck root = platform::CheckFolderBelow(base, below);
  if (root.state == platform::FolderState::Link) {
    Messages().Show(this, QString::fromStdString(LinkedFolderMessage(root.path)));
    // OnGenerateIso ignores this 0, having checked the staging folders for links itself
    // beforehand.
    return 0;
  }
  if (!cd::WriteCatalogFile(base, below + kCatalogName, cd::CatalogBytes(selection))) {
    Messages().Show(this, QStringLiteral("Failure in catalog write"));
    return 0;
  }
  return 1;
}

int CPropertyPageIso::WriteBooklist() {
  // Returns 1 or 0 as WriteCatalog does. The file is named after m_cdLabel, which changes only
  // when an image is generated with an acceptable typed label.
  return cd::WriteBooklist(m_sheet.m_workDir, m_cdLabel, Choices(true)) ? 1 : 0;
}

void CPropertyPageIso::OnCreateBooklist() {
  // Named after the label in its current state, not the text in the label box.
  if (WriteBooklist() == 0) {
    Messages().Show(this, QStringLiteral("Error:Failed to generate List"));
    return;
  }
  // Opened in the desktop's viewer under the same name WriteBooklist just used.
  TheDesktop().OpenLocalFile(m_sheet.m_workDir + cd::BooklistFileName(m_cdLabel), QString());
}

void CPropertyPageIso::OnDirectoryForIso() {
  // Whatever the box holds becomes the picker's starting folder; a cancelled pick leaves the box
  // text as it was.
  m_isoDir = Encode(m_isoDirEdit->text());
  CFolderPicker picker(this, QLatin1String(kIsoDirectoryTitle));
  picker.SetInitialFolder(m_isoDir);
  if (!picker.Browse()) return;
  m_isoDir = picker.GetPath();
  m_isoDirEdit->setText(Decode(m_isoDir));
}

PolledRun CPropertyPageIso::RunTool(const std::string& program,
                                    const std::vector<std::string>& arguments, QProgressBar& bar,
                                    int range) {
  // Each run starts from an empty bar of the given range. Every poll steps the bar once and lets
  // the sheet repaint, and the tool runs in the working folder.
  bar.setRange(0, range);
  bar.setValue(0);
  return RunPolled(
      program, arguments, m_sheet.m_workDir,
      [this, &bar] {
        StepIt(bar);
        m_sheet.RepaintWhileBusy();
      },
      m_pollMs);
}

void CPropertyPageIso::OnGenerateIso() {
  // With nothing selected, the button does nothing and shows no message.
  if (m_selectedBooks == 0) return;
  const std::string isoDir = cd::WithTrailingSlash(Encode(m_isoDirEdit->text()));
  // An image inside the staging tree would be part of the next image made from
  // it: refused before anything is written.
  if (cd::IsInsideFolder(isoDir, m_isoRoot)) {
    Messages().Show(this, QStringLiteral("The ISO image cannot be written inside the folder %1, "
                                         "from which the image is made. Choose another DIRECTORY for ISO.")
                              .arg(Decode(m_isoRoot)));
    return;
  }
  // Nothing is written into, or imaged from, a staging folder that is a link.
  if (const std::string linked = LinkedStagingMessage(); !linked.empty()) {
    Messages().Show(this, QString::fromStdString(linked));
    return;
  }
  if (cd::IsoNeedsSizeQuestion(m_selectedSize) &&
      !Messages().AskYesNo(this, QLatin1String(kSizeQuestion)))
    return;
  // Written after the size question, so a declined image leaves the old catalog in place.
  WriteCatalog();  // a failure has been reported; the image is made all the same
  // Space is checked in the folder the image goes to, after the catalog has been written.
  if (!cd::HasRoomForIso(m_selectedSize, FreeSpaceK(isoDir))) {
    Messages().Show(this, QStringLiteral("Insufficient space on hard drive"));
    return;
  }

  // "my iso.iso" becomes "my_iso.iso" and is written back to the box, so the box shows the name
  // actually used.
  m_isoFileName = cd::IsoFileNameFromBox(Encode(m_isoFileNameEdit->text()));
  m_isoFileNameEdit->setText(Decode(m_isoFileName));
  const QString typedLabel = m_labelEdit->text();
  // The length is counted in UTF-16 units of the box text; a typed "AB" keeps the previous label,
  // such as the date label.
  if (cd::IsAcceptableLabel(static_cast<std::size_t>(typedLabel.size()))) m_cdLabel = Encode(typedLabel);

  const std::string isoPath = isoDir + m_isoFileName;
  // When FindProgram finds nothing, no tool is run and run stays default-constructed, so the
  // started check below decides what is reported.
  const std::optional<std::string> program =
      FindProgram(kImageToolName, m_sheet.m_programDir);
  const cd::ToolCommand command =
      cd::CdmakeCommand(program.value_or(kImageToolName), m_isoRoot, m_cdLabel, isoPath);

  PolledRun run;
  {
    WaitCursor wait;
    if (program)
      run = RunTool(command.program, command.arguments, *m_isoProgress,
                    cd::IsoProgressRange(m_selectedSize, m_sheet.m_calibration));
  }
  if (!run.started) {
    Messages().Show(this, QStringLiteral("CreateProcess failed."));
    return;
  }
  // Set to 96 before the message whatever the bar reached, then cleared after the message.
  SetPosition(*m_isoProgress, cd::kFinishedProgress);
  std::error_code ec;
  // A tool that exits cleanly but writes its image elsewhere still counts as a failure here.
  const bool made = run.exitedCleanly && std::filesystem::is_regular_file(isoPath, ec);
  // Only a made image is burnt later: never one left at that path by an earlier run.
  if (made) m_isoPath = isoPath;
  // A tool that ran but left no image is a failure, not "ISO finished!".
  Messages().Show(this, made ? QStringLiteral("ISO finished!")
                             : QStringLiteral("ISO generation failed: no image was written. "
                                              "Check the ISO directory and the file name."));
  m_isoProgress->setValue(0);
  if (made) WriteBooklist();  // now named after the label just used
}

void CPropertyPageIso::OnBurn() {
  if (m_driveSelector->currentIndex() < 0) {
    Messages().Show(this, QStringLiteral("Please select CDR Drive"));
    return;
  }
  const std::string item =
      m_driveSelector->currentData(kDriveItemRole).toByteArray().toStdString();
  // The item's bytes, not its displayed text, go to DeviceAddress; an item whose second character
  // is not a comma is ignored without a message.
  const std::optional<std::string> address = cd::DeviceAddress(item);
  if (!address) return;

  std::error_code ec;
  // Checked again at burn time, because an image made earlier may have been removed since.
  if (m_isoPath.empty() || !std::filesystem::is_regular_file(m_isoPath, ec)) {
    Messages().Show(this, QStringLiteral("ISO file doesn't exist yet!"));
    return;
  }
  const std::optional<std::string> program =
      FindProgram(kBurnToolName, m_sheet.m_programDir);
  const cd::ToolCommand command =
      cd::CdrecordCommand(program.value_or(kBurnToolName), *address, m_isoPath);

  PolledRun run;
  if (program) {
    // The bar is touched only once the tool runs.
    const int before = m_burnProgress->value();
    WaitCursor wait;
    run = RunTool(command.program, command.arguments, *m_burnProgress, cd::kBurnProgressSteps);
    if (!run.started) m_burnProgress->setValue(before);
  }
  // A burner that was not found and a burner that could not start give the same message.
  if (!run.started) {
    Messages().Show(this, QStringLiteral("Write to CDR failed"));
    return;
  }
  SetPosition(*m_burnProgress, cd::kFinishedProgress);
  // A writer that reports an error (no disc, write error) has not burnt the CD.
  Messages().Show(this, run.exitedCleanly ? QStringLiteral("Burn finished!")
                                          : QStringLiteral("Write to CDR failed"));
  m_burnProgress->setValue(0);
}

void CPropertyPageIso::WinHelp() { OpenHelpTopic(m_sheet.m_programDir, QStringLiteral("H09")); }

}  // namespace libravo
