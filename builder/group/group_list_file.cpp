/*
 * Builds the group list text from the compiled totals and the book records, then writes it through
 * the platform's whole-file replacement.
 */
#include "builder/group/group_list_file.h"

#include "builder/group/number_text.h"
#include "platform/files/safe_files.h"

namespace libravo {

std::string ListedTitle(std::string_view path) {
  std::string title = BookTitle(path);
  // One title per line: a line break in a file name becomes a blank.
  for (char& c : title) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return title;
}

std::string GroupListText(int compiledCount, std::uint64_t compiledSize, const CFileRecordList& books) {
  std::string text = CountText(compiledCount) + " books\r\n" + SizeText(compiledSize) + " bytes\r\n";
  // Counting i down from size() visits the last record first and stops after index 0 without
  // unsigned wrap; an empty list yields only the two header lines.
  for (std::size_t i = books.size(); i-- > 0;) {
    text += ListedTitle(books[i].path) + "\r\n";
    text += SizeText(books[i].size) + "\r\n";
  }
  return text;
}

bool WriteGroupListFile(const std::string& path, const std::string& text) {
  return platform::ReplaceFileContents(path, text);
}

}  // namespace libravo
