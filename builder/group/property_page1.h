// One group tab: the books of W/GROUP<n>/ with their count and total size,
// adding books (drop, "<--" from the folder tree, DIRECTORY), deleting and
// opening them, and COMPILE/CLR with the group list file W/Group<n>.txt.
// The group directory is the truth: the page re-reads it after every change.
// The CD image page reads m_compiledSize, m_compiledCount, m_isCompiled and
// GroupListPath(), and calls OnClear() when the group leaves the CD.
#pragma once

#include <QIcon>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/app/sheet_page.h"
#include "builder/app/sheet_state.h"
#include "builder/app/work_layout.h"
#include "builder/group/file_record_list.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace libravo {

class CFolderTree;

class CPropertyPage1 : public CSheetPage {
  Q_OBJECT
 public:
  CPropertyPage1(SheetState& sheet, int groupNumber);
  ~CPropertyPage1() override;

  // Shared state (set at start-up and by COMPILE/CLR).
  std::uint64_t m_compiledSize = 0;  // bytes at the last successful compile
  int m_compiledCount = 0;           // books at the last successful compile
  int m_isCompiled = 0;              // 1 from a successful COMPILE until CLR
  std::string m_isoGroupDir;         // W/iso/GROUP<n>/; empty when it could not be made
  std::string m_groupDir;            // W/GROUP<n>/
  std::string m_title;               // "Group<n>": tab caption, list file base name
  int m_groupNumber = 0;             // 1..8
  std::string m_lastFolder;          // last folder books were added from

  // W/Group<n>.txt
  std::string GroupListPath() const;

  // Book list half.
  void RefreshBookList();
  void OnDropFiles(const std::vector<std::string>& paths);
  void OnAddFromTree();
  void OnDirectory();
  int CopyIncoming();
  void OnDelete();
  void OnBookListDblClk();
  std::uint64_t MaxSizeLimit() const;

  // Compile half.
  void OnCompile();
  void OnClear();
  int WriteGroupList(const CFileRecordList& books);

  void WinHelp() override;

  // The state shown now (tests and the CD image page read these).
  int BookCount() const { return m_bookCount; }
  std::uint64_t TotalSize() const { return m_totalSize; }
  const CFileRecordList& Books() const { return m_books; }

  // Controls, named after their roles; object names match for lookups.
  QListWidget* m_bookList = nullptr;
  QLineEdit* m_filesEdit = nullptr;
  QLineEdit* m_totalSizeEdit = nullptr;
  QSpinBox* m_maxSizeSpin = nullptr;
  QPushButton* m_addFromTreeButton = nullptr;
  CFolderTree* m_tree = nullptr;
  QPushButton* m_deleteButton = nullptr;
  QPushButton* m_directoryButton = nullptr;
  QPushButton* m_compileButton = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_stateIcon = nullptr;
  QCheckBox* m_compileClearsList = nullptr;
  QListWidget* m_compiledList = nullptr;
  QPushButton* m_clearButton = nullptr;
  QLineEdit* m_compiledFilesEdit = nullptr;
  QLineEdit* m_compiledSizeEdit = nullptr;

 protected:
  void OnInitDialog() override;
  void OnSetActive() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void ShowStateIcon();
  // True when W/GROUP<n> is a symbolic link (such a folder is never used).
  bool GroupFolderIsLink() const;
  // Back to uncompiled: icon, compiled list and boxes, the group list file.
  void ClearCompiledState();

  SheetState& m_sheet;
  CFileRecordList m_books;     // the books found at the last refresh
  CFileRecordList m_incoming;  // files about to be copied in
  int m_bookCount = 0;
  std::uint64_t m_totalSize = 0;
  QIcon m_iconPlain;
  QIcon m_iconCompiled;
};

// The group pages as the CD image tab reaches them: group n is element n-1.
using GroupPages = std::array<CPropertyPage1*, kGroupCount>;

}  // namespace libravo
