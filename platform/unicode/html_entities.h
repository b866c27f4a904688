// The named character references of HTML ("&eacute;", "&alpha;", "&minus;"),
// the one table every reader of HTML uses: web pages under a document's name,
// EPUB chapters (XHTML that uses the names without declaring them) and
// tagshed's UTF-8 mode.
#pragma once

#include <string_view>

namespace platform::unicode {

// The UTF-8 text (one or two characters) of the reference with that name,
// given without "&" and ";"; case matters. Empty when HTML has no such name.
std::string_view HtmlEntityText(std::string_view name);

}  // namespace platform::unicode
