// Writes a zip archive whose entries are stored (not compressed), in the
// order given: enough to give a package part of another package (an
// OpenDocument object inside a document) a package of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::zip {

// Entries as name and bytes; names and sizes must fit the classic format
// (below 4 GiB, fewer than 65536 entries).
std::string WriteStoredZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace platform::zip
