/*
 * Browse asks the desktop for a folder and keeps it only when one was chosen.
 */
#include "builder/group/folder_picker.h"

#include "builder/app/desktop.h"

namespace libravo {

CFolderBrowser::~CFolderBrowser() = default;

bool CFolderPicker::Browse() {
  // Cleared first, so a cancelled or empty choice leaves GetPath empty.
  m_path.clear();
  auto chosen = TheDesktop().ChooseFolder(m_owner, m_title, m_initialFolder);
  if (!chosen || chosen->empty()) return false;
  m_path = *chosen;
  return true;
}

}  // namespace libravo
