// Base of every tab of the builder's sheet: the tiled page background, the
// one-time initialisation on first display and the activation on every display,
// and the page's help topic (F1).
#pragma once

#include <QWidget>

namespace libravo {

class CSheetPage : public QWidget {
  Q_OBJECT
 public:
  explicit CSheetPage(QWidget* parent = nullptr);

  // Called by the sheet each time the tab comes to the front: runs
  // OnInitDialog() the first time, then OnSetActive().
  void Activate();
  bool IsInitialised() const { return m_initialised; }

  // The page's help request (F1 while the page is on top).
  virtual void WinHelp() = 0;

 protected:
  virtual void OnInitDialog() {}
  virtual void OnSetActive() {}

 private:
  bool m_initialised = false;
};

// Paints the builder's background tile over `page`; a page whose tile cannot
// be loaded keeps the default background.
void ApplyPageBackground(QWidget& page);

}  // namespace libravo
