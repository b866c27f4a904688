// The named character entities of HTML, which XHTML books use without
// declaring them ("nbsp", "mdash", "eacute").
#pragma once

#include <optional>
#include <string_view>

namespace scrivo::epub {

// The character a name stands for (without "&" and ";"); case matters.
std::optional<char32_t> HtmlEntity(std::string_view name);

}  // namespace scrivo::epub
