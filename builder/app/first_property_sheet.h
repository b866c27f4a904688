// The builder's only window: a sheet with the tabs Group1..Group8 and the CD
// image tab, without OK/Cancel/Apply; Escape never closes it; F1 opens the
// help topic of the page on top. It owns the pages and the state they share:
// the working paths M and W and the progress calibration.
#pragma once

#include <QTabWidget>
#include <array>
#include <memory>
#include <string>

#include "builder/group/property_page1.h"

namespace libravo {

// M: the program's directory (bindry, LANGUAGE, help/, cd.sh); W: the working
// directory holding the groups. Both absolute and ending with '/'.
struct SheetPaths {
  std::string programDir;
  std::string workDir;
};

class CFirstPropertySheet : public QTabWidget {
  Q_OBJECT
 public:
  static constexpr int kGroupCount = 8;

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

  // Repaints the sheet while an outside program runs (no input is handled).
  void RepaintWhileBusy();

  CPropertyPage1& GroupPage(int index) { return *m_groupPages.at(static_cast<std::size_t>(index)); }
  std::string IsoRoot() const { return m_workDir + "iso/"; }

  // Polls of 500 ms per million bytes, times 10; read and updated by the
  // group compile, read by the image generation.
  int m_calibration = 10;
  std::array<std::unique_ptr<CPropertyPage1>, kGroupCount> m_groupPages;
  std::unique_ptr<QWidget> m_isoPage;  // the CD image tab
  std::string m_programDir;
  std::string m_workDir;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCurrentChanged(int index);
};

}  // namespace libravo
