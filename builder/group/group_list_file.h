// The group list file W/Group<n>.txt, read by the CD image page: CR LF lines,
// the count text and " books", the size text and " bytes", then for each book
// from the last record to the first its title and its size text.
#pragma once

#include <cstdint>
#include <string>

#include "builder/group/file_record_list.h"

namespace libravo {

std::string GroupListText(int compiledCount, std::uint32_t compiledSize, const CFileRecordList& books);

// Creates (empties) the file and writes the text; false when it cannot be written.
bool WriteGroupListFile(const std::string& path, const std::string& text);

}  // namespace libravo
