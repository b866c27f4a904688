/*
 * Checks that CdmakeCommand and CdrecordCommand build a ToolCommand whose program and argument
 * list are kept apart, and that Joined puts them on one line separated by spaces, without adding
 * quotes.
 */
#include "builder/cd/tool_command.h"

#include <gtest/gtest.h>

#include <string>

namespace libravo::cd {
namespace {

using Args = std::vector<std::string>;

TEST(ToolCommand, CdmakeTakesRootLabelAndImageAsThreeArguments) {
  const ToolCommand command =
      CdmakeCommand("/opt/m/cdmake", "/w/iso/", "-my \"cd\"", "/w/my_cd.iso");
  EXPECT_EQ(command.program, "/opt/m/cdmake");
  // The label with a space and quotes stays one argument, unchanged.
  EXPECT_EQ(command.arguments, (Args{"/w/iso/", "-my \"cd\"", "/w/my_cd.iso"}));
  EXPECT_EQ(command.Joined(), "/opt/m/cdmake /w/iso/ -my \"cd\" /w/my_cd.iso");
}

TEST(ToolCommand, CdrecordTakesFixedOptionsAndImageLast) {
  const ToolCommand command = CdrecordCommand("cdrecord", "1,10,", "/w/myIso.iso");
  // The device gets a dev= prefix, and the fixed -multi, -v and speed=2 options come before the
  // image.
  EXPECT_EQ(command.arguments, (Args{"dev=1,10,", "-multi", "-v", "speed=2", "/w/myIso.iso"}));
  EXPECT_EQ(command.Joined(), "cdrecord dev=1,10, -multi -v speed=2 /w/myIso.iso");
}

}  // namespace
}  // namespace libravo::cd
