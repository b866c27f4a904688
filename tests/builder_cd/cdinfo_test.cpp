#include "builder/cd/cdinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <string>

#include "tests/support/fixture_files.h"

namespace libravo::cd {
namespace {

TEST(CdInfo, TakesWriterLinesCleaned) {
  const std::string text =
      "scsibus1:\n"
      "\t1,0,0\t100) 'QEMU    ' 'QEMU DVD-ROM    ' '2.5+' Removable CD-ROM\r\n"
      "CD-ROM at the start is no writer line\n"
      "  0,1,0  HL-DT-ST  CD-ROM  \n"
      "\t1,1,0\t101) *\n";
  const DriveLines lines = ParseCdInfo(text);
  ASSERT_EQ(lines.items.size(), 2u);
  EXPECT_EQ(lines.items[0], "1,0,0100)'QEMU''QEMUDVD-ROM''2.5+'RemovableCD-ROM");
  EXPECT_EQ(lines.items[1], "0,1,0HL-DT-STCD-ROM");
  EXPECT_EQ(lines.driveNames[1], "  0,1,0  HL-DT-ST  CD-ROM  ");
}

TEST(CdInfo, AtMostEightOfTenLines) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += " 0," + std::to_string(i) + ",0 CD-ROM\n";
  const DriveLines lines = ParseCdInfo(text);
  ASSERT_EQ(lines.items.size(), 8u);
  EXPECT_EQ(lines.items.front(), "0,0,0CD-ROM");
  EXPECT_EQ(lines.items.back(), "0,7,0CD-ROM");
}

TEST(CdInfo, HostileLinesStayBounded) {
  struct Case { std::string text; std::size_t items; };
  const Case cases[] = {
      {"", 0},
      {"\n\n\r\n", 0},
      {std::string("\0\x01\xff CD-ROM\0x", 12), 1},                       // binary bytes survive
      {std::string(kMaxCdInfoLineBytes, 'x') + " CD-ROM\n", 0},            // beyond the looked-at part
      {std::string(kMaxCdInfoLineBytes - 7, 'x') + " CD-ROM\n", 1},
      {std::string(kMaxCdInfoBytes, '\n') + "0,1,0 CD-ROM\n", 0},          // beyond the file limit
      {"0,1,0 CD-ROM", 1},                                                 // no final line break
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCdInfo(c.text).items.size(), c.items);
}

TEST(CdInfo, MissingFileIsNotAnEmptyFile) {
  testsupport::TempDir dir;
  EXPECT_FALSE(ReadCdInfo(dir.path() / "cdinfo.txt").has_value());
  dir.Write("cdinfo.txt", "");
  ASSERT_TRUE(ReadCdInfo(dir.path() / "cdinfo.txt").has_value());
  EXPECT_TRUE(ReadCdInfo(dir.path() / "cdinfo.txt")->items.empty());
  dir.Write("cdinfo.txt", "x 0,1,0 CD-ROM\n");
  EXPECT_EQ(ReadCdInfo(dir.path() / "cdinfo.txt")->items.at(0), "x0,1,0CD-ROM");
}

TEST(CdInfo, PipeOrDeviceInsteadOfTheFileGivesNoWritersWithoutBlocking) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "cdinfo.txt").c_str(), 0600), 0);
  ASSERT_TRUE(ReadCdInfo(dir.path() / "cdinfo.txt").has_value());
  EXPECT_TRUE(ReadCdInfo(dir.path() / "cdinfo.txt")->items.empty());
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.txt");
  EXPECT_TRUE(ReadCdInfo(dir.path() / "zero.txt")->items.empty());
}

TEST(CdInfo, DeviceAddress) {
  struct Case { const char* item; const char* address; };
  const Case cases[] = {
      {"0,1,0HL-DT-STCD-ROM", "0,1,0"},
      {"1,10,0ACME CD-ROM", "1,10,"},   // two-digit part passes unchanged
      {"0,1", "0,1"},
      {"10,0,0CD-ROM", nullptr},        // second character not a comma
      {"", nullptr},
      {"0", nullptr},
  };
  for (const Case& c : cases) {
    const auto address = DeviceAddress(c.item);
    if (c.address) {
      ASSERT_TRUE(address.has_value()) << c.item;
      EXPECT_EQ(*address, c.address);
    } else {
      EXPECT_FALSE(address.has_value()) << c.item;
    }
  }
}

}  // namespace
}  // namespace libravo::cd
