// How a metadata value written across lines in a document's XML (a title,
// an author) is given: runs of white space one blank, none at the ends.
#pragma once

#include <string>
#include <string_view>

namespace scrivo {

inline std::string CollapsedWhiteSpace(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace scrivo
