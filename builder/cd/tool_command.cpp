/*
 * Builds the argument lists for cdmake and cdrecord with one argv entry per piece, and joins them
 * with single blanks only for display.
 */
#include "builder/cd/tool_command.h"

namespace libravo::cd {

std::string ToolCommand::Joined() const {
  std::string line = program;
  // No quoting is added, so a label "My CD" shows as two words even though the tool receives it as
  // one argument.
  for (const std::string& argument : arguments) line += " " + argument;
  return line;
}

ToolCommand CdmakeCommand(std::string_view program, std::string_view isoRoot,
                          std::string_view label, std::string_view imagePath) {
  return {std::string(program),
          {std::string(isoRoot), std::string(label), std::string(imagePath)}};
}

ToolCommand CdrecordCommand(std::string_view program, std::string_view deviceAddress,
                            std::string_view imagePath) {
  return {std::string(program),
          {"dev=" + std::string(deviceAddress), "-multi", "-v", "speed=2",
           std::string(imagePath)}};
}

}  // namespace libravo::cd
