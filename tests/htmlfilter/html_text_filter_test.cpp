#include "htmlfilter/html_text_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tagshed::HtmlTextFilter;
using tagshed::OutputMode;

std::string FilterInPieces(std::string_view input, std::size_t piece) {
  HtmlTextFilter filter(OutputMode::kAnsi);
  std::string out;
  for (std::size_t i = 0; i < input.size(); i += piece) filter.Feed(input.substr(i, piece), out);
  filter.Finish(out);
  return out;
}

// The program reads in large blocks; a CR LF pair, a tag or an entity cut by a
// block edge must give the same text as one whole read.
TEST(HtmlTextFilter, ResultDoesNotDependOnWhereTheInputIsCut) {
  const std::string inputs[] = {
      "a\r\nb\r\rc\r",
      "<p class=x>Hello</p>\r\n&eacute;&amp;lt; AT&T rocks &amp\r\nx &chips<b>and \r\n",
      "text &" + std::string(300, 'q') + "<b>bold</b>&#160;\r\n&nbsp",
      "<!-- a > b -->tail <unterminated",
  };
  for (const std::string& input : inputs) {
    const std::string whole = FilterInPieces(input, input.size() + 1);
    for (std::size_t piece : {1u, 2u, 3u, 7u}) {
      EXPECT_EQ(FilterInPieces(input, piece), whole) << "piece " << piece << " of " << input;
    }
  }
}

TEST(HtmlTextFilter, OverlongCandidatePassesThroughAndReadingGoesOn) {
  const std::size_t max = HtmlTextFilter::kMaxCandidate;
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      // the longest candidate still decodes (here to "~": no such key)
      {"&" + std::string(max, 'a') + ";", "~"},
      // one more byte does not fit: the word is written and the next byte read afresh
      {"&" + std::string(max + 1, 'a') + ";", "&" + std::string(max + 1, 'a') + ";"},
      {"&" + std::string(max, 'a') + "<b>x&amp;", "&" + std::string(max, 'a') + "x&"},
      {"&" + std::string(max, 'a') + "&amp;", "&" + std::string(max, 'a') + "&"},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1u, 5u, 1000u}) EXPECT_EQ(FilterInPieces(c.input, piece), c.expected);
  }
}

}  // namespace
