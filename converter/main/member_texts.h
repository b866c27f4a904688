// The documents inside a document, read by the embedded walk and prepared as
// a document on the command line is: each re-encoded for the output, with
// its reasons, metadata and time. A text written beside naming lines has its
// file separators neutralized (embedded_walk.h).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/core/read_result.h"
#include "converter/main/driver.h"

namespace scrivo {

// Takes the documents out of `top` (the result of the document at `path`,
// whose bytes are `bytes`) and prepares every one, depth first.
std::vector<PreparedText> PrepareMembers(const std::string& path, std::span<const std::uint8_t> bytes, ReadResult& top,
                                         const ConvertOptions& options, OutputMode mode);

// The text a prepared document is written as in plain output: its own text,
// then each member's after its naming line (or its "error in" line).
// `failures` gets the "error in" lines instead when given (output to files).
std::string PlainTextWithMembers(const PreparedText& prepared, std::string* failures = nullptr);

}  // namespace scrivo
