// Text of PowerPoint presentations: every text atom of the "PowerPoint
// Document" stream in storage order (slides, notes and masters alike), the
// UTF-16 atoms and the 8-bit ones. Each atom ends with CR LF, and its own
// paragraph and line breaks become CR LF too.
#pragma once

#include <cstdint>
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

// The text atoms of one "PowerPoint Document" stream, as Shift_JIS. A record
// that claims more bytes than remain ends the walk with the text so far.
std::string ExtractPptText(std::span<const std::uint8_t> stream);

}  // namespace scrivo
