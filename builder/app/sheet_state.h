// What the pages share through the sheet that holds them: the working paths,
// the progress calibration and a repaint while an outside program runs. Pages
// hold the sheet by this face alone, so they never depend on the sheet's other
// pages; the sheet is the one implementation.
#pragma once

#include <string>
#include <utility>

namespace libravo {

class SheetState {
 public:
  // Repaints the sheet while an outside program runs (no input is handled).
  virtual void RepaintWhileBusy() = 0;

  // M: the program's directory (bindry, LANGUAGE, help/, cd.sh); W: the working
  // directory holding the groups. Both absolute and ending with '/'.
  std::string m_programDir;
  std::string m_workDir;
  // Polls of 500 ms per million bytes, times 10; read and updated by the
  // group compile, read by the image generation.
  int m_calibration = 10;

 protected:
  SheetState(std::string programDir, std::string workDir)
      : m_programDir(std::move(programDir)), m_workDir(std::move(workDir)) {}
  virtual ~SheetState() = default;
  SheetState(const SheetState&) = delete;
  SheetState& operator=(const SheetState&) = delete;
};

}  // namespace libravo
