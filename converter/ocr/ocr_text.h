// The engine's text made into ours: CR LF line breaks, no page-end form feed,
// no blanks at line ends, at most one empty line in a row, none at either end,
// and valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace scrivo::ocr {

std::string CleanEngineText(std::string_view engineText);

}  // namespace scrivo::ocr
