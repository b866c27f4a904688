// CIDs of the Adobe character collections (Japan1, GB1, CNS1, Korea1) to
// Unicode, from the CID-to-Unicode files of Debian's poppler-data, read at
// run time on first use and kept for the process. Without the files every
// lookup gives 0 and callers fall back to their own tables.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <string_view>

namespace scrivo::pdf {

// The table of collection Adobe-<ordering>: entry n is the Unicode of CID n,
// 0 when unmapped; empty when the system has no table for the collection.
// Tables live as long as the process.
std::span<const char32_t> CidToUnicodeTable(std::string_view ordering);

// Where the files are looked for (tests point it elsewhere); the default is
// poppler-data's /usr/share/poppler/cidToUnicode. Tables read before the call stay.
void SetCidToUnicodeDirectory(std::string directory);

}  // namespace scrivo::pdf
