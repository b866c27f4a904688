// The CD image tab: the user ticks compiled groups and names them, sees their
// books and bytes, writes the catalog (W/iso/CATALOG) and the book list
// (W/<label>.txt), makes the ISO image with the outside tool cdmake and burns
// it with cdrecord on the writer chosen in the drive selector. The rules live
// in the window-free classes beside this file; the page wires them to widgets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "builder/app/polled_process.h"
#include "builder/app/sheet_page.h"
#include "builder/app/sheet_state.h"
#include "builder/cd/catalog.h"
#include "builder/group/property_page1.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace libravo {

class CPropertyPageIso : public CSheetPage {
  Q_OBJECT
 public:
  // groups: the sheet's group pages, whose compiled state this page reads and
  // clears; isoRoot: the image staging root W/iso/ (ending with '/').
  CPropertyPageIso(SheetState& sheet, const GroupPages& groups, std::string isoRoot);
  ~CPropertyPageIso() override;

  // Rebuilds the catalog and the totals from the check boxes, the name boxes
  // and the values copied from the group pages, and shows the totals.
  void RecountGroups();
  // 1 when W/iso/CATALOG was written; 0 (after "Failure in catalog write") otherwise.
  int WriteCatalog();
  // 1 when W/<m_cdLabel>.txt was written, 0 otherwise.
  int WriteBooklist();

  void OnCheckGroup(int groupNumber);
  void OnCreateBooklist();
  void OnDirectoryForIso();
  void OnGenerateIso();
  void OnBurn();
  void WinHelp() override;

  // Page state.
  std::vector<std::string> m_driveNames;  // writer lines of cdinfo.txt as read
  std::string m_isoPath;                  // image of the last successful generation in this run
  std::string m_isoFileName;
  std::array<cd::CatalogEntry, cd::kGroupCount + 1> m_catalog{};
  int m_selectedCount = 0;
  std::array<int, cd::kGroupCount> m_groupBookCount{};
  std::array<std::uint64_t, cd::kGroupCount> m_groupSize{};
  int m_selectedBooks = 0;
  std::uint64_t m_selectedSize = 0;
  std::string m_isoRoot;
  std::string m_cdLabel;  // date label YYMMDD, later the label of the last generation
  std::string m_isoDir;   // the text of the ISO directory box
  std::array<int, cd::kGroupCount> m_groupCompiled{};
  int m_pollMs = kPollMilliseconds;  // tests poll faster

  // Controls; object names match for lookups.
  std::array<QCheckBox*, cd::kGroupCount> m_groupCheck{};
  std::array<QLineEdit*, cd::kGroupCount> m_groupName{};
  std::array<QLineEdit*, cd::kGroupCount> m_groupSizeEdit{};
  QLineEdit* m_booksEdit = nullptr;      // NUMBER OF BOOKS
  QLineEdit* m_totalSizeEdit = nullptr;  // TOTAL SIZE
  QPushButton* m_booklistButton = nullptr;
  QLineEdit* m_labelEdit = nullptr;
  QLineEdit* m_isoFileNameEdit = nullptr;
  QPushButton* m_isoDirButton = nullptr;
  QLineEdit* m_isoDirEdit = nullptr;
  QPushButton* m_generateButton = nullptr;
  QProgressBar* m_isoProgress = nullptr;
  QPushButton* m_burnButton = nullptr;
  QProgressBar* m_burnProgress = nullptr;
  QComboBox* m_driveSelector = nullptr;

 protected:
  void OnInitDialog() override;
  void OnSetActive() override;

 private:
  void BuildControls();
  void ShowTotals();
  std::array<cd::GroupChoice, cd::kGroupCount> Choices(bool forBooklist) const;
  void FillDriveSelector();
  // Runs a tool with the bar stepping after every poll; the result tells
  // whether it started and whether it ended cleanly.
  PolledRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                    QProgressBar& bar, int range);
  // The staging root below W (normally "iso/"); the root itself when it lies elsewhere.
  std::pair<std::string, std::string> StagingBelowWork() const;
  // The message for a staging root or iso/GROUP<n> that is a symbolic link
  // (an image of it would hold the link's target or the bare link); empty when none is.
  std::string LinkedStagingMessage() const;

  SheetState& m_sheet;
  GroupPages m_groups;
};

}  // namespace libravo
