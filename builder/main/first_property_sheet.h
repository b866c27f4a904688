// The builder's only window: a sheet with the tabs Group1..Group8 and the CD
// image tab, without OK/Cancel/Apply; Escape never closes it; F1 opens the
// help topic of the page on top. It owns the pages and the state they share:
// the working paths M and W and the progress calibration.
#pragma once

#include <QTabWidget>
#include <array>
#include <memory>
#include <string>

#include "builder/app/sheet_state.h"
#include "builder/group/property_page1.h"

namespace libravo {

// The program's directory M and the working directory W (see SheetState).
struct SheetPaths {
  std::string programDir;
  std::string workDir;
};

class CFirstPropertySheet : public QTabWidget, public SheetState {
  Q_OBJECT
 public:
  // Builds the pages and the working directory layout under W (creates the
  // group and staging directories, deletes the previous run's START files and
  // Group*.txt). Failures are reported through Messages() and construction goes on.
  CFirstPropertySheet(const QString& caption, QWidget* parent, int firstPage,
                      const SheetPaths& paths);
  ~CFirstPropertySheet() override;

  // Window initialisation: copies M/LANGUAGE to W/iso/LANGUAGE, sets the
  // calibration, runs cd.sh when W/cdinfo.txt is missing (at most 8 waits of
  // `pollMs`). Returns true.
  bool OnInitDialog(int pollMs = 500);

  // Any refresh request: the visible group page re-reads its books.
  void OnRefreshMessage();
  // Help request: routed to the page on top.
  void WinHelp();

  void RepaintWhileBusy() override;

  CPropertyPage1& GroupPage(int index) { return *m_groupPages.at(static_cast<std::size_t>(index)); }
  // The group pages as the CD image tab reaches them: group n is element n-1.
  GroupPages GroupPageList() const;
  std::string IsoRoot() const { return m_workDir + "iso/"; }

  std::array<std::unique_ptr<CPropertyPage1>, kGroupCount> m_groupPages;
  std::unique_ptr<QWidget> m_isoPage;  // the CD image tab

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCurrentChanged(int index);
};

}  // namespace libravo
