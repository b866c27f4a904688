#include "converter/core/format_row.h"

namespace scrivo {
namespace {

bool HasWord(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace

const FormatRow* FindFormat(FormatRows rows, std::string_view extension, const ConvertOptions& options) {
  for (const FormatRow& row : rows) {
    if (HasWord(row.extensions, extension) && (!row.accepts || row.accepts(extension, options))) return &row;
  }
  return nullptr;
}

bool IsFormatExtension(FormatRows rows, std::string_view extension) {
  for (const FormatRow& row : rows) {
    if (HasWord(row.extensions, extension)) return true;
  }
  return false;
}

const FormatRow* FormatForContent(FormatRows rows, const ContentFacts& facts, const ConvertOptions& options,
                                  ContentMatch& match) {
  for (const FormatRow& row : rows) {
    if (!row.recognise) continue;
    const ContentMatch found = row.recognise(facts);
    if (!found) continue;
    // The first row that knows the bytes decides; options that turn it off
    // (-d for .doc, -p for PDF) leave the content unclaimed.
    if (row.accepts && !row.accepts(found.extension, options)) return nullptr;
    match = found;
    return &row;
  }
  return nullptr;
}

}  // namespace scrivo
