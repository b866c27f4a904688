// Command lines of the two outside CD tools as argument lists: every piece is
// its own argv entry, so blanks, quotes or a leading dash in a label or a file
// name cannot change what the tool does. Joined() is for showing only.
// The programs are found with FindProgram (builder/app/program_search.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace libravo::cd {

struct ToolCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::string Joined() const;
};

// cdmake <staging root> <label> <image path>
ToolCommand CdmakeCommand(std::string_view program, std::string_view isoRoot,
                          std::string_view label, std::string_view imagePath);
// cdrecord dev=<address> -multi -v speed=2 <image path>
ToolCommand CdrecordCommand(std::string_view program, std::string_view deviceAddress,
                            std::string_view imagePath);

}  // namespace libravo::cd
