// The command line of tagshed: only the first argument counts.
//   none, "/ANSI" or any other word -> ANSI mode
//   "/ascii" or "-ascii", letters in any case -> ASCII mode
//   "/utf8" or "-utf8", letters in any case -> UTF-8 mode
//   "/?" or "-?" exactly -> usage text, exit status 1, no input read
#pragma once

#include <span>
#include <string_view>

#include "htmlfilter/output_mode.h"

namespace tagshed {

struct CommandLine {
  bool show_usage = false;
  OutputMode mode = OutputMode::kAnsi;
};

// `args` are the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// Five lines with LF breaks; the program's output translation makes them CR LF.
std::string_view UsageText();

}  // namespace tagshed
