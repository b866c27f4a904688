// Page numbers as a short list for a record: "1-3,7,9-10".
#pragma once

#include <string>
#include <vector>

namespace scrivo::ocr {

// `pages` ascending, 1-based.
std::string PageList(const std::vector<int>& pages);

}  // namespace scrivo::ocr
