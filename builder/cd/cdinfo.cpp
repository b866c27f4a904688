/*
 * Extracts the CD writer lines from cdinfo.txt text. ParseCdInfo splits at line feeds, drops a
 * trailing carriage return and keeps each line that contains "CD-ROM" past its first byte, both as
 * read and cleaned for the drive selector. ReadCdInfo supplies the text and tells a missing file
 * (nullopt) apart from one that is no plain file (no writers).
 */
#include "builder/cd/cdinfo.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace libravo::cd {

namespace {

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string CleanItem(std::string_view line) {
  std::string item;
  for (char c : line)
    if (c != ' ' && c != '\t') item += c;
  // Leading and trailing white space of any kind goes too.
  const auto first = std::find_if_not(item.begin(), item.end(), IsWhite);
  // For an item of nothing but white space, first is the end and last is the beginning, so the
  // empty string is returned.
  const auto last = std::find_if_not(item.rbegin(), item.rend(), IsWhite).base();
  return first < last ? std::string(first, last) : std::string();
}

bool IsWriterLine(std::string_view line) {
  const std::size_t at = line.find("CD-ROM");
  return at != std::string_view::npos && at != 0;
}

}  // namespace

DriveLines ParseCdInfo(std::string_view text) {
  DriveLines result;
  text = text.substr(0, std::min(text.size(), kMaxCdInfoBytes));
  while (!text.empty() && result.driveNames.size() < kMaxDrives) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed is taken as well and then leaves text empty, which ends the
    // loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = line.substr(0, std::min(line.size(), kMaxCdInfoLineBytes));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsWriterLine(line)) continue;
    result.driveNames.emplace_back(line);
    result.items.push_back(CleanItem(line));
  }
  return result;
}

std::optional<DriveLines> ReadCdInfo(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return std::nullopt;
  // A pipe or device in its place would block or never end: no writers then.
  if (!std::filesystem::is_regular_file(status)) return DriveLines{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::array<char, 8192> chunk;
  // Whole chunks are read, so up to 8191 bytes past the limit may arrive; ParseCdInfo cuts the
  // text to the limit again.
  while (text.size() < kMaxCdInfoBytes &&
         (in.read(chunk.data(), chunk.size()) || in.gcount() > 0))
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  return ParseCdInfo(text);
}

std::optional<std::string> DeviceAddress(std::string_view item) {
  if (item.size() < 2 || item[1] != ',') return std::nullopt;
  return std::string(item.substr(0, 5));
}

}  // namespace libravo::cd
