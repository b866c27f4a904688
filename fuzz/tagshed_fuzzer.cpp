// Feeds arbitrary bytes to the HTML filter, whole and in pieces: both must give
// the same text, and the text can never outgrow the input by more than the
// CR LF translation allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "htmlfilter/html_text_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto mode = (data[0] & 1) ? tagshed::OutputMode::kAscii : tagshed::OutputMode::kAnsi;
  const std::size_t piece = 1 + (data[0] >> 1);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string whole;
  tagshed::HtmlTextFilter one(mode);
  one.Feed(input, whole);
  one.Finish(whole);

  std::string pieces;
  tagshed::HtmlTextFilter many(mode);
  for (std::size_t i = 0; i < input.size(); i += piece) many.Feed(input.substr(i, piece), pieces);
  many.Finish(pieces);

  if (whole != pieces) std::abort();
  // Each input byte gives at most CR LF; an "&" word is written as it was read.
  if (whole.size() > 2 * input.size()) std::abort();
  return 0;
}
