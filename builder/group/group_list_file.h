// The group list file W/Group<n>.txt, read by the CD image page: CR LF lines,
// the count text and " books", the size text and " bytes", then for each book
// from the last record to the first its title and its size text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builder/group/file_record_list.h"

namespace libravo {

std::string GroupListText(int compiledCount, std::uint64_t compiledSize, const CFileRecordList& books);

// A book's title as the list shows it: BookTitle with line breaks as blanks.
std::string ListedTitle(std::string_view path);

// Writes the text through a new file renamed over `path` (a link planted
// there is replaced, not written through); false when it cannot be written.
bool WriteGroupListFile(const std::string& path, const std::string& text);

}  // namespace libravo
