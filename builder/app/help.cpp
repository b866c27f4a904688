/*
 * Resolves the help page with ShippedFile, preferring the copy beside the program, and opens it at
 * the anchor through TheDesktop().
 */
#include "builder/app/help.h"

#include "builder/app/desktop.h"
#include "builder/app/program_search.h"

namespace libravo {

std::string HelpPagePath(const std::string& programDir) {
  return ShippedFile("help/LIBRAVO HELP.htm", programDir);
}

void OpenHelpTopic(const std::string& programDir, const QString& anchor) {
  TheDesktop().OpenLocalFile(HelpPagePath(programDir), anchor);
}

}  // namespace libravo
