// Turns HTML into text, piece by piece: tags are dropped up to their first ">",
// an "&" word ending in ";" becomes one byte from the entity table (or "~"),
// everything else is copied. The streams keep the text-mode line breaks of the
// program's users: CR LF in the input counts as one LF, and every LF written
// becomes CR LF.
//
// Feed() may be called with pieces of any size; the result does not depend on
// where the input is cut. Memory stays bounded by the entity candidate buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "htmlfilter/output_mode.h"

namespace tagshed {

class HtmlTextFilter {
 public:
  // Characters an entity candidate may hold before its terminator.
  static constexpr std::size_t kMaxCandidate = 254;

  explicit HtmlTextFilter(OutputMode mode) : mode_(mode) {}

  // Appends the text for the next piece of input to `out`.
  void Feed(std::string_view input, std::string& out);
  // End of input: writes what is still held (an unterminated "&" word, a CR
  // that turned out not to start a CR LF pair). An open tag is dropped.
  void Finish(std::string& out);

 private:
  enum class State { kText, kTag, kEntity };

  // The byte-wise way through an "&" word, until it ends or the piece does;
  // returns where reading goes on.
  const char* FeedEntity(const char* p, const char* end, std::string& out);
  void Process(char c, std::string& out);
  void ProcessEntityByte(char c, std::string& out);
  void WriteCandidate(std::string& out);

  OutputMode mode_;
  State state_ = State::kText;
  bool pending_cr_ = false;  // a CR ended the last piece; the next byte decides
  std::string candidate_;    // bytes after "&", without the terminator
};

}  // namespace tagshed
