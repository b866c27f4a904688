// Feeds arbitrary bytes to the HTML filter, whole and in pieces: both must give
// the same text, and the text can never outgrow the input by more than the
// CR LF translation allows. The first byte picks the entity mode (ANSI, ASCII
// or UTF-8) and the piece size; in UTF-8 mode a valid UTF-8 page must give
// valid UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "htmlfilter/html_text_filter.h"
#include "platform/unicode/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr tagshed::OutputMode kModes[] = {tagshed::OutputMode::kAnsi, tagshed::OutputMode::kAscii,
                                            tagshed::OutputMode::kUtf8};
  const auto mode = kModes[data[0] % 3];
  const std::size_t piece = 1 + (data[0] >> 2);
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
  // Tags and entities end at ASCII bytes, so no character of a UTF-8 page is cut.
  if (mode == tagshed::OutputMode::kUtf8 && platform::unicode::IsValidUtf8(input) &&
      !platform::unicode::IsValidUtf8(whole)) {
    std::abort();
  }
  return 0;
}
