// The CD writer lines of "cdinfo.txt" (written at start-up by cd.sh from the
// writer scan). A line is a writer when it contains "CD-ROM" anywhere but at
// its start; at most eight are taken, in file order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libravo::cd {

inline constexpr std::size_t kMaxDrives = 8;
// Bytes of one line that are looked at; the rest of a longer line is ignored.
inline constexpr std::size_t kMaxCdInfoLineBytes = 1024;
// Bytes of the file read at most, so a huge or endless file cannot stall start-up.
inline constexpr std::size_t kMaxCdInfoBytes = 1u << 20;

struct DriveLines {
  std::vector<std::string> driveNames;  // the lines as read (line break removed)
  std::vector<std::string> items;       // trimmed, every blank and tab removed
};

// Lines of text (LF or CR LF) up to the limits above.
DriveLines ParseCdInfo(std::string_view text);
// nullopt when the file does not exist (or cannot be opened).
std::optional<DriveLines> ReadCdInfo(const std::filesystem::path& file);

// The device address of a selector item: its first five characters, or
// nullopt when the second character is not a comma.
std::optional<std::string> DeviceAddress(std::string_view item);

}  // namespace libravo::cd
