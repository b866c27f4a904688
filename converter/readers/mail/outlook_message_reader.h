// Reader of Outlook messages (.msg: a compound file of property streams).
// Its text has the shape of a mail's: From, To, Cc, Subject and Date lines,
// a blank line and the body (the plain-text body, else the HTML one through
// the HTML filter). Attachments come back in ReadResult::embedded: their
// bytes, or an attached message rewritten as a .msg of its own; at most
// `maxAttachments`, `budget` bytes together. A body kept only as compressed
// RTF is not read (a warning says so). No compound file, or no message
// properties in it, fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

class OutlookMessageReader {
 public:
  ReadResult Read(const InputFile& file, std::uint64_t budget = limits::kMaxDecodedBytes,
                  std::size_t maxAttachments = limits::kMaxEmbeddedDocuments);
};

}  // namespace scrivo
