// One group tab: the books of W/GROUP<n>/ with their count and total size,
// adding books (drop, "<--" from the folder tree, DIRECTORY), deleting and
// opening them, and COMPILE/CLR with the group list file W/Group<n>.txt.
// The group directory is the truth: the page re-reads it after every change.
// The CD image page reads m_compiledSize, m_compiledCount, m_isCompiled and
// GroupListPath(), and calls OnClear() when the group leaves the CD.
#pragma once

#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/app/safe_files.h"
#include "builder/app/sheet_page.h"
#include "builder/group/file_record_list.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace libravo {

class CFirstPropertySheet;
class CFolderTree;

class CPropertyPage1 : public CSheetPage {
  Q_OBJECT
 public:
  CPropertyPage1(CFirstPropertySheet& sheet, int groupNumber);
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
  // What W/GROUP<n> is, looked at without following links.
  FolderCheck CheckGroupFolder() const;
  // Deletes a book found by the last scan, never through a link.
  void RemoveBook(const std::string& path);
  // Deletes W/iso/GROUP<n>/START (or a link there), never through a link.
  void RemoveCompiledBook();
  // Back to uncompiled: icon, compiled list and boxes, the group list file.
  void ClearCompiledState();

  CFirstPropertySheet& m_sheet;
  CFileRecordList m_books;     // the books found at the last refresh
  CFileRecordList m_incoming;  // files about to be copied in
  int m_bookCount = 0;
  std::uint64_t m_totalSize = 0;
  QIcon m_iconPlain;
  QIcon m_iconCompiled;
};

}  // namespace libravo
