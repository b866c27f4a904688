// Help requests open the builder's HTML help page, shipped beside the program
// as help/LIBRAVO HELP.htm, at a topic anchor (group pages "H07", the CD image
// page "H09").
#pragma once

#include <QString>
#include <string>

namespace libravo {

// Path of the help page for program directory M (ends with '/'); the build
// copies help/ beside the program, an installation puts it in the shared folder.
std::string HelpPagePath(const std::string& programDir);

// Opens the page at `anchor` through the desktop.
void OpenHelpTopic(const std::string& programDir, const QString& anchor);

}  // namespace libravo
