#include "builder/app/help.h"

#include "builder/app/desktop.h"

namespace libravo {

std::string HelpPagePath(const std::string& programDir) {
  return programDir + "help/LIBRAVO HELP.htm";
}

void OpenHelpTopic(const std::string& programDir, const QString& anchor) {
  TheDesktop().OpenLocalFile(HelpPagePath(programDir), anchor);
}

}  // namespace libravo
