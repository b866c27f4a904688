// What a web page says about itself in its head: <title>, <meta name=...>
// (author, description, keywords, generator) and the language of <html>.
// The fields are the page's own bytes (entities still in them), found by a
// forgiving scan that stops at <body> and looks no further than the head can
// reasonably reach.
#pragma once

#include <string>
#include <string_view>

namespace scrivo {

struct HtmlHead {
  std::string title;
  std::string author;
  std::string description;
  std::string keywords;
  std::string generator;
  std::string language;
};

HtmlHead ScanHtmlHead(std::string_view page);

// Text of a head field once it is UTF-8: character references decoded (the
// one table of HTML names), runs of white space one blank, none at the ends.
std::string HeadFieldText(std::string_view utf8);

}  // namespace scrivo
