/*
 * Only the first argument is read, and the rest are ignored: "/?" and "-?" must match exactly to
 * ask for the usage text, while the ASCII and UTF-8 switches match in any letter case with either
 * a slash or a dash. Any other word, or no argument at all, leaves the default ANSI mode of
 * CommandLine.
 */
#include "htmlfilter/command_line.h"

#include <algorithm>

namespace tagshed {
namespace {

// Only A to Z are folded to lower case, so other bytes must match exactly, and strings of
// different lengths are never equal.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  if (args.empty()) return line;
  const std::string_view first = args.front();
  if (first == "/?" || first == "-?") {
    line.show_usage = true;
  } else if (EqualsIgnoringAsciiCase(first, "/ascii") || EqualsIgnoringAsciiCase(first, "-ascii")) {
    line.mode = OutputMode::kAscii;
  } else if (EqualsIgnoringAsciiCase(first, "/utf8") || EqualsIgnoringAsciiCase(first, "-utf8")) {
    line.mode = OutputMode::kUtf8;
  }
  return line;
}

std::string_view UsageText() {
  return "\n"
         "TAGSHED v2.01\n"
         "\n"
         "Syntax: TAGSHED [{/ANSI | /ASCII | /UTF8}] < infile.htm > outfile.txt\n"
         "If neither /ansi or /ascii is specified, /ansi is assumed\n"
         "/utf8 writes entities as UTF-8, for pages in UTF-8\n";
}

}  // namespace tagshed
