/*
 * Rebuilds the engine's output line by line, trimming each line, counting the empty lines between
 * kept ones and joining with CR LF, then repairs the UTF-8.
 */
#include "converter/ocr/ocr_text.h"

#include "platform/unicode/utf8.h"

namespace scrivo::ocr {

std::string CleanEngineText(std::string_view engineText) {
  std::string text;
  text.reserve(engineText.size() + engineText.size() / 16);
  int emptyLines = 0;
  bool anyLine = false;
  while (!engineText.empty()) {
    // On a last line with no newline, find gives npos, which min turns into the rest of the text.
    const std::size_t end = std::min(engineText.find('\n'), engineText.size());
    std::string_view line = engineText.substr(0, end);
    engineText.remove_prefix(std::min(end + 1, engineText.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\f')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && line.front() == '\f') line.remove_prefix(1);
    if (line.empty()) {
      ++emptyLines;
      continue;
    }
    // Empty lines before the first kept line add nothing, those after the last are dropped, and a
    // run between two becomes one: a\n\n\nb\f gives a\r\n\r\nb\r\n.
    if (anyLine) text += emptyLines > 0 ? "\r\n\r\n" : "\r\n";
    text += line;
    anyLine = true;
    emptyLines = 0;
  }
  if (anyLine) text += "\r\n";
  return platform::unicode::RepairUtf8(std::move(text));
}

}  // namespace scrivo::ocr
