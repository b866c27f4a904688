#include "dropwindow/drop_names.h"

#include <array>
#include <cstddef>

namespace scrivodrop {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length a UTF-8 lead byte announces, or 0 for a byte that leads nothing.
std::size_t SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// Start of the character that ends just before `end`.
std::size_t StartOfLastCharacter(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(s[start]))) {
    --start;
  }
  if (SequenceLength(static_cast<unsigned char>(s[start])) == end - start) return start;
  return end - 1;  // not a whole UTF-8 sequence: one byte is one character
}

}  // namespace

bool IsHtmlPath(std::string_view path) {
  static constexpr std::array<std::string_view, 4> kTails = {"html", "htm", "HTML", "HTM"};
  for (std::string_view tail : kTails) {
    if (EndsWith(path, tail)) return true;
  }
  return false;
}

std::string_view ScriptFor(std::string_view path) {
  return IsHtmlPath(path) ? kHtmlScript : kOtherScript;
}

std::string OutputNameFor(std::string_view path) {
  std::string_view stem = path;
  if (EndsWith(stem, "html") || EndsWith(stem, "HTML")) stem.remove_suffix(1);
  const std::size_t name_start =
      stem.rfind('/') == std::string_view::npos ? 0 : stem.rfind('/') + 1;
  std::size_t cut = stem.size();
  for (int i = 0; i < 3; ++i) {
    if (cut <= name_start) return std::string(path) + ".txt";
    cut = StartOfLastCharacter(stem, cut);
  }
  if (cut < name_start) return std::string(path) + ".txt";
  return std::string(stem.substr(0, cut)) + "txt";
}

}  // namespace scrivodrop
