// Text of PowerPoint presentations as UTF-8: every text atom of the
// "PowerPoint Document" stream (slides, notes and masters alike), the UTF-16
// atoms and the 8-bit ones, in storage order except that the slides come in
// the presentation's slide order. Each atom ends with CR LF, and its own
// paragraph and line breaks become CR LF too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "converter/core/reader.h"

namespace scrivo {

class PowerPointReader {
 public:
  // nullopt when the file is no compound file, or its compound structure or
  // the presentation stream is broken; an empty text when it has no
  // "PowerPoint Document" stream at all.
  ExtractedText Read(const InputFile& file);
};

// The text atoms of one "PowerPoint Document" stream, as UTF-8. A record
// that claims more bytes than remain ends the walk with the text so far.
// `currentUser` is the "Current User" stream, which names the current edit;
// without it the last edit stored in the stream is taken.
std::string ExtractPptText(std::span<const std::uint8_t> stream,
                           std::optional<std::span<const std::uint8_t>> currentUser = std::nullopt);

}  // namespace scrivo
