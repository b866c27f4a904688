// Text of PowerPoint 97-2003 presentations as UTF-8: every text atom of the
// "PowerPoint Document" stream (slides, notes and masters alike), the UTF-16
// atoms and the 8-bit ones. The stream is read in storage order, except that
// the slides come in the presentation's order, each with the placeholder
// texts the slide list keeps for it where its drawing refers to them, and
// that earlier saves' versions of slides, notes and masters are passed over.
// Each atom ends with CR LF, and its own paragraph and line breaks become
// CR LF too. A text holding nothing but field stand-ins (the `*` of a slide
// number or date placeholder) gives no line. The metadata comes from the
// summary property sets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class PowerPointReader {
 public:
  // Fails when the file is no compound file, its compound structure or the
  // presentation stream is broken, or it has no "PowerPoint Document"
  // stream; partial when a record of the stream is cut short.
  ReadResult Read(const InputFile& file);
};

// The text of one "PowerPoint Document" stream. A record that claims more
// bytes than remain ends the walk with the text so far, the result partial.
// `currentUser` is the "Current User" stream, which names the current edit;
// without it the last edit stored in the stream is taken. The text stops at
// `limit` bytes, on a character boundary. The metadata holds the number of
// slides listed.
ReadResult ReadPptStream(std::span<const std::uint8_t> stream,
                         std::optional<std::span<const std::uint8_t>> currentUser = std::nullopt,
                         std::size_t limit = limits::kMaxTextBytes);

}  // namespace scrivo
