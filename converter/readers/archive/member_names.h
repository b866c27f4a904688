// Archive member names as UTF-8. A name stored as UTF-8 (flagged so, or
// simply valid UTF-8 without JIS escapes) stays as it is; the others (zip
// members written by Japanese Windows in Shift_JIS, old LZH archives in
// Shift_JIS or EUC-JP) are decoded together, in the encoding the plain-text
// detection finds for all of them at once.
#pragma once

#include <string>
#include <vector>

namespace scrivo::archive {

void DecodeMemberNames(std::vector<std::string>& names);

}  // namespace scrivo::archive
