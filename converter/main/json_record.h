// One document's outcome as a JSON Lines record (one object, one line, UTF-8):
//   {"path":..., ["path_b64":...,] "format":..., "ok":..., "error":...,
//    "partial":..., "warnings":[...], "metadata":{...}, "text":..., "bytes":...,
//    "seconds":...}
// A path that is not valid UTF-8 is written with U+FFFD for its invalid bytes
// and, exactly, in base64 as "path_b64". "error" is null for a converted
// document, "text" is "" for one that was not; "partial" is true when some of
// a converted document was lost ("warnings" say what). A document inside
// another has "container" (the path of the document holding it) and "depth"
// after its path, and its records follow its container's, one line each.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "converter/main/driver.h"

namespace scrivo {

std::string JsonRecord(const std::string& path, const PreparedText& prepared);
// The same record written to `out` as it is made: the text is escaped a piece
// at a time, so a large text never needs its escaped copy in memory.
void WriteJsonRecord(std::ostream& out, const std::string& path, const PreparedText& prepared);

// What a document says about itself as a JSON object: only the fields it
// states; counts as numbers, dates as ISO 8601 strings.
std::string MetadataJson(const DocumentMetadata& metadata);

// `text` as a JSON string literal, quotes included; invalid UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);
std::string Base64(std::string_view bytes);

}  // namespace scrivo
