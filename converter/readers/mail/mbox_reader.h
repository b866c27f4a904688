// Reader of a mailbox in mbox form (every message after a "From " line, body
// lines that began "From " escaped as ">From "). It has no text of its own:
// each message comes back in ReadResult::embedded as "<n>.eml" (n from 1),
// unescaped, with its header fields as metadata, for the mail reader. At
// most `maxMessages` messages and `budget` bytes are handed over; a warning
// says what was left out. Bytes that do not start with a "From " line fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

class MboxReader {
 public:
  ReadResult Read(const InputFile& file, std::uint64_t budget = limits::kMaxDecodedBytes,
                  std::size_t maxMessages = limits::kMaxEmbeddedDocuments);
};

}  // namespace scrivo
