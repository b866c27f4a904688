#include "htmlfilter/html_text_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace {

using tagshed::HtmlTextFilter;
using tagshed::OutputMode;

std::string FilterInPieces(std::string_view input, std::size_t piece, OutputMode mode = OutputMode::kAnsi) {
  HtmlTextFilter filter(mode);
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
      "&#8364; &#x1D400;&mdash;\xE6\x97\xA5",
  };
  for (const std::string& input : inputs) {
    for (OutputMode mode : {OutputMode::kAnsi, OutputMode::kUtf8}) {
      const std::string whole = FilterInPieces(input, input.size() + 1, mode);
      for (std::size_t piece : {1u, 2u, 3u, 7u}) {
        EXPECT_EQ(FilterInPieces(input, piece, mode), whole) << "piece " << piece << " of " << input;
      }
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

// Whole pieces take the quick ways (runs found sixteen bytes at a time, "&"
// words decoded in place); one byte at a time takes the byte-wise ones. Words
// and runs placed around the 16-byte steps, the longest candidate, lone CRs
// and line breaks inside "&" words must come out the same either way.
TEST(HtmlTextFilter, QuickAndByteWiseWaysAgree) {
  const std::string max(HtmlTextFilter::kMaxCandidate, 'w');
  // clang-format off
  const std::string tokens[] = {
      "<", ">", "&", ";", " ", "\r", "\n", "\r\n", "amp", "&amp;", "&eacute;", "&#233;", "&#39;",
      "&nbsp", "AT&T ", "&x\r\n", "&x\ry;", "<td class=x>", std::string(15, 't'),
      std::string(16, 'u'), std::string(17, 'v'), std::string(70, 'y'), "&" + max + ";",
      "&" + max + " ", "&" + max + "x", "&" + std::string(62, 'p') + " ", std::string(1, '\0'),
      "\xe9"};
  // clang-format on
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const std::uint32_t count = next() % 60;
    for (std::uint32_t i = 0; i < count; ++i) input += tokens[next() % std::size(tokens)];
    const std::string whole = FilterInPieces(input, input.size() + 1);
    ASSERT_EQ(FilterInPieces(input, 1), whole) << "input " << input;
    const std::size_t piece = 2 + next() % 40;
    ASSERT_EQ(FilterInPieces(input, piece), whole) << "piece " << piece << " of " << input;
  }
}

}  // namespace
