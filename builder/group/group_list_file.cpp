#include "builder/group/group_list_file.h"

#include <fstream>

#include "builder/group/number_text.h"

namespace libravo {

std::string GroupListText(int compiledCount, std::uint32_t compiledSize, const CFileRecordList& books) {
  std::string text = CountText(compiledCount) + " books\r\n" + SizeText(compiledSize) + " bytes\r\n";
  for (std::size_t i = books.size(); i-- > 0;) {
    text += BookTitle(books[i].path) + "\r\n";
    text += SizeText(static_cast<std::uint32_t>(books[i].size)) + "\r\n";
  }
  return text;
}

bool WriteGroupListFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return !out.fail();
}

}  // namespace libravo
