// Bridges a reader that still returns ExtractedText (text or nullopt) to the
// one result: nullopt becomes a failure with the reader's own reason.
#pragma once

#include <string>

#include "converter/core/reader.h"

namespace scrivo {

inline ReadResult ResultOf(ExtractedText text, const std::string& reason = {}) {
  if (!text) return ReadResult::Failure(reason);
  return ReadResult::Read(std::move(*text));
}

}  // namespace scrivo
